"""Started without arguments: the elevated relaunch. (The "MEDIA" resource and signed installers:
test_signing.py.)"""
import unittest

import harness

OVERWRITE = 0x0004


def small_package(pkg: harness.Package, folder: str):
    pkg.setting("", "产品名称", "运行方式")
    pkg.setting("安装文件夹", "默认安装路径", folder)
    pkg.file("app.txt", b"installed from the package", "操作系统\\默认安装文件夹", flags=OVERWRITE)


class RunModes(harness.E2ETestCase):
    def test_started_without_arguments_it_relaunches_itself_elevated_and_installs(self):
        pkg = self.package()
        small_package(pkg, "C:\\Plain")
        installed = self.install_plain(pkg.build())
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertEqual(installed.host("C:\\Plain\\app.txt").read_bytes(), b"installed from the package")


if __name__ == "__main__":
    unittest.main()
