"""Setup and the uninstaller run by a user who may not change everything: folders that user may
not write or create, files of another user, items the uninstaller may not remove.

Wine running as root ignores permissions, so these run Wine as an unprivileged user (wine-run
--as) in a prefix handed to that user; what the user may not change is made by root beforehand
and kept out of the hand-over (--keep-owner). Unix permissions stand for the access lists:
Wine honours them for a user that is not root."""
import os
import pathlib
import re
import unittest

import harness
import walk

USER = harness.UNPRIVILEGED_USER
OVERWRITE = 0x0004
FAILED, FILES_SKIPPED, ACTIONS_LEFT_OUT = 1, 6, 7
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


def message_box_texts(wine_output: str) -> list:
    """The texts of the message boxes a program showed, from Wine's msgbox trace, which writes
    each as L"..." with \\, \", \n, \r, \t and \XXXX (hex) escapes; a long text is cut short."""
    texts = []
    for quoted in re.findall(r'trace:msgbox:MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', wine_output):
        texts.append(re.sub(r"\\([0-9a-fA-F]{4}|.)",
                            lambda m: chr(int(m[1], 16)) if len(m[1]) == 4 else
                            {"n": "\n", "r": "\r", "t": "\t"}.get(m[1], m[1]), quoted))
    return texts


def temporary_files(folder: pathlib.Path) -> list:
    return sorted(p.name for p in folder.rglob("kv_*.tmp")) if folder.is_dir() else []


