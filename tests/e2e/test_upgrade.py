"""A product lives through versions: 1.0 installed, then 2.0 over it with the same UninstallKey
(2.0 drops a file, a plug-in, a registry value and a shortcut of 1.0 and adds others), then the
installed uninstaller: nothing of either version stays."""
import hashlib
import json
import os
import shutil
import stat
import subprocess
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
HIDDEN = 0x0200
FAILED = 1
# What a rollback is compared without: the installers' folders, the run logs, the temporary
# folder, and Wine's own folder.
NOT_COMPARED = ("media", "upgrade.log", "windows", "users/root/Temp", "users/root/AppData/Local/Temp")


def version(pkg: harness.Package, number: str, uninstaller_folder=""):
    """Version 1.0 or 2.0 of the product; both name the product's keys (parents first, before
    their values), so that the uninstaller removes them. `uninstaller_folder` puts the uninstaller
    and its log in a folder below the install folder."""
    pkg.manifest["UninstallKey"] = KEY
    pkg.setting("", "产品名称", PRODUCT)
    pkg.setting("", "产品版本号", number)
    pkg.setting("", "作者名称", "升级公司")
    pkg.setting("安装文件夹", "默认安装路径", "%PROGRAMFILES%\\%产品名称%")
    pkg.setting("开始菜单文件夹", "默认文件夹名", "%产品名称%")
    pkg.setting("Compile", "卸载程序", "启用")
    pkg.setting("Compile", "卸载程序名称", "卸载 %产品名称%")
    pkg.setting("Compile", "卸载程序存放位置", "操作系统\\默认安装文件夹" + uninstaller_folder)
    pkg.setting("Compile", "卸载程序快捷方式存放位置", "开始菜单")
    app = "操作系统\\默认安装文件夹"
    pkg.file("app.exe", f"MZ application {number}".encode(), app + "\\bin", flags=OVERWRITE,
             build_path="D:\\build\\app.exe", file_date="2024-01-0{}T10:00:00".format(number[0]))
    pkg.file("readme.txt", f"readme {number}".encode(), app, flags=OVERWRITE | READONLY)
    if number == "1.0":
        pkg.file("old.dll", b"1.0 only", app + "\\lib", flags=OVERWRITE)
        pkg.file("旧插件.dat", b"1.0 plug-in", app + "\\plugins", flags=OVERWRITE | HIDDEN)
        pkg.file("settings.ini", b"kept by 2.0", app, file_date="2023-05-05T05:05:04")
        pkg.shortcut("开始菜单", "旧版工具", "D:\\build\\app.exe", arguments="/tool")
    else:
        # The third file: the damaged-data tests break its data.
        pkg.file("data.bin", bytes((i * 7) % 251 for i in range(300 * 1024)), app + "\\data", flags=OVERWRITE)
        pkg.file("new.dll", b"2.0 only", app + "\\lib", flags=OVERWRITE)
        pkg.file("settings.ini", b"2.0 leaves the user's settings", app)
        pkg.shortcut("开始菜单", "新版工具", "D:\\build\\app.exe", arguments="/new")
    pkg.shortcut("开始菜单", PRODUCT, "D:\\build\\app.exe")
    for key in ("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\升级公司", "我的电脑\\" + PRODUCT_KEY):
        pkg.registry(key, "", "")
    pkg.registry("我的电脑\\" + PRODUCT_KEY, "Version", number)
    pkg.registry("我的电脑\\" + PRODUCT_KEY, "OldSetting" if number == "1.0" else "NewSetting", "x")


def relative(windows_path: str) -> str:
    return windows_path[3:].replace("\\", "/")


