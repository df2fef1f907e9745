"""Names that lead elsewhere, as an elevated setup meets them (issue 28, items 3, 4 and 7): an
install folder typed in another spelling than Windows names it, a run log whose name is a link,
and the disc handover's copy and log."""
import os
import unittest

import harness
import uninstall_log

PRODUCT = "规范示例"
UNINSTALLER_NAME = "卸载 " + PRODUCT
UNINSTALL_KEY = "9A8B7C6D-2828-4444-8888-444455556666"
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
OVERWRITE = 0x0004
# Exit codes: setup's refused command line; the uninstaller's "everything is gone".
BAD_COMMAND_LINE, UNINSTALLED = 3, 0


def package_with_uninstaller(pkg: harness.Package):
    pkg.manifest["UninstallKey"] = UNINSTALL_KEY
    pkg.product(PRODUCT, "C:\\Default")
    pkg.file("app.exe", b"MZ canonical", "操作系统\\默认安装文件夹", flags=OVERWRITE)
    pkg.file("deep.txt", b"below", "操作系统\\默认安装文件夹\\数据", flags=OVERWRITE)
    pkg.folder("操作系统\\默认安装文件夹\\空目录")
    pkg.registry("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\规范公司", "", "")
    pkg.registry("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\规范公司", "InstallDir", "[安装文件夹]")


