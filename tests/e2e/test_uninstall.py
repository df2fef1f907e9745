"""The sample package installed and then uninstalled silently in the same prefix: the machine is
compared with a snapshot taken before the install, and the state that must be gone is declared."""
import os
import pathlib
import shutil
import subprocess
import unittest

import harness
import test_silent_install
from test_silent_install import APP

UNINSTALLER = APP + "\\卸载 示例软件.exe"
LOG = APP + "\\卸载 示例软件.log"
USER_FILE = APP + "\\数据\\我的笔记.txt"
PROGRAMS = "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\示例软件"
QUICK_LAUNCH = "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch"
RUN_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
TEMP = "%USERPROFILE%\\Temp"

# Exit codes of the uninstaller.
DONE, ITEMS_LEFT = 0, 1



def sample_package_with_its_keys(pkg: harness.Package):
    test_silent_install.sample_package(pkg)
    # Shortcuts in all three places: the sample has the Start menu and the desktop.
    pkg.setting("附加任务", "创建快速启动栏快捷方式", "是")
    pkg.shortcut("快速启动栏", "示例软件", "D:\\build\\app.exe")
    # The uninstaller removes a key only for an entry that names it without a value, once it is
    # empty; recorded before the values, such entries are undone after them. So the package names
    # its own keys, parents first.
    own_keys = ["我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司",
                "我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件",
                "我的电脑\\HKEY_CURRENT_USER\\Software\\示例公司"]
    pkg.manifest["Registry"][0:0] = [{"KeyPath": key, "ValueName": "", "ValueData": "", "ValueType": 0}
                                     for key in own_keys]


def relative(windows_path: str) -> str:
    return windows_path[3:].replace("\\", "/")


class Uninstall(harness.E2ETestCase):
    def build(self, pkg: harness.Package) -> pathlib.Path:
        program = pkg.build()
        self.assertTrue(pkg.uninstaller_image.startswith(b"MZ\x90"), "the uninstaller is not built")
        return program

    def uninstall(self, installed, *args):
        result = installed.wine(UNINSTALLER, *args)
        # The finishing copy outlives the uninstaller for a moment.
        harness.wait_for_prefix(installed.prefix)
        return result.returncode

    def test_uninstall_leaves_the_machine_as_it_was_apart_from_the_users_file(self):
        template = harness.fresh_prefix()
        files_before, keys_before = harness.snapshot(template)
        shutil.rmtree(template, ignore_errors=True)

        pkg = self.package()
        sample_package_with_its_keys(pkg)
        installed = self.install(self.build(pkg))
        self.assertEqual(installed.exit_code, 0, installed.output)
        key = UNINSTALL_LIST + pkg.manifest["UninstallKey"]
        self.assertTrue(installed.host(UNINSTALLER).exists())
        self.assertTrue(installed.host(QUICK_LAUNCH + "\\示例软件.lnk").exists())
        self.assertIn("app.exe", installed.registry(RUN_KEY))
        installed.host(USER_FILE).write_bytes("我的笔记".encode("gbk"))

        self.assertEqual(self.uninstall(installed, "/S"), ITEMS_LEFT)
        # Looked at before any other program runs in the prefix: Wine's next session start counts
        # as the next start of Windows.
        files_after, keys_after = harness.snapshot(installed.prefix)
        system_hive = (installed.prefix / "system.reg").read_text(encoding="utf-8", errors="replace")

        # Declared: everything the installation made is gone.
        for path in (APP + "\\app.exe", APP + "\\说明.txt", APP + "\\empty.dat", APP + "\\win7.dll",
                     APP + "\\数据\\大文件\\big.bin", APP + "\\数据\\大文件", APP + "\\空目录",
                     PROGRAMS + "\\示例软件.lnk",
                     PROGRAMS + "\\卸载 示例软件.lnk", PROGRAMS, "%USERPROFILE%\\Desktop\\示例网站.url",
                     QUICK_LAUNCH + "\\示例软件.lnk",
                     UNINSTALLER, LOG):
            self.assertFalse(installed.host(path).exists(), path)
        # The user's file stays, with the folders on its way.
        self.assertEqual(installed.host(USER_FILE).read_bytes(), "我的笔记".encode("gbk"))
        # So does the file the package put at a fixed place outside the install folder and the
        # shell's folders: the uninstaller removes only what lies in the installation's places.
        self.assertEqual(installed.host("C:\\Fixed Place\\elsewhere.txt").read_bytes(), b"fixed place")

        # Compared with the machine before: nothing else added, nothing taken away. The temporary
        # folder is looked at below.
        temp = relative(installed.expand(TEMP))
        added = {f for f in files_after - files_before if not f.startswith(("media", temp + "/"))}
        self.assertEqual(added, {relative(APP), relative(APP + "\\数据"), relative(USER_FILE), "Fixed Place",
                                 "Fixed Place/elsewhere.txt"})
        self.assertEqual(files_before - files_after, set())
        self.assertEqual(keys_after - keys_before, set())
        self.assertEqual(keys_before - keys_after - harness.WINE_OWN_KEYS, set())

        # The copy that removed the uninstaller waits in a folder of its own in the temporary
        # folder, both to be deleted at the next start.
        copies = [f for f in files_after if f.startswith(temp + "/~uninstall{") and f.endswith(".exe")]
        self.assertEqual(len(copies), 1, sorted(f for f in files_after if f.startswith(temp)))
        self.assertIn("PendingFileRenameOperations", system_hive)
        self.assertIn("~uninstall{", system_hive)

        # Declared registry state; reading it starts a Wine session, which deletes the copy.
        self.assertEqual(installed.registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件"), {})
        self.assertNotIn("app.exe", installed.registry(RUN_KEY))
        self.assertEqual(installed.registry(key), {})
        self.assertFalse((installed.prefix / "drive_c" / copies[0]).exists())
        self.assertFalse((installed.prefix / "drive_c" / copies[0]).parent.exists())

    def test_a_folder_replaced_by_a_link_is_not_followed(self):
        pkg = self.package()
        sample_package_with_its_keys(pkg)
        installed = self.install(self.build(pkg))
        self.assertEqual(installed.exit_code, 0, installed.output)
        # After the install, a folder of the installation becomes a link to a folder elsewhere
        # that holds a file of the installed file's name.
        outside = self.work / "outside"
        outside.mkdir()
        (outside / "big.bin").write_bytes(b"not the installer's")
        linked = installed.host(APP + "\\数据\\大文件")
        shutil.rmtree(linked)
        linked.symlink_to(outside, target_is_directory=True)

        self.assertEqual(self.uninstall(installed, "/S"), ITEMS_LEFT)
        self.assertEqual((outside / "big.bin").read_bytes(), b"not the installer's")
        self.assertTrue(linked.is_symlink())
        # The rest is gone; the folders above the link stay with it.
        self.assertFalse(installed.host(APP + "\\app.exe").exists())
        self.assertFalse(installed.host(UNINSTALLER).exists())
        self.assertTrue(installed.host(APP + "\\数据").is_dir())


if __name__ == "__main__":
    unittest.main()