def damage(program, file_no: int):
    """Flips a byte in the middle of file `file_no`'s stored data."""
    dump = json.loads(subprocess.run([harness.PKGTOOL, "dump", str(program)], capture_output=True,
                                     check=True).stdout)
    block = next(b for b in dump["Blocks"] if b["FileNo"] == file_no)
    data = bytearray(program.read_bytes())
    data[block["Offset"] + block["Length"] // 2] ^= 0xFF
    program.write_bytes(bytes(data))


# What Wine itself fills in at every start of a prefix: its fonts and its own settings (the
# hardware it finds lies outside the software keys, which are all a run compares).
WINE_SESSION_KEYS = ("CurrentVersion\\\\Fonts]", "[Software\\\\Wine")


def registry_lines(prefix):
    """Every key of the software part of Wine's registry files (HKEY_LOCAL_MACHINE\\SOFTWARE and
    HKEY_CURRENT_USER\\Software, where setup writes) with its value lines, without the times
    Wine writes."""
    keys = {}
    for hive in ("system.reg", "user.reg", "userdef.reg"):
        key = None
        for line in (prefix / hive).read_text(encoding="utf-8", errors="replace").splitlines():
            if line.startswith("["):
                key = hive + ":" + line[:line.index("]") + 1]
                keys[key] = set()
            elif key and line and not line.startswith("#"):
                keys[key].add(line)
    return {key: lines for key, lines in keys.items()
            if key.split(":", 1)[1].startswith("[Software") and key not in harness.WINE_OWN_KEYS
            and not any(part in key for part in WINE_SESSION_KEYS)}


def machine_state(prefix, not_compared=NOT_COMPARED):
    """Everything a rollback must give back: every file's bytes, last-write time, mode (Wine keeps
    read-only there) and extended attributes (hidden), every folder, every registry key's values."""
    root = prefix / "drive_c"
    files, folders = {}, set()
    for path in root.rglob("*"):
        name = str(path.relative_to(root))
        if name.startswith(not_compared):
            continue
        if path.is_dir() and not path.is_symlink():
            folders.add(name)
            continue
        info = path.lstat()
        attributes = tuple(sorted((n, os.getxattr(path, n)) for n in os.listxattr(path)))
        # Windows keeps times to 100 ns.
        files[name] = (hashlib.sha256(path.read_bytes()).hexdigest(), info.st_mtime_ns // 100,
                       stat.S_IMODE(info.st_mode), attributes)
    return files, folders, registry_lines(prefix)


class Upgrade(harness.E2ETestCase):
    def build(self, number: str, name=None, uninstaller_folder=""):
        pkg = self.package(name or "v" + number)
        version(pkg, number, uninstaller_folder)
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

        self.uninstall_leaves_nothing(installed, files_before, keys_before)

    def assert_same_machine(self, before, after):
        for what, was, now in zip(("files", "folders", "registry keys"), before, after):
            if isinstance(was, dict):
                changed = sorted((k, was.get(k), now.get(k)) for k in set(was) | set(now) if was.get(k) != now.get(k))
            else:
                changed = sorted(set(was) ^ set(now))
            self.assertEqual(changed, [], what)

    def uninstall_leaves_nothing(self, installed, files_before, keys_before):
        self.assertEqual(self.uninstall(installed).returncode, 0)
        files_after, keys_after = harness.snapshot(installed.prefix)
        temp = relative(installed.expand(TEMP))
        added = {f for f in files_after - files_before
                 if not f.startswith(("media", temp + "/")) and f != "upgrade.log"}
        self.assertEqual(added, set())
        self.assertEqual(files_before - files_after, set())
        self.assertEqual(keys_after - keys_before, set())

    def test_an_upgrade_that_fails_leaves_the_machine_as_version_1_left_it(self):
        template = harness.fresh_prefix()
        files_before, keys_before = harness.snapshot(template)
        shutil.rmtree(template, ignore_errors=True)
        # How 2.0 fails: its third file's data is damaged (the copy stops there), or its log
        # cannot be written (a folder has its name), when files, values, shortcuts and the entry
        # are all 2.0's already.
        for how in ("damaged third file", "log cannot be written"):
            with self.subTest(how):
                installed = self.install(self.build("1.0"), "/S")
                self.assertEqual(installed.exit_code, 0, installed.output)
                planted = installed.host(APP + "\\uninst\\卸载 " + PRODUCT + ".log")
                if how == "damaged third file":
                    program = self.build("2.0", name="damaged")
                    damage(program, 3)
                else:
                    program = self.build("2.0", name="late", uninstaller_folder="\\uninst")
                    planted.mkdir(parents=True)
                after_1 = machine_state(installed.prefix)

                result = self.run_in(installed, program, "/S", "/LOG=C:\\upgrade.log")
                self.assertEqual(result.returncode, FAILED, result.stdout + result.stderr)
                self.assert_same_machine(after_1, machine_state(installed.prefix))
                run_log = installed.host("C:\\upgrade.log").read_text(encoding="utf-8")
                self.assertIn("已撤销未完成的安装所做的更改", run_log)

                # 1.0's uninstaller still removes all of 1.0.
                if planted.exists():
                    planted.rmdir()
                    planted.parent.rmdir()
                self.uninstall_leaves_nothing(installed, files_before, keys_before)

    def test_a_new_installation_that_fails_leaves_no_file_folder_key_or_entry(self):
        planted = relative(APP + "\\卸载 " + PRODUCT + ".log")
        before = {}

        def prepare(prefix):
            # Its log cannot be written: a folder has its name. Everything else is done by then.
            (prefix / "drive_c" / planted).mkdir(parents=True)
            before["state"] = machine_state(prefix)

        installed = self.install(self.build("1.0"), "/S", "/LOG=C:\\upgrade.log", prepare=prepare)
        self.assertEqual(installed.exit_code, FAILED, installed.output)
        self.assertIn(APP + "\\卸载 " + PRODUCT + ".log", installed.output)
        self.assert_same_machine(before["state"], machine_state(installed.prefix))
        self.assertEqual(installed.registry(UNINSTALL_LIST + KEY), {})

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
