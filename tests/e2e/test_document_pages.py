"""The agreement and readme pages in a real run: the wizard with all ten pages walked by keys (PgDn
on the agreement, which must not press a button, then Enter on every page, "我同意(&T)" included)
installs what the same manifest installs silently; Esc on the agreement page asks, No keeps the
wizard, and Esc with Yes ends it with exit code 2 and nothing installed."""
import unittest

import harness
import walk

PRODUCT = "协议测试"
WIZARD = walk.wizard_caption(PRODUCT)
APP = harness.PROGRAM_FILES + "\\" + PRODUCT
LOG = APP + "\\卸载.log"
KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\" + PRODUCT
PAGES = ("欢迎页面", "安装协议", "软件使用说明", "开始菜单文件夹", "安装组件包", "安装文件夹", "附加任务", "确认安装",
         "安装进程", "安装结束")
INSTALLED, LEFT = 0, 2
AGREEMENT = "".join(f"第 {n} 条：本协议的条款。\r\n" for n in range(1, 120)).encode("gbk")
README = "<html><head><meta charset=gbk></head><body><h1>使用说明</h1><p>运行 app.exe。</p></body></html>".encode("gbk")


def document_package(pkg: harness.Package, wizard: bool):
    pkg.product(PRODUCT, "%PROGRAMFILES%\\%产品名称%", "卸载")
    pkg.file("app.exe", b"MZ application", "操作系统\\默认安装文件夹", flags=0x0004)
    pkg.file("数据.txt", "数据".encode("gbk"), "操作系统\\默认安装文件夹\\数据", flags=0x0004)
    pkg.registry("我的电脑\\" + KEY, "InstallDir", "[安装文件夹]")
    # Carried as support files; the loader points the settings at the unpacked copies.
    pkg.file("licence.txt", AGREEMENT, "", file_type=2, build_path="D:\\build\\licence.txt")
    pkg.file("readme.htm", README, "", file_type=2, build_path="D:\\build\\readme.htm")
    pkg.setting("安装协议", "协议文件", "D:\\build\\licence.txt")
    pkg.setting("软件使用说明", "说明文件", "D:\\build\\readme.htm")
    if wizard:
        for page in PAGES:
            pkg.page(page)


def tree(installed, folder: str) -> dict:
    root = installed.host(folder)
    return {str(p.relative_to(root)): None if p.is_dir() else p.read_bytes() for p in sorted(root.rglob("*"))}


def installed_by_now(prefix) -> bool:
    """The run has written the uninstall log, its last step: the finish page is next."""
    return harness.Installed(prefix, None, "").host(LOG).exists()


class DocumentPages(harness.E2ETestCase):
    def test_walk_with_enter_installs_what_the_silent_install_does(self):
        pkg = self.package("wizard")
        document_package(pkg, wizard=True)
        keys = [walk.Key("Return", WIZARD),       # welcome
                walk.Key("Next", WIZARD),         # PgDn scrolls the agreement, presses nothing
                walk.Key("Return", WIZARD)]       # 我同意(&T)
        keys += [walk.Key("Return", WIZARD) for _ in range(6)]  # readme ... ready (安装(&I))
        keys += [walk.Key("Return", WIZARD, ready=installed_by_now)]  # 完成(&F)
        walked = walk.walk_installer(pkg.build(), keys, self.id())
        self.installs.append(walked)
        self.assertEqual(walked.exit_code, INSTALLED, walked.output)

        silent_pkg = self.package("silent")
        document_package(silent_pkg, wizard=False)
        silent = self.install(silent_pkg.build())
        self.assertEqual(silent.exit_code, INSTALLED, silent.output)

        self.assertEqual(tree(walked, APP).keys(), tree(silent, APP).keys())
        for name, data in tree(silent, APP).items():
            if not name.endswith(".log"):  # the logs differ in their time stamps
                self.assertEqual(tree(walked, APP)[name], data, name)
        self.assertEqual(walked.registry(KEY), silent.registry(KEY))
        self.assertEqual(walked.host(APP + "\\app.exe").read_bytes(), b"MZ application")

    def test_escape_on_the_agreement_asks_and_only_yes_ends_without_installing(self):
        pkg = self.package()
        document_package(pkg, wizard=True)
        keys = [walk.Key("Return", WIZARD),       # welcome
                walk.Key("Escape", WIZARD),       # on the agreement page: the question
                walk.Key("Return", PRODUCT, closes=True),  # No, the default: the wizard stays
                walk.Key("Escape", WIZARD),
                walk.Key("y", PRODUCT)]           # 是(&Y)
        walked = walk.walk_installer(pkg.build(), keys, self.id())
        self.installs.append(walked)
        self.assertEqual(walked.exit_code, LEFT, walked.output)
        self.assertFalse(walked.host(APP).exists())
        self.assertEqual(walked.registry(KEY), {})


if __name__ == "__main__":
    unittest.main()