@unittest.skipIf(harness.unprivileged_user_missing(), harness.unprivileged_user_missing())
class Unprivileged(harness.E2ETestCase):
    def test_a_folder_the_user_may_not_write_or_create_ends_the_install_naming_it(self):
        # (case, install folder, root's read-only folders, package file destinations, the folder the
        # message names, files that must be there afterwards: none, what was installed is undone)
        cases = [
            ("the install folder itself is read-only", LOCKED, [LOCKED],
             [("a.txt", "")], LOCKED, []),
            ("the install folder lies in a read-only folder", LOCKED + "\\App", [LOCKED],
             [("a.txt", "")], LOCKED + "\\App", []),
            # The file installed before the failure is taken back by the rollback.
            ("a later file's folder is read-only", APP, [APP + "\\ro"],
             [("first.txt", ""), ("second.txt", "\\ro"), ("third.txt", "")], APP + "\\ro", []),
            ("a later file's folder cannot be made", APP, [APP + "\\ro"],
             [("first.txt", ""), ("second.txt", "\\ro\\sub"), ("third.txt", "")], APP + "\\ro\\sub", []),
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


    def test_a_destination_of_another_user_is_replaced_only_where_the_user_may_and_else_skipped(self):
        # (case, root's folder (mode) or None for a folder of the user's, mode of root's data.bin in
        # it, the message, or None when the file is replaced). In a folder of their own a user may
        # replace another user's file (on Windows the right to delete a folder's children does the
        # same); in a shared folder with the sticky bit only the file's owner may.
        cannot_replace = "文件无法替换（"
        in_use = "文件被其它的程序占用，安装程序将跳过此文件，进行后续的安装。"
        cases = [
            ("in the user's folder", None, 0o644, None),
            ("unreadable, in the user's folder", None, 0o600, in_use),
            ("in a shared folder whose files only their owner may remove", 0o1777, 0o644, cannot_replace),
        ]
        for name, folder_mode, file_mode, message in cases:
            with self.subTest(name):
                pkg = self.package(name.replace(" ", "_").replace(",", "").replace("'", ""))
                pkg.setting("", "产品名称", "权限测试")
                pkg.setting("安装文件夹", "默认安装路径", APP)
                pkg.file("data.bin", b"new data", "操作系统\\默认安装文件夹\\shared", flags=OVERWRITE)
                pkg.file("after.txt", b"installed after", "操作系统\\默认安装文件夹\\shared", flags=OVERWRITE)
                shared = APP + "\\shared"
                destination = shared + "\\data.bin"

                def prepare(prefix):
                    host = harness.Installed(prefix, None, "").host
                    if folder_mode is None:
                        host(shared).mkdir(parents=True)
                    else:
                        root_owned(host(shared), folder_mode)
                    root_owned(host(destination), file_mode, b"old data of root's")

                kept = [destination] if folder_mode is None else [shared]
                installed = self.install(pkg.build(), "/S", "/LOG=C:\\run.log", user=USER, prepare=prepare,
                                         keep_owner=kept)
                log = installed.host("C:\\run.log").read_text(encoding="utf-8")
                self.assertEqual(installed.host(shared + "\\after.txt").read_bytes(), b"installed after")
                self.assertEqual(temporary_files(installed.host(APP)), [])
                data = installed.host(destination).read_bytes()
                if message is None:
                    self.assertEqual(installed.exit_code, 0, installed.output + log)
                    self.assertEqual(data, b"new data")
                    self.assertNotIn("跳过的文件", log)
                else:
                    self.assertEqual(installed.exit_code, FILES_SKIPPED, installed.output + log)
                    self.assertEqual(data, b"old data of root's")
                    self.assertIn("消息：\"" + destination + "\"" + message, log)
                    self.assertIn("跳过的文件：1 个", log)
                    self.assertIn("退出代码：6", log)

    def test_the_uninstaller_leaves_what_the_user_may_not_remove_and_its_exit_code_says_so(self):
        # (case, mode of the installed folder that root takes over afterwards, silent run): the file
        # in it was installed by the user and now belongs to root as well.
        # Silently the exit code tells; otherwise the closing message lists the item too.
        cases = [
            ("a folder the user may no longer write", 0o555, True),
            ("a shared folder whose files only their owner may remove", 0o1777, False),
        ]
        for name, mode, silent in cases:
            with self.subTest(name):
                pkg = self.package(name.replace(" ", "_"))
                pkg.product("权限测试", APP, "卸载 权限测试")
                pkg.file("a.txt", b"a", "操作系统\\默认安装文件夹", flags=OVERWRITE)
                pkg.file("held.txt", b"held", "操作系统\\默认安装文件夹\\held", flags=OVERWRITE)
                pkg.file("c.txt", b"c", "操作系统\\默认安装文件夹\\other", flags=OVERWRITE)
                pkg.registry("我的电脑\\HKEY_CURRENT_USER\\Software\\权限测试", "Value", "data")
                installed = self.install(pkg.build(), "/S", user=USER)
                self.assertEqual(installed.exit_code, 0, installed.output)
                uninstaller = APP + "\\卸载 权限测试.exe"
                self.assertTrue(installed.host(uninstaller).exists())
                self.assertIn("Value", installed.registry("HKEY_CURRENT_USER\\Software\\权限测试"))

                held = installed.host(APP + "\\held")
                os.chown(held / "held.txt", 0, 0)
                root_owned(held, mode)
                installed.kept.append(held)
                if silent:
                    result = installed.wine(uninstaller, "/S")
                    exit_code, output = result.returncode, (result.stdout + result.stderr).decode(errors="replace")
                    installed.wait()
                else:
                    exit_code, output, boxes = self.uninstall_answering_its_boxes(installed, uninstaller)
                    self.assertEqual(len(boxes), 2, output)
                    self.assertEqual(boxes[0], "您确实要从电脑中完全移除“权限测试”及其所有组件吗？")
                    self.assertTrue(boxes[1].startswith("“权限测试”已从您的电脑中移除，但下列项目未能删除"), boxes[1])
                    # Wine's trace keeps only the start of a long text: the first item listed.
                    self.assertRegex(boxes[1], "\n" + re.escape(APP + "\\held\\held.txt（") + ".*（错误 5）")
                self.assertEqual(exit_code, UNINSTALL_ITEMS_LEFT, output)

                # What the user may not remove stays, with the folders that still hold it.
                self.assertEqual((held / "held.txt").read_bytes(), b"held")
                app = installed.host(APP)
                self.assertEqual(sorted(str(p.relative_to(app)) for p in app.rglob("*")), ["held", "held/held.txt"])
                # The rest is gone: files, folders, the registry value, the uninstaller and its log.
                self.assertEqual(installed.registry("HKEY_CURRENT_USER\\Software\\权限测试"), {})

    def test_a_program_another_user_planted_in_a_folder_everyone_may_change_is_never_started(self):
        # Another user made the folder, open to everyone, and put a program where the package's
        # self-registering server goes. The installing user's setup installs the files and
        # starts, registers or unregisters nothing there.
        marker = pathlib.Path(os.environ.get("E2E_MARKER", str(harness.ROOT / "build/win64/tests/e2e/e2e_marker.exe")))
        pkg = self.package()
        pkg.setting("", "产品名称", "权限测试")
        pkg.setting("安装文件夹", "默认安装路径", APP)
        pkg.file("server.exe", marker.read_bytes(), "操作系统\\默认安装文件夹", flags=OVERWRITE | 0x0010)
        pkg.file("run.exe", marker.read_bytes(), "操作系统\\默认安装文件夹", flags=OVERWRITE | 0x0020)

        def prepare(prefix):
            host = harness.Installed(prefix, None, "").host
            root_owned(host(APP), 0o777)
            root_owned(host(APP + "\\server.exe"), 0o755, marker.read_bytes())

        installed = self.install(pkg.build(), "/S", "/LOG=C:\\run.log", user=USER, prepare=prepare, keep_owner=[APP])
        log = installed.host("C:\\run.log").read_text(encoding="utf-8")
        self.assertEqual(installed.exit_code, ACTIONS_LEFT_OUT, installed.output + log)
        app = installed.host(APP)
        self.assertEqual(sorted(p.name for p in app.iterdir() if p.suffix == ".ran"), [])
        self.assertEqual((app / "run.exe").read_bytes(), marker.read_bytes())
        self.assertIn("未注销（非管理员可以更改它）：" + APP + "\\server.exe", log)
        self.assertIn("未运行（非管理员可以更改它）：" + APP + "\\run.exe", log)
        self.assertIn("退出代码：7", log)

    def test_serverconfig_where_only_administrators_may_write_says_why_it_cannot_save(self):
        # Installed as programs are, in a folder only administrators may change, serverconfig
        # started by a user cannot write aa.dll beside itself at its first start: it says why,
        # and what to do.
        program = pathlib.Path(os.environ.get("E2E_SERVERCONFIG",
                                              str(harness.ROOT / "build/win64/serverconfig/serverconfig.exe")))
        prefix = harness.fresh_prefix()
        host = harness.Installed(prefix, None, "").host
        kept = [host(LOCKED)]
        self.installs.append(harness.Installed(prefix, None, "", USER, kept))
        root_owned(host(LOCKED), 0o755)
        root_owned(host(LOCKED + "\\serverconfig.exe"), 0o755, program.read_bytes())
        run = walk.Walk(prefix, [LOCKED + "\\serverconfig.exe"], self.id(), 180, USER, kept,
                        env={"WINEDEBUG": "-all,trace+msgbox"})
        try:
            run.press(walk.Key("Return", "错误", closes=True))
            run.press(walk.Key("alt+F4", "Korvel软件服务器设置", closes=True))
            run.finish()
            output = run.output()
        finally:
            run.close()
        boxes = message_box_texts(output)
        self.assertEqual(len(boxes), 1, output)
        self.assertTrue(boxes[0].startswith("保存失败。\r\n\r\n没有权限写入“" + LOCKED + "\\aa.dll”：这个文件夹只允许管理员更改。"),
                        boxes[0])
        self.assertFalse(host(LOCKED + "\\aa.dll").exists())

    def uninstall_answering_its_boxes(self, installed, uninstaller):
        """Runs the uninstaller without /S on a screen of its own, answers its question with Yes and
        its closing message with OK; returns its exit code, output and the texts of its boxes."""
        caption = "“权限测试”卸载程序"
        run = walk.Walk(installed.prefix, [uninstaller], self.id(), 180, installed.user, installed.kept,
                        env={"WINEDEBUG": "-all,trace+msgbox"})
        try:
            run.press(walk.Key("Return", caption, closes=True))
            run.press(walk.Key("Return", caption, closes=True))
            exit_code = run.finish()
            output = run.output()
        finally:
            run.close()
        return exit_code, output, message_box_texts(output)

if __name__ == "__main__":
    unittest.main()
