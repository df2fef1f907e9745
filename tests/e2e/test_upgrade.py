"""A product lives through versions: 1.0 installed, then 2.0 over it with the same UninstallKey
(2.0 drops a file, a plug-in, a registry value and a shortcut of 1.0 and adds others), then the
installed uninstaller: nothing of either version stays."""
import shutil
import unittest

import harness
import uninstall_log

PRODUCT = "升级测试"
APP = harness.PROGRAM_FILES + "\\" + PRODUCT
UNINSTALLER = APP + "\\卸载 " + PRODUCT + ".exe"
LOG = APP + "\\卸载 " + PRODUCT + ".log"
PROGRAMS = "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\" + PRODUCT
PRODUCT_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\升级公司\\" + PRODUCT
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
TEMP = "%USERPROFILE%\\Temp"
KEY = "5E0C8F12-2901-4A3B-9C4D-0123456789AB"
OVERWRITE = 0x0004
READONLY = 0x0100


def version(pkg: harness.Package, number: str):
    """Version 1.0 or 2.0 of the product; both name the product's keys (parents first, before
    their values), so that the uninstaller removes them."""
    pkg.manifest["UninstallKey"] = KEY
    pkg.setting("", "产品名称", PRODUCT)
    pkg.setting("", "产品版本号", number)
    pkg.setting("", "作者名称", "升级公司")
    pkg.setting("安装文件夹", "默认安装路径", "%PROGRAMFILES%\\%产品名称%")
    pkg.setting("开始菜单文件夹", "默认文件夹名", "%产品名称%")
    pkg.setting("Compile", "卸载程序", "启用")
    pkg.setting("Compile", "卸载程序名称", "卸载 %产品名称%")
    pkg.setting("Compile", "卸载程序存放位置", "操作系统\\默认安装文件夹")
    pkg.setting("Compile", "卸载程序快捷方式存放位置", "开始菜单")
    app = "操作系统\\默认安装文件夹"
    pkg.file("app.exe", f"MZ application {number}".encode(), app + "\\bin", flags=OVERWRITE,
             build_path="D:\\build\\app.exe")
    pkg.file("readme.txt", f"readme {number}".encode(), app, flags=OVERWRITE | READONLY)
    if number == "1.0":
        pkg.file("old.dll", b"1.0 only", app + "\\lib", flags=OVERWRITE)
        pkg.file("旧插件.dat", b"1.0 plug-in", app + "\\plugins", flags=OVERWRITE)
        pkg.shortcut("开始菜单", "旧版工具", "D:\\build\\app.exe", arguments="/tool")
    else:
        pkg.file("new.dll", b"2.0 only", app + "\\lib", flags=OVERWRITE)
        pkg.file("data.bin", bytes(range(256)) * 1000, app + "\\data", flags=OVERWRITE)
        pkg.shortcut("开始菜单", "新版工具", "D:\\build\\app.exe", arguments="/new")
    pkg.shortcut("开始菜单", PRODUCT, "D:\\build\\app.exe")
    for key in ("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\升级公司", "我的电脑\\" + PRODUCT_KEY):
        pkg.registry(key, "", "")
    pkg.registry("我的电脑\\" + PRODUCT_KEY, "Version", number)
    pkg.registry("我的电脑\\" + PRODUCT_KEY, "OldSetting" if number == "1.0" else "NewSetting", "x")


def relative(windows_path: str) -> str:
    return windows_path[3:].replace("\\", "/")


class Upgrade(harness.E2ETestCase):
    def build(self, number: str, name=None):
        pkg = self.package(name or "v" + number)
        version(pkg, number)
        program = pkg.build()
        self.assertTrue(pkg.uninstaller_image.startswith(b"MZ\x90"), "the uninstaller is not built")
        return program

    def run_in(self, installed, program, *args, folder="media2"):
        """Runs another installer in the same prefix, from C:\\<folder>."""
        shutil.copytree(program.parent, installed.prefix / "drive_c" / folder)
        result = installed.wine(f"C:\\{folder}\\{program.name}", *args, timeout=300)
        harness.wait_for_prefix(installed.prefix)
        return result

    def uninstall(self, installed):
        result = installed.wine(UNINSTALLER, "/S")
        # The finishing copy outlives the uninstaller for a moment.
        harness.wait_for_prefix(installed.prefix)
        return result

    def test_an_upgrade_keeps_one_log_and_the_uninstaller_removes_both_versions(self):
        template = harness.fresh_prefix()
        files_before, keys_before = harness.snapshot(template)
        shutil.rmtree(template, ignore_errors=True)

        installed = self.install(self.build("1.0"), "/S")
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertTrue(installed.host(APP + "\\lib\\old.dll").exists())
        result = self.run_in(installed, self.build("2.0"), "/S", "/LOG=C:\\upgrade.log")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        # The machine holds 2.0, its entry names 2.0, 1.0's leftovers stay until the uninstall.
        self.assertEqual(installed.host(APP + "\\bin\\app.exe").read_bytes(), b"MZ application 2.0")
        self.assertEqual(installed.host(APP + "\\lib\\old.dll").read_bytes(), b"1.0 only")
        entry = installed.registry(UNINSTALL_LIST + KEY)
        self.assertEqual(entry["DisplayVersion"], ("REG_SZ", "2.0"))
        run_log = installed.host("C:\\upgrade.log").read_text(encoding="utf-8")
        self.assertIn("将并入本次安装的卸载日志", run_log)

        # One log: 1.0's entries that 2.0 did not record again, then 2.0's.
        log = uninstall_log.read_log(installed.host(LOG).read_bytes())
        paths = [name for name, _, _ in log["files"]]
        self.assertLess(paths.index(APP + "\\lib\\old.dll"), paths.index(APP + "\\lib\\new.dll"))
        self.assertEqual(paths.count(APP + "\\bin\\app.exe"), 1)
        self.assertIn(installed.expand(PROGRAMS) + "\\旧版工具.lnk", paths)
        regs = [name for _, name in log["regs"]]
        self.assertEqual(regs.count("Version"), 1)
        self.assertIn("OldSetting", regs)

        self.assertEqual(self.uninstall(installed).returncode, 0)
        files_after, keys_after = harness.snapshot(installed.prefix)
        temp = relative(installed.expand(TEMP))
        added = {f for f in files_after - files_before
                 if not f.startswith(("media", temp + "/")) and f != "upgrade.log"}
        self.assertEqual(added, set())
        self.assertEqual(files_before - files_after, set())
        self.assertEqual(keys_after - keys_before, set())

    def test_a_damaged_earlier_log_is_noted_and_the_upgrade_installs(self):
        installed = self.install(self.build("1.0"), "/S")
        self.assertEqual(installed.exit_code, 0, installed.output)
        log = installed.host(LOG)
        data = bytearray(log.read_bytes())
        data[-5] ^= 0xFF  # in the compressed body, which ends the file
        log.write_bytes(bytes(data))

        result = self.run_in(installed, self.build("2.0"), "/S", "/LOG=C:\\upgrade.log")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        run_log = installed.host("C:\\upgrade.log").read_text(encoding="utf-8")
        self.assertIn("早期安装的卸载日志“" + LOG + "”不合并：已损坏", run_log)
        # The new log holds 2.0's entries alone.
        paths = [name for name, _, _ in uninstall_log.read_log(installed.host(LOG).read_bytes())["files"]]
        self.assertIn(APP + "\\lib\\new.dll", paths)
        self.assertNotIn(APP + "\\lib\\old.dll", paths)


if __name__ == "__main__":
    unittest.main()
