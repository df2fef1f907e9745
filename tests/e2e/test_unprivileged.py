"""Setup and the uninstaller run by a user who may not change everything: folders that user may
not write or create, files of another user, items the uninstaller may not remove.

Wine running as root ignores permissions, so these run Wine as an unprivileged user (wine-run
--as) in a prefix handed to that user; what the user may not change is made by root beforehand
and kept out of the hand-over (--keep-owner). Unix permissions stand for the access lists:
Wine honours them for a user that is not root."""
import os
import pathlib
import unittest

import harness

USER = harness.UNPRIVILEGED_USER
OVERWRITE = 0x0004
FAILED, FILES_SKIPPED = 1, 6
UNINSTALL_DONE, UNINSTALL_ITEMS_LEFT = 0, 1
APP = "C:\\App"
LOCKED = "C:\\Locked"


def root_owned(path: pathlib.Path, mode: int, data: bytes = None):
    """A folder (or, with `data`, a file) of root's with `mode`, the way another user leaves it."""
    if data is None:
        path.mkdir(parents=True, exist_ok=True)
    else:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    os.chown(path, 0, 0)
    path.chmod(mode)


def temporary_files(folder: pathlib.Path) -> list:
    return sorted(p.name for p in folder.rglob("kv_*.tmp")) if folder.is_dir() else []


@unittest.skipIf(harness.unprivileged_user_missing(), harness.unprivileged_user_missing())
class Unprivileged(harness.E2ETestCase):
    def test_a_folder_the_user_may_not_write_or_create_ends_the_install_naming_it(self):
        # (case, install folder, root's read-only folders, package file destinations, the folder the
        # message names, files that must be there afterwards)
        cases = [
            ("the install folder itself is read-only", LOCKED, [LOCKED],
             [("a.txt", "")], LOCKED, []),
            ("the install folder lies in a read-only folder", LOCKED + "\\App", [LOCKED],
             [("a.txt", "")], LOCKED + "\\App", []),
            ("a later file's folder is read-only", APP, [APP + "\\ro"],
             [("first.txt", ""), ("second.txt", "\\ro"), ("third.txt", "")], APP + "\\ro", ["first.txt"]),
            ("a later file's folder cannot be made", APP, [APP + "\\ro"],
             [("first.txt", ""), ("second.txt", "\\ro\\sub"), ("third.txt", "")], APP + "\\ro\\sub",
             ["first.txt"]),
        ]
        for name, install_dir, locked, files, named, present in cases:
            with self.subTest(name):
                pkg = self.package(name.replace(" ", "_").replace("'", ""))
                pkg.setting("", "产品名称", "权限测试")
                pkg.setting("安装文件夹", "默认安装路径", install_dir)
                for file_name, subfolder in files:
                    pkg.file(file_name, b"new " + file_name.encode(), "操作系统\\默认安装文件夹" + subfolder,
                             flags=OVERWRITE)

                def prepare(prefix):
                    for folder in locked:
                        root_owned(harness.Installed(prefix, None, "").host(folder), 0o555)

                installed = self.install(pkg.build(), "/S", "/LOG=C:\\run.log", user=USER, prepare=prepare,
                                         keep_owner=locked)
                self.assertEqual(installed.exit_code, FAILED, installed.output)
                self.assertIn("“" + named + "”", installed.output)
                drive = installed.host("C:\\")
                self.assertEqual(temporary_files(drive), [])
                top = installed.host(install_dir if install_dir == APP else LOCKED)
                self.assertEqual(sorted(p.name for p in top.rglob("*") if p.is_file()), present)
                for file_name in present:
                    self.assertEqual((top / file_name).read_bytes(), b"new " + file_name.encode())
                log = installed.host("C:\\run.log").read_text(encoding="utf-8")
                self.assertIn("退出代码：1", log)


if __name__ == "__main__":
    unittest.main()