class FoldersAndLog(harness.E2ETestCase):
    def test_a_folder_typed_in_another_spelling_installs_where_windows_names_it_and_uninstalls_completely(self):
        # Before, each installed with exit 0 (the last failed), and the uninstaller then took every
        # recorded item for a link, left all of it and ended with 1.
        pkg = self.package()
        package_with_uninstaller(pkg)
        program = pkg.build()
        cases = [("C:\\media\\..\\A2", "C:\\A2"), ("C:\\A3.", "C:\\A3"), ("C:\\A4\\\\x", "C:\\A4\\x"),
                 ("C:\\A8\\.\\y", "C:\\A8\\y"), ("C:\\A1/sub", "C:\\A1\\sub")]
        for typed, folder in cases:
            with self.subTest(folder=typed):
                installed = self.install(program, "/S", "/LOG=C:\\run.log", "/D=" + typed)
                self.assertEqual(installed.exit_code, 0, installed.output)
                self.assertEqual(installed.host(folder + "\\app.exe").read_bytes(), b"MZ canonical")
                self.assertEqual(installed.host(folder + "\\数据\\deep.txt").read_bytes(), b"below")
                log = installed.host("C:\\run.log").read_text(encoding="utf-8")
                self.assertIn("安装文件夹：" + folder + "\n", log)
                # What is recorded is what Windows will name.
                recorded = uninstall_log.read_log(installed.host(folder + "\\" + UNINSTALLER_NAME + ".log").read_bytes())
                names = [name for name, _, _ in recorded["files"]]
                self.assertIn(folder + "\\app.exe", names)
                for name in names:
                    self.assertNotRegex(name.rstrip("\\"), r"\\\.\.?(\\|$)|.\\\\|/|[. ]$", names)
                entry = installed.registry(UNINSTALL_LIST + UNINSTALL_KEY)
                self.assertEqual(entry["Install Dir"][1], folder)
                self.assertEqual(installed.registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\规范公司")["InstallDir"][1], folder)

                result = installed.wine(folder + "\\" + UNINSTALLER_NAME + ".exe", "/S")
                # The finishing copy outlives the uninstaller for a moment.
                installed.wait()
                self.assertEqual(result.returncode, UNINSTALLED, result.stdout + result.stderr)
                self.assertFalse(installed.host(folder).exists(), sorted(installed.host(folder).rglob("*")))
                self.assertEqual(installed.registry(UNINSTALL_LIST + UNINSTALL_KEY), {})
                self.assertEqual(installed.registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\规范公司"), {})

    def test_a_log_whose_name_leads_to_another_file_is_refused_and_that_file_kept(self):
        # Before, "/LOG=C:\users\Public\setup.log", a link to C:\victim\system.cfg, overwrote that
        # file with the log. Links are made on the host; Wine follows them like the files they
        # point to (it shows no reparse point for them), and names the file it reached.
        pkg = self.package()
        package_with_uninstaller(pkg)
        victim_text = b"the victim's settings\r\n"

        def prepare(prefix):
            drive = prefix / "drive_c"
            (drive / "victim").mkdir()
            (drive / "victim" / "system.cfg").write_bytes(victim_text)
            public = drive / "users" / "Public"
            (public / "setup.log").symlink_to("../../victim/system.cfg")
            (public / "dangling.log").symlink_to("../../victim/created-through-a-link.cfg")
            (public / "logs").symlink_to("../../victim", target_is_directory=True)
            os.link(drive / "victim" / "system.cfg", public / "hard.log")

        installed = self.install(pkg.build(), "/S", "/LOG=C:\\users\\Public\\setup.log", prepare=prepare)
        victim = installed.host("C:\\victim")
        runs = [installed] + [installed.wine("C:\\media\\setup.exe", "/S", "/LOG=" + log)
                              for log in ("C:\\users\\Public\\dangling.log", "C:\\users\\Public\\logs\\system.cfg",
                                          "C:\\users\\Public\\logs\\new.log", "C:\\users\\Public\\hard.log")]
        for run in runs:
            code = run.exit_code if run is installed else run.returncode
            output = run.output if run is installed else (run.stdout + run.stderr).decode(errors="replace")
            self.assertEqual(code, BAD_COMMAND_LINE, output)
            self.assertIn("链接", output)
        self.assertEqual((victim / "system.cfg").read_bytes(), victim_text)
        self.assertEqual(sorted(p.name for p in victim.iterdir()), ["system.cfg"])
        self.assertFalse(installed.host("C:\\Default").exists())

        # An ordinary log beside them is written, and emptied by the next run.
        first = installed.wine("C:\\media\\setup.exe", "/S", "/LOG=C:\\users\\Public\\plain.log")
        self.assertEqual(first.returncode, 0, first.stderr)
        second = installed.wine("C:\\media\\setup.exe", "/S", "/LOG=C:\\users\\Public\\plain.log")
        self.assertEqual(second.returncode, 0, second.stderr)
        log = installed.host("C:\\users\\Public\\plain.log").read_text(encoding="utf-8")
        self.assertEqual(log.count("退出代码：0（完成）"), 1, log)

    def test_disc_install_keeps_one_log_and_leaves_no_copy_in_the_temporary_folder(self):
        # Before, the copy (about the size of setup.exe and _Setup.dat) stayed in the temporary
        # folder, and the copy emptied the log the handing-over process had begun.
        pkg = self.package()
        package_with_uninstaller(pkg)
        program = pkg.build(method=0, disc=True)
        installed = self.install(program, "/S", "/LOG=C:\\disc.log")
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertEqual(installed.host("C:\\Default\\app.exe").read_bytes(), b"MZ canonical")

        log = installed.host("C:\\disc.log").read_text(encoding="utf-8")
        lines = [line.split(" ", 2)[2] for line in log.splitlines()]
        order = ["光盘安装：复制到临时文件夹后由副本安装", "安装包：" + PRODUCT, "已安装：C:\\Default\\app.exe",
                 "光盘安装的副本已结束，临时文件夹中的副本已删除"]
        positions = [next((i for i, line in enumerate(lines) if line.startswith(text)), None) for text in order]
        self.assertNotIn(None, positions, log)
        self.assertEqual(positions, sorted(positions), log)
        # Both processes end the log with their exit code; the copy's comes first.
        self.assertEqual([line for line in lines if line.startswith("退出代码：")], ["退出代码：0（完成）"] * 2, log)
        self.assertTrue(lines[-1].startswith("退出代码："), log)

        temp = installed.host("%USERPROFILE%\\Temp")
        self.assertEqual(sorted(str(p.relative_to(temp)) for p in temp.rglob("*")), [])


if __name__ == "__main__":
    unittest.main()
