"""Setup and the uninstaller run with administrator rights and must not act on what an ordinary
user can change: a crafted uninstall log, entries outside the installation, a program planted where
the package's server goes, a program swapped while setup copies.

Wine running as root lets every program change everything, but it still reports who may: a file
or folder whose Unix mode lets others write shows an access list that lets "Everyone" change it,
and one that belongs to another Unix user shows another owner. These tests make the user's
changes so (chmod, chown to the unprivileged user); what Wine cannot show of Windows' own lists is
tested in-process (tests/windows: UninstallTrust, VouchedFiles)."""
import os
import pathlib
import pwd
import shutil
import subprocess
import unittest

import harness
import test_unprivileged
import uninstall_log
import walk

APP = "C:\\RT"
UNINSTALLER = APP + "\\卸载 示例软件.exe"
LOG = APP + "\\卸载 示例软件.log"
OVERWRITE, AUTORUN, REGSERVER, SELFINSTALL, EXECUTE = 0x0004, 0x0001, 0x0008, 0x0010, 0x0020
RUN_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"
POLICY_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\其他公司"
OWN_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件"
UNINSTALL_DONE, UNINSTALL_ITEMS_LEFT, UNINSTALL_REFUSED = 0, 1, 2
ACTIONS_LEFT_OUT = 7
MARKER = os.environ.get("E2E_MARKER", str(harness.ROOT / "build/win64/tests/e2e/e2e_marker.exe"))
SWAPPER = os.environ.get("E2E_SWAPPER", str(harness.ROOT / "build/win64/tests/e2e/e2e_swapper.exe"))
PLANTED_DLL = os.environ.get("E2E_PLANTED_DLL", str(harness.ROOT / "build/win64/tests/e2e/planted_dll.dll"))

# What the crafted log of the attack names besides the installation's own.
IMPORTANT = "C:\\victim\\important.dat"
HOSTS = "C:\\windows\\system32\\drivers\\etc\\hosts"
PAYLOAD_EXE = "C:\\users\\Public\\payload.exe"
PAYLOAD_DLL = "C:\\users\\Public\\payload.dll"


def product(pkg: harness.Package):
    pkg.product("示例软件", APP)
    pkg.file("app.exe", b"MZ application", "操作系统\\默认安装文件夹", flags=OVERWRITE)
    pkg.file("data.bin", b"data", "操作系统\\默认安装文件夹\\数据", flags=OVERWRITE)
    pkg.registry("我的电脑\\" + OWN_KEY, "InstallDir", "[安装文件夹]")


def nobody() -> tuple:
    entry = pwd.getpwnam(harness.UNPRIVILEGED_USER)
    return entry.pw_uid, entry.pw_gid


