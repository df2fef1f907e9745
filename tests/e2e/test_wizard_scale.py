"""The wizard at 150 % (144 DPI), as most 14- and 15-inch laptops show it: the walk by keys
installs what it installs at 100 %, and a product name of 40 characters goes through every page."""
import unittest

import harness
import test_silent_install
import test_wizard_walk
import walk

DPI = 144
# Forty characters: every page that names the product has to make room for it.
LONG_NAME = "示例企业资源计划与客户关系管理综合平台专业旗舰版含全部扩展模块及开发工具套件和文"
EVERY_PAGE = ("欢迎页面", "安装协议", "软件使用说明", "开始菜单文件夹", "安装组件包", "安装文件夹", "附加任务",
              "确认安装", "安装进程", "安装结束")


class WizardScale(harness.E2ETestCase):
    def walk(self, program, keys, dpi=DPI):
        installed = walk.walk_installer(program, keys, name=self.id(), dpi=dpi)
        self.installs.append(installed)
        return installed

    def test_walked_with_enter_at_150_percent_it_installs_what_the_silent_install_does(self):
        silent_pkg = self.package("silent")
        test_silent_install.sample_package(silent_pkg)
        silent = self.install(silent_pkg.build())
        self.assertEqual(silent.exit_code, test_wizard_walk.INSTALLED, silent.output)

        pkg = self.package("wizard")
        test_silent_install.sample_package(pkg)
        for page in test_wizard_walk.PAGES:
            pkg.page(page)
        walked = self.walk(pkg.build(), [walk.Key("Return", test_wizard_walk.WIZARD),
                                         walk.Key("Return", test_wizard_walk.WIZARD,
                                                  ready=test_wizard_walk.installed_by_now(test_wizard_walk.LOG))])
        self.assertEqual(walked.exit_code, test_wizard_walk.INSTALLED, walked.output)
        self.assertEqual(test_wizard_walk.machine_state(walked, pkg), test_wizard_walk.machine_state(silent, silent_pkg))

    def test_a_40_character_name_goes_through_every_page(self):
        self.assertEqual(len(LONG_NAME), 40)
        folder = "C:\\长名称"
        pkg = self.package()
        pkg.setting("", "产品名称", LONG_NAME)
        pkg.setting("", "作者名称", "示例公司")
        pkg.setting("安装文件夹", "默认安装路径", folder)
        pkg.setting("附加任务", "创建桌面快捷方式", "是")
        pkg.file("说明.txt", "说明".encode("gbk"), "操作系统\\默认安装文件夹")
        for page in EVERY_PAGE:
            pkg.page(page)
        wizard = walk.wizard_caption(LONG_NAME)
        # Enter on the welcome, agreement ("我同意"), readme, start-menu, components, folder, tasks
        # and ready ("安装") pages; the run; Enter on the finish page once it has installed.
        keys = [walk.Key("Return", wizard) for _ in range(8)]
        keys.append(walk.Key("Return", wizard,
                             ready=lambda prefix: harness.Installed(prefix, None, "").host(folder + "\\说明.txt").exists()))
        walked = self.walk(pkg.build(), keys)
        self.assertEqual(walked.exit_code, test_wizard_walk.INSTALLED, walked.output)
        self.assertEqual(walked.host(folder + "\\说明.txt").read_bytes(), "说明".encode("gbk"))


if __name__ == "__main__":
    unittest.main()
