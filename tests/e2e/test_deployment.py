"""Deployment by administrators: setup /S installs a package that lists wizard pages with no
window, taking what each page offers; /D= names the folder, /LOG= writes a log of the run; wrong
command lines and unusable folders end with their exit codes and a message on standard error."""
import json
import os
import re
import shutil
import subprocess
import time
import unittest

import harness
import test_silent_install
import walk
from test_wizard_walk import LOG, MARKER, PRODUCT, installed_by_now, machine_state

WIZARD = walk.wizard_caption(PRODUCT)
ALL_PAGES = ("欢迎页面", "安装协议", "软件使用说明", "开始菜单文件夹", "安装组件包", "安装文件夹", "附加任务",
             "确认安装", "安装进程", "安装结束")
DONE, CANCELLED, BAD_COMMAND_LINE, BAD_FOLDER, INSTALLATION_MISSING = 0, 2, 3, 4, 5
ANOTHER_SETUP_RUNNING, RESTART_REQUIRED = 1618, 3010
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
# A silent run that waited for a person would run into this instead of ending by itself.
NO_WINDOW_TIMEOUT = 120


def sample_with_every_page(pkg: harness.Package):
    test_silent_install.sample_package(pkg)
    for page in ALL_PAGES:
        pkg.page(page)


class Deployment(harness.E2ETestCase):
    def test_silent_install_gives_what_the_wizard_walked_with_enter_gives(self):
        pkg = self.package()
        sample_with_every_page(pkg)
        program = pkg.build()
        # Welcome, agreement ("我同意(&T)"), readme, start menu, components, folder, tasks, ready
        # ("安装(&I)"); the progress page moves on by itself; then "完成(&F)".
        keys = [walk.Key("Return", WIZARD) for _ in range(8)]
        keys.append(walk.Key("Return", WIZARD, ready=installed_by_now(LOG)))
        walked = walk.walk_installer(program, keys, name=self.id())
        self.installs.append(walked)
        self.assertEqual(walked.exit_code, DONE, walked.output)

        silent = self.install(program, "/S", timeout=NO_WINDOW_TIMEOUT)
        self.assertEqual(silent.exit_code, DONE, silent.output)
        expected = machine_state(walked, pkg)
        self.assertEqual(expected["files"]["app.exe"], b"MZ application")
        self.assertEqual(machine_state(silent, pkg), expected)

    def test_folder_and_log_of_a_silent_install(self):
        pkg = self.package()
        sample_with_every_page(pkg)
        folder = "C:\\其他 目录\\App"
        installed = self.install(pkg.build(), "/s", "/LOG=C:\\deploy.log", "/D=" + folder, timeout=NO_WINDOW_TIMEOUT)
        self.assertEqual(installed.exit_code, DONE, installed.output)
        self.assertEqual(installed.host(folder + "\\app.exe").read_bytes(), b"MZ application")
        self.assertFalse(installed.host(harness.PROGRAM_FILES + "\\" + PRODUCT).exists())
        self.assertEqual(installed.registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件")["InstallDir"][1], folder)

        log = installed.host("C:\\deploy.log").read_text(encoding="utf-8")
        for line in ("安装包：示例软件 2.5（示例公司）", "安装文件夹：" + folder, "已安装：" + folder + "\\app.exe",
                     "跳过（不用于此 Windows 版本）：" + folder + "\\xp-only.dll",
                     "注册表值：我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件\\Count",
                     "网址快捷方式：" + installed.expand("%USERPROFILE%\\Desktop\\示例网站.url"),
                     "卸载程序：" + folder + "\\卸载 示例软件.exe", "退出代码：0（完成）"):
            self.assertIn(line, log)
        # Registry data stays out of the log: it may be a password.
        self.assertNotIn("FFFFFFFFF", log)

    def test_tasks_the_package_leaves_off_stay_off(self):
        pkg = self.package()
        pkg.setting("", "产品名称", "任务")
        pkg.setting("安装文件夹", "默认安装路径", "C:\\Tasks")
        pkg.setting("附加任务", "创建桌面快捷方式", "是")
        pkg.setting("附加任务", "创建快速启动栏快捷方式", "否")
        pkg.file("app.exe", b"MZ tasks", "操作系统\\默认安装文件夹", build_path="D:\\build\\app.exe")
        pkg.shortcut("桌面", "任务", "D:\\build\\app.exe")
        pkg.shortcut("快速启动栏", "任务", "D:\\build\\app.exe")
        for page in ("欢迎页面", "附加任务", "安装进程", "安装结束"):
            pkg.page(page)
        installed = self.install(pkg.build(), "/S", timeout=NO_WINDOW_TIMEOUT)
        self.assertEqual(installed.exit_code, DONE, installed.output)
        links = sorted(str(p.relative_to(installed.prefix)) for p in installed.prefix.rglob("任务.lnk"))
        self.assertEqual(len(links), 1, links)
        self.assertIn("Desktop", links[0])

    def test_earlier_installation_that_must_be_found_and_is_not_ends_with_its_exit_code(self):
        pkg = self.package()
        pkg.setting("", "产品名称", "升级包")
        pkg.setting("安装文件夹", "默认安装路径", "C:\\Upgrade")
        pkg.setting("安装文件夹", "自动定位默认安装路径",
                    "HKEY_LOCAL_MACHINE\\SOFTWARE\\无此公司\\无此软件,Path,0,1,请先安装旧版本,0,,0")
        pkg.file("app.exe", b"MZ upgrade", "操作系统\\默认安装文件夹")
        for page in ("欢迎页面", "安装文件夹", "安装进程", "安装结束"):
            pkg.page(page)
        installed = self.install(pkg.build(), "/S", timeout=NO_WINDOW_TIMEOUT)
        self.assertEqual(installed.exit_code, INSTALLATION_MISSING, installed.output)
        self.assertIn("请先安装旧版本", installed.output)
        self.assertFalse(installed.host("C:\\Upgrade").exists())

    def test_wrong_command_lines_end_with_their_exit_code_and_a_message_on_standard_error(self):
        pkg = self.package()
        sample_with_every_page(pkg)
        program = pkg.build()
        cases = [
            (("/S", "/quiet"), BAD_COMMAND_LINE, ["“/quiet”", "/LOG=文件", "/D=文件夹"]),
            (("/S", "/D=C:\\App", "/RUN"), BAD_COMMAND_LINE, ["最后一个参数"]),
            (("/S", "/D=App"), BAD_FOLDER, ["“App”"]),
            (("/S", "/D=Q:\\App"), BAD_FOLDER, ["“Q:\\”不存在"]),
        ]
        for args, code, messages in cases:
            with self.subTest(args=args):
                installed = self.install(program, *args, timeout=NO_WINDOW_TIMEOUT)
                self.assertEqual(installed.exit_code, code, installed.output)
                for message in messages:
                    self.assertIn(message, installed.output)
                self.assertFalse(installed.host(harness.PROGRAM_FILES + "\\" + PRODUCT).exists())

    def test_a_restart_the_package_asks_for_that_did_not_happen_ends_with_3010(self):
        pkg = self.package()
        sample_with_every_page(pkg)
        pkg.setting("", "完成后，重启操作系统", "是")
        program = pkg.build()
        for args in (("/S",), ("/S", "/RUN", "/NORESTART")):
            with self.subTest(args=args):
                installed = self.install(program, *args, timeout=NO_WINDOW_TIMEOUT, windows_exit_code=True)
                self.assertEqual(installed.exit_code, RESTART_REQUIRED, installed.output)
                self.assertEqual(installed.host(harness.PROGRAM_FILES + "\\" + PRODUCT + "\\app.exe").read_bytes(),
                                 b"MZ application")

    def test_a_second_setup_of_the_same_product_ends_with_1618_while_the_first_runs(self):
        pkg = self.package()
        pkg.setting("", "产品名称", "并行")
        pkg.setting("安装文件夹", "默认安装路径", "C:\\Parallel")
        pkg.file("app.txt", b"first", "操作系统\\默认安装文件夹")
        # A slow component program: the first setup waits for it until it is killed.
        pkg.manifest["Components"].append({"Name": "挂起", "FileName": "C:\\media\\hang.exe", "RunPhase": 1,
                                           "Size": 1})
        program = pkg.build()
        shutil.copy(MARKER, program.parent / "hang.exe")
        prefix = harness.fresh_prefix()
        self.addCleanup(shutil.rmtree, prefix, True)
        shutil.copytree(program.parent, prefix / "drive_c" / "media")
        reader = harness.put_exit_code_program(prefix)
        first = subprocess.Popen([str(harness.WINE_RUN), "--prefix", str(prefix), "--timeout", "200",
                                  "C:\\media\\" + program.name, "/S"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 100
            while not (prefix / "drive_c" / "media" / "hang.exe.ran").exists() and time.monotonic() < deadline:
                time.sleep(0.5)
            self.assertTrue((prefix / "drive_c" / "media" / "hang.exe.ran").exists(), "the first setup never got there")
            second = subprocess.run([str(harness.WINE_RUN), "--prefix", str(prefix), "--no-wait", "--timeout", "120",
                                     reader, "C:\\media\\" + program.name, "/S", "/LOG=C:\\second.log"],
                                    capture_output=True, timeout=180)
            output = (second.stdout + second.stderr).decode(errors="replace")
            self.assertEqual(harness.exit_code_printed(output), ANOTHER_SETUP_RUNNING, output)
            self.assertIn("“并行”的另一个安装程序正在运行", output)
            log = (prefix / "drive_c" / "second.log").read_bytes().decode("utf-8")
            self.assertIn("退出代码：1618", log)
            self.assertNotIn("运行组件程序", log)
        finally:
            subprocess.run(["/usr/lib/wine/wineserver", "-k"], env={**os.environ, "WINEPREFIX": str(prefix)})
            first.wait(timeout=60)

    def test_an_upgrade_writes_the_same_uninstall_entry_again(self):
        pkg = self.package()
        sample_with_every_page(pkg)
        installed = self.install(pkg.build(), "/S", timeout=NO_WINDOW_TIMEOUT)
        self.assertEqual(installed.exit_code, DONE, installed.output)
        upgrade = self.package("upgrade")
        sample_with_every_page(upgrade)
        upgrade.manifest["Settings"] = [s for s in upgrade.manifest["Settings"] if s["Key"] != "产品版本号"]
        upgrade.setting("", "产品版本号", "3.0")
        shutil.copytree(upgrade.build().parent, installed.host("C:\\upgrade"))
        result = installed.wine("C:\\upgrade\\setup.exe", "/S", timeout=NO_WINDOW_TIMEOUT)
        self.assertEqual(result.returncode, DONE, result.stderr.decode(errors="replace"))

        entry = installed.registry(UNINSTALL_LIST + "\\" + pkg.manifest["UninstallKey"])
        self.assertEqual(entry["DisplayVersion"], ("REG_SZ", "3.0"))
        self.assertEqual(entry["DisplayName"], ("REG_SZ", PRODUCT + "3.0"))
        self.assertEqual(entry["InstallLocation"], ("REG_SZ", harness.PROGRAM_FILES + "\\" + PRODUCT))
        export = installed.host("C:\\list.reg")
        self.assertEqual(installed.wine("regedit", "/e", "C:\\list.reg", harness.registry_view(UNINSTALL_LIST)).returncode, 0)
        listed = export.read_bytes().decode("utf-16")
        self.assertEqual(listed.count('"DisplayName"="' + PRODUCT), 1, listed)

    def test_jsonl_logs_of_setup_and_the_uninstaller_hold_one_object_a_line(self):
        pkg = self.package()
        sample_with_every_page(pkg)
        installed = self.install(pkg.build(), "/S", "/LOG=C:\\deploy.jsonl", timeout=NO_WINDOW_TIMEOUT)
        self.assertEqual(installed.exit_code, DONE, installed.output)
        app = harness.PROGRAM_FILES + "\\" + PRODUCT
        uninstaller = app + "\\卸载 " + PRODUCT + ".exe"
        removed = installed.wine(uninstaller, "/S", "/LOG=C:\\remove.JSONL", timeout=NO_WINDOW_TIMEOUT)
        # 1: the file of the package's fixed place outside the install folder stays.
        self.assertEqual(removed.returncode, 1, removed.stderr.decode(errors="replace"))
        self.assertFalse(installed.host(app + "\\app.exe").exists())

        for log, program in (("C:\\deploy.jsonl", "setup"), ("C:\\remove.JSONL", "uninstaller")):
            with self.subTest(program=program):
                raw = installed.host(log).read_bytes().decode("utf-8")
                self.assertTrue(raw.endswith("\n"))
                lines = raw.split("\n")[:-1]
                objects = [json.loads(line) for line in lines]
                for i, entry in enumerate(objects):
                    members = ["time", "step", "what", "outcome", "text"] + (["exitCode"] if i == len(objects) - 1 else [])
                    self.assertEqual(list(entry), members, entry)
                    self.assertRegex(entry["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
                    self.assertTrue(all(isinstance(entry[m], str) for m in members[:5]), entry)
                self.assertEqual((objects[-1]["step"], objects[-1]["exitCode"]), ("exit", 0 if program == "setup" else 1))
                steps = {(o["step"], o["outcome"], o["what"]) for o in objects}
                if program == "setup":
                    self.assertIn(("file", "installed", app + "\\app.exe"), steps)
                    self.assertIn(("uninstaller", "written", uninstaller), steps)
                    self.assertIn("退出代码：0（完成）", objects[-1]["text"])
                else:
                    self.assertIn(("file", "removed", app + "\\app.exe"), steps)
                    self.assertIn(("entry", "removed", pkg.manifest["UninstallKey"]), steps)
                    self.assertIn(("file", "left", "C:\\Fixed Place\\elsewhere.txt"), steps)
                    self.assertIn("退出代码：1（完成，但部分项目未能删除）", objects[-1]["text"])

    def test_a_run_killed_part_way_leaves_its_log_up_to_that_point(self):
        pkg = self.package()
        pkg.setting("", "产品名称", "中断")
        pkg.setting("安装文件夹", "默认安装路径", "C:\\Killed")
        pkg.file("app.txt", b"installed before the end", "操作系统\\默认安装文件夹")
        # A component program that never ends: the run waits for it until it is killed.
        pkg.manifest["Components"].append({"Name": "挂起", "FileName": "C:\\media\\hang.exe", "RunPhase": 1,
                                           "Size": 1})
        pkg.page("安装进程")
        program = pkg.build()
        shutil.copy(MARKER, program.parent / "hang.exe")
        prefix = harness.fresh_prefix()
        self.addCleanup(shutil.rmtree, prefix, True)
        shutil.copytree(program.parent, prefix / "drive_c" / "media")
        run = subprocess.Popen([str(harness.WINE_RUN), "--prefix", str(prefix), "--timeout", "120",
                                "C:\\media\\" + program.name, "/S", "/LOG=C:\\killed.log"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Once the run waits for the program, every Windows process of the prefix is killed.
        deadline = time.monotonic() + 100
        while not (prefix / "drive_c" / "media" / "hang.exe.ran").exists() and time.monotonic() < deadline:
            time.sleep(0.5)
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env={**os.environ, "WINEPREFIX": str(prefix)})
        # (What Wine reports as the exit code of a killed process varies; the log tells.)
        run.wait(timeout=60)
        self.assertTrue((prefix / "drive_c" / "media" / "hang.exe.ran").exists(), "the run never reached the program")

        log = (prefix / "drive_c" / "killed.log").read_bytes().decode("utf-8")
        self.assertTrue(log.endswith("\r\n"), log)
        for line in ("安装包：中断", "已安装：C:\\Killed\\app.txt", "运行组件程序：C:\\media\\hang.exe"):
            self.assertIn(line, log)
        self.assertNotIn("退出代码", log)


if __name__ == "__main__":
    unittest.main()
