"""The wizard's choice pages walked by keys: Enter alone installs what the same package installs
silently; a second walk changes every choice and the prefix shows exactly those changes."""
import os
import pathlib
import shutil

import harness
from walk import Key, walk_installer, wizard_caption

PRODUCT = "选择测试"
DEFAULT_DIR = harness.PROGRAM_FILES + "\\" + PRODUCT
MARKER = os.environ.get("E2E_MARKER", "")
CHOICE_PAGES = ["欢迎页面", "开始菜单文件夹", "安装组件包", "安装文件夹", "附加任务", "确认安装", "安装进程", "安装结束"]


def choice_package(pkg: harness.Package, pages: bool):
    pkg.setting("", "产品名称", PRODUCT)
    pkg.setting("安装文件夹", "默认安装路径", "%PROGRAMFILES%\\%产品名称%")
    pkg.setting("安装文件夹", "允许用户修改安装路径", "是")
    pkg.setting("开始菜单文件夹", "默认文件夹名", "%产品名称%")
    pkg.setting("开始菜单文件夹", "允许用户修改文件夹名称", "是")
    pkg.setting("附加任务", "创建桌面快捷方式", "是")
    pkg.file("app.exe", b"MZ choices", "操作系统\\默认安装文件夹", build_path="D:\\build\\app.exe")
    pkg.shortcut("开始菜单", "应用", "D:\\build\\app.exe")
    pkg.shortcut("桌面", "应用", "D:\\build\\app.exe")
    # A component program that lies on the target machine (beside the installer): it marks its run.
    pkg.manifest["Components"].append({"Name": "可选 组件", "FileName": "C:\\media\\marker.exe", "RunPhase": 1,
                                       "Size": 4096})
    if pages:
        for page in CHOICE_PAGES:
            pkg.page(page)


def links(installed: harness.Installed, name: str):
    """Every shortcut file of that name in the prefix, by the folder that holds it."""
    return sorted(str(p.parent.relative_to(installed.prefix / "drive_c"))
                  for p in (installed.prefix / "drive_c").rglob(name))


class WizardChoices(harness.E2ETestCase):
    def build(self, pages: bool):
        pkg = self.package("walk" if pages else "silent")
        choice_package(pkg, pages)
        program = pkg.build(method=1)
        shutil.copy(MARKER, program.parent / "marker.exe")
        return program

    def walk(self, program, keys, name):
        installed = walk_installer(program, keys, name)
        self.installs.append(installed)
        return installed

    def test_enter_through_every_choice_page_installs_as_silently(self):
        silent = self.install(self.build(pages=False))
        self.assertEqual(silent.exit_code, 0, silent.output)
        wizard = wizard_caption(PRODUCT)
        # Welcome, start menu, components, folder, tasks, ready ("安装(&I)"), then Finish.
        keys = [Key("Return", wizard) for _ in range(6)]
        keys.append(Key("Return", wizard, ready=lambda prefix: (prefix / "drive_c" / "media" / "marker.exe.ran").exists()))
        walked = self.walk(self.build(pages=True), keys, "choices-enter")
        self.assertEqual(walked.exit_code, 0, walked.output)
        for installed in (silent, walked):
            self.assertEqual(installed.host(DEFAULT_DIR + "\\app.exe").read_bytes(), b"MZ choices")
            self.assertTrue(installed.host("C:\\media\\marker.exe.ran").exists())
        self.assertEqual(links(walked, "应用.lnk"), links(silent, "应用.lnk"))
        self.assertEqual(len(links(walked, "应用.lnk")), 2)
        silent_files, _ = harness.snapshot(silent.prefix)
        walked_files, _ = harness.snapshot(walked.prefix)
        self.assertEqual(sorted(f for f in walked_files - silent_files if not f.startswith("media")), [])
        self.assertEqual(sorted(f for f in silent_files - walked_files if not f.startswith("media")), [])

    def test_changed_choices_are_what_gets_installed(self):
        wizard = wizard_caption(PRODUCT)

        def typed(text):
            names = {":": "colon", "\\": "backslash"}
            return [Key(names.get(c, c), wizard) for c in text]

        def replace_field_text(text):
            # From Next, two tabs reach the page's first field; its whole text is replaced.
            return [Key("Tab", wizard), Key("Tab", wizard), Key("End", wizard), Key("shift+Home", wizard),
                    Key("BackSpace", wizard)] + typed(text)

        keys = [Key("Return", wizard)]                                # welcome
        keys += replace_field_text("WalkMenu") + [Key("Return", wizard)]  # start-menu folder
        keys += [Key("Tab", wizard), Key("Tab", wizard), Key("Down", wizard), Key("Down", wizard),
                 Key("space", wizard), Key("Return", wizard)]          # components: untick the one
        keys += replace_field_text("C:\\WalkApp") + [Key("Return", wizard)]  # install folder
        keys += [Key("Tab", wizard), Key("Tab", wizard), Key("space", wizard), Key("Return", wizard)]  # tasks
        keys += [Key("Return", wizard)]                               # ready: install
        keys += [Key("Return", wizard, ready=lambda prefix: (prefix / "drive_c" / "WalkApp" / "app.exe").exists())]
        walked = self.walk(self.build(pages=True), keys, "choices-changed")
        self.assertEqual(walked.exit_code, 0, walked.output)
        self.assertEqual(walked.host("C:\\WalkApp\\app.exe").read_bytes(), b"MZ choices")
        self.assertFalse(walked.host(DEFAULT_DIR).exists())
        self.assertFalse(walked.host("C:\\media\\marker.exe.ran").exists())  # its component was unticked
        shortcut_folders = links(walked, "应用.lnk")
        self.assertEqual(len(shortcut_folders), 1, shortcut_folders)      # no desktop shortcut
        self.assertTrue(shortcut_folders[0].endswith("WalkMenu"), shortcut_folders)


if __name__ == "__main__":
    import unittest
    unittest.main()