class Trust(harness.E2ETestCase):
    def installed_product(self) -> harness.Installed:
        pkg = self.package()
        product(pkg)
        installed = self.install(pkg.build(), "/S", "/D=" + APP)
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertTrue(installed.host(LOG).is_file())
        return installed

    def plant_victims(self, installed: harness.Installed) -> bytes:
        """What the crafted log is after; returns the hosts file's bytes."""
        installed.host(IMPORTANT).parent.mkdir(parents=True, exist_ok=True)
        installed.host(IMPORTANT).write_bytes(b"important")
        shutil.copyfile(MARKER, installed.host(PAYLOAD_EXE))
        shutil.copyfile(PLANTED_DLL, installed.host(PAYLOAD_DLL))
        for key, name, data in ((RUN_KEY, "OtherApp", "C:\\Other\\other.exe"), (POLICY_KEY, "Setting", "1")):
            # Where the build under test sees the key.
            result = installed.wine("reg", "add", harness.registry_view(key), "/v", name, "/d", data, "/f")
            self.assertEqual(result.returncode, 0, result)
        return installed.host(HOSTS).read_bytes()

    def crafted_log(self, installed: harness.Installed, policy=True) -> bytes:
        """A well-formed log of the same product and key naming what is not the installation's,
        the installation's own entries after it."""
        real = uninstall_log.read_log(installed.host(LOG).read_bytes())
        files = [(IMPORTANT, 0, 0), (HOSTS, 0, 0), (PAYLOAD_EXE, 0, SELFINSTALL), (PAYLOAD_DLL, 0, REGSERVER)]
        regs = [("我的电脑\\" + RUN_KEY, "OtherApp")] + ([("我的电脑\\" + POLICY_KEY, "Setting")] if policy else [])
        return uninstall_log.write_log(real["product"], real["key"], real["files"] + files, real["regs"] + regs)

    def assert_victims_untouched(self, installed: harness.Installed, hosts: bytes, policy=True):
        self.assertEqual(installed.host(IMPORTANT).read_bytes(), b"important")
        self.assertEqual(installed.host(HOSTS).read_bytes(), hosts)
        self.assertTrue(installed.host(PAYLOAD_EXE).is_file())
        self.assertFalse(installed.host(PAYLOAD_EXE + ".ran").exists(), "the payload ran")
        self.assertFalse(installed.host(PAYLOAD_DLL + ".loaded").exists(), "the payload library was loaded")
        self.assertIn("OtherApp", installed.registry(RUN_KEY))
        if policy:
            self.assertIn("Setting", installed.registry(POLICY_KEY))

    def uninstall(self, installed: harness.Installed) -> int:
        result = installed.wine(UNINSTALLER, "/S")
        harness.wait_for_prefix(installed.prefix)
        return result.returncode

    @unittest.skipIf(harness.unprivileged_user_missing(), harness.unprivileged_user_missing())
    def test_a_log_a_user_can_change_or_replace_is_refused_and_nothing_is_removed(self):
        uid, gid = nobody()

        def user_replaced_the_log(installed, log: pathlib.Path, crafted: bytes):
            # The folder lets every user change it, as one made under C:\ does, and the user put
            # a log of their own in the installer's place.
            log.parent.chmod(0o777)
            log.unlink()
            log.write_bytes(crafted)
            os.chown(log, uid, gid)

        def log_everyone_may_write(installed, log: pathlib.Path, crafted: bytes):
            log.write_bytes(crafted)
            log.chmod(0o666)

        cases = [("the user replaced the log in a folder everyone may change", user_replaced_the_log),
                 ("everyone may write the log", log_everyone_may_write)]
        for name, attack in cases:
            with self.subTest(name):
                installed = self.installed_product()
                hosts = self.plant_victims(installed)
                attack(installed, installed.host(LOG), self.crafted_log(installed))

                self.assertEqual(self.uninstall(installed), UNINSTALL_REFUSED)
                self.assert_victims_untouched(installed, hosts)
                self.assertEqual(installed.host(APP + "\\app.exe").read_bytes(), b"MZ application")
                self.assertTrue(installed.host(UNINSTALLER).is_file())
                self.assertIn("InstallDir", installed.registry(OWN_KEY))

    def test_the_refusal_names_the_log_and_what_others_may_do(self):
        # The installer's own log, in a folder that others may now change (and so move away):
        # the message says so, and nothing is removed.
        installed = self.installed_product()
        installed.host(APP).chmod(0o777)
        run = walk.Walk(installed.prefix, [UNINSTALLER], self.id(), 180, env={"WINEDEBUG": "-all,trace+msgbox"})
        try:
            run.press(walk.Key("Return", "卸载程序", closes=True))
            exit_code = run.finish()
            output = run.output()
        finally:
            run.close()
        self.assertEqual(exit_code, UNINSTALL_REFUSED, output)
        boxes = test_unprivileged.message_box_texts(output)
        self.assertEqual(len(boxes), 1, output)
        self.assertTrue(boxes[0].startswith("卸载日志“" + LOG + "”不可信：文件夹“" + APP + "”允许"), boxes[0])
        self.assertTrue(installed.host(APP + "\\app.exe").is_file())

    def test_hostile_entries_of_a_log_nobody_else_can_change_are_left_and_nothing_of_them_runs(self):
        # As an administrator might write such a log, or a package builder's mistake: the log is
        # believed, its entries outside the installation are not.
        installed = self.installed_product()
        hosts = self.plant_victims(installed)
        installed.host(LOG).write_bytes(self.crafted_log(installed, policy=False))

        self.assertEqual(self.uninstall(installed), UNINSTALL_ITEMS_LEFT)
        self.assert_victims_untouched(installed, hosts, policy=False)
        # The installation's own entries are gone.
        self.assertFalse(installed.host(APP).exists())
        self.assertEqual(installed.registry(OWN_KEY), {})

    def test_a_legitimate_log_in_a_folder_setup_made_under_the_drive_removes_everything(self):
        installed = self.installed_product()
        self.assertEqual(self.uninstall(installed), UNINSTALL_DONE)
        self.assertFalse(installed.host(APP).exists())
        self.assertEqual(installed.registry(OWN_KEY), {})

    @unittest.skipIf(harness.unprivileged_user_missing(), harness.unprivileged_user_missing())
    def test_programs_in_a_folder_a_user_made_beforehand_are_never_started(self):
        # Item 2(a): a user made C:\RT and put a program where the package's self-registering
        # server goes; the package also starts a program after copying it (2(b)).
        uid, gid = nobody()
        pkg = self.package()
        product(pkg)
        marker = pathlib.Path(MARKER).read_bytes()
        pkg.file("server.exe", marker, "操作系统\\默认安装文件夹", flags=OVERWRITE | SELFINSTALL)
        pkg.file("run.exe", marker, "操作系统\\默认安装文件夹", flags=OVERWRITE | EXECUTE)

        def prepare(prefix):
            folder = harness.Installed(prefix, None, "").host(APP)
            folder.mkdir()
            shutil.copyfile(MARKER, folder / "server.exe")
            for path in (folder, folder / "server.exe"):
                os.chown(path, uid, gid)
            folder.chmod(0o777)

        installed = self.install(pkg.build(), "/S", "/LOG=C:\\run.log", "/D=" + APP, prepare=prepare)
        log = installed.host("C:\\run.log").read_text(encoding="utf-8")
        self.assertEqual(installed.exit_code, ACTIONS_LEFT_OUT, installed.output + log)
        folder = installed.host(APP)
        self.assertEqual(sorted(p.name for p in folder.iterdir() if p.suffix in (".ran", ".loaded")), [])
        # The files are installed: the package's server in place of the planted one.
        self.assertEqual((folder / "server.exe").read_bytes(), marker)
        self.assertEqual((folder / "app.exe").read_bytes(), b"MZ application")
        for line in ("未注销（非管理员可以更改它）：" + APP + "\\server.exe：文件夹“" + APP + "”",
                     "未注册（非管理员可以更改它）：" + APP + "\\server.exe",
                     "未运行（非管理员可以更改它）：" + APP + "\\run.exe",
                     "消息：文件已经安装，但“" + APP + "”可以被管理员以外的用户更改",
                     "退出代码：7"):
            self.assertIn(line, log)

    def test_a_program_renamed_over_while_setup_copies_is_not_what_starts(self):
        # Item 2(b) in a folder setup made: a program of the user's renames itself over the
        # program setup starts after copying, again and again while a large file is copied.
        pkg = self.package()
        product(pkg)
        pkg.file("run.exe", pathlib.Path(MARKER).read_bytes(), "操作系统\\默认安装文件夹", flags=OVERWRITE | EXECUTE)
        pkg.file("big.bin", os.urandom(32 * 1024 * 1024), "操作系统\\默认安装文件夹", flags=OVERWRITE)
        program = pkg.build(method=0)
        prefix = harness.fresh_prefix()
        installed = harness.Installed(prefix, None, "")
        self.installs.append(installed)
        shutil.copytree(program.parent, prefix / "drive_c" / "media")
        shutil.copyfile(SWAPPER, prefix / "drive_c" / "swapper.exe")
        swapper = subprocess.Popen([str(harness.WINE_RUN), "--prefix", str(prefix), "--no-wait", "--timeout", "200",
                                    "C:\\swapper.exe", "swap", APP + "\\run.exe", "C:\\stop", "C:\\report.txt"])
        try:
            result = subprocess.run([str(harness.WINE_RUN), "--prefix", str(prefix), "--no-wait", "--timeout", "300",
                                     "C:\\media\\setup.exe", "/S", "/LOG=C:\\run.log"], capture_output=True, timeout=360)
        finally:
            (prefix / "drive_c" / "stop").write_bytes(b"")
            swapper.wait(timeout=200)
        harness.wait_for_prefix(prefix)
        log = installed.host("C:\\run.log").read_text(encoding="utf-8")
        report = installed.host("C:\\report.txt").read_text()
        refused = int(report.split()[3])
        # The swapper tried while setup held the program, and never got it.
        self.assertGreater(refused, 0, report)
        self.assertFalse(installed.host(APP + "\\run.exe.payload").exists(), "the swapped program ran\n" + log)
        if result.returncode == 0:
            self.assertTrue(installed.host(APP + "\\run.exe.ran").exists(), log)
        else:
            # The name changed hands in the moment between its writing and its holding.
            self.assertEqual(result.returncode, ACTIONS_LEFT_OUT, log)
            self.assertIn("安装后被另一个文件替换", log)


if __name__ == "__main__":
    unittest.main()
