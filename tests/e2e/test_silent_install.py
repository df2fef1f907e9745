"""A package without wizard pages installs completely and silently; the prefix is inspected."""
import datetime
import json
import os
import subprocess
import unittest

import harness
import uninstall_log

PROGRAM_FILES = harness.PROGRAM_FILES
APP = PROGRAM_FILES + "\\示例软件"
READONLY, HIDDEN, OVERWRITE, AUTORUN = 0x0100, 0x0200, 0x0004, 0x0001
BIG = bytes((i * 7 + i // 5000) % 251 for i in range(6 * 1024 * 1024 + 123))


def sample_package(pkg: harness.Package):
    pkg.setting("", "产品名称", "示例软件")
    pkg.setting("", "产品版本号", "2.5")
    pkg.setting("", "作者名称", "示例公司")
    pkg.setting("", "作者网站", "http://example.com/")
    pkg.setting("安装文件夹", "默认安装路径", "%PROGRAMFILES%\\%产品名称%")
    pkg.setting("开始菜单文件夹", "默认文件夹名", "%产品名称%")
    pkg.setting("附加任务", "创建桌面快捷方式", "是")
    pkg.setting("Compile", "卸载程序", "启用")
    pkg.setting("Compile", "卸载程序名称", "卸载 %产品名称%")
    pkg.setting("Compile", "卸载程序存放位置", "操作系统\\默认安装文件夹")
    pkg.setting("Compile", "卸载程序快捷方式存放位置", "开始菜单")
    pkg.file("app.exe", b"MZ application", "操作系统\\默认安装文件夹", flags=OVERWRITE | AUTORUN,
             build_path="D:\\build\\app.exe")
    pkg.file("big.bin", BIG, "操作系统\\默认安装文件夹\\数据\\大文件", flags=OVERWRITE)
    pkg.file("说明.txt", "使用说明".encode("gbk"), "操作系统\\默认安装文件夹", flags=OVERWRITE | READONLY | HIDDEN,
             file_date="2023-03-15T10:00:01")
    pkg.file("empty.dat", b"", "操作系统\\默认安装文件夹", flags=OVERWRITE)
    pkg.file("xp-only.dll", b"old", "操作系统\\默认安装文件夹", flags=OVERWRITE, os_versions="5.1")
    pkg.file("win7.dll", b"seven", "操作系统\\默认安装文件夹", os_versions="5.1,6.1")
    pkg.file("elsewhere.txt", b"fixed place", "指定安装位置\\C:\\Fixed Place")
    pkg.folder("操作系统\\默认安装文件夹\\空目录")
    pkg.registry("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件", "InstallDir", "[安装文件夹]")
    pkg.registry("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件", "@", "默认值 [Windwos]")
    pkg.registry("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件", "Count", "FFFFFFFFF", 1)
    pkg.registry("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件", "Blob", "ABC", 2)
    pkg.registry("我的电脑\\HKEY_CURRENT_USER\\Software\\示例公司\\仅键", "", "")
    pkg.shortcut("开始菜单", "示例软件", "D:\\build\\app.exe", arguments="/start", description="运行示例")
    pkg.shortcut("桌面", "示例网站", "http://example.com/", kind=1)


# Exit code of a run without the wizard that left some files as they were.
FILES_SKIPPED = 6


class SilentInstall(harness.E2ETestCase):
    def test_installs_everything_the_package_describes(self):
        pkg = self.package()
        sample_package(pkg)
        self.started = datetime.datetime.now()
        installed = self.install(pkg.build(method=1))
        self.assertEqual(installed.exit_code, 0, installed.output)

        # Files at their resolved destinations, byte for byte.
        self.assertEqual(installed.host(APP + "\\app.exe").read_bytes(), b"MZ application")
        self.assertEqual(installed.host(APP + "\\数据\\大文件\\big.bin").read_bytes(), BIG)
        self.assertEqual(installed.host(APP + "\\说明.txt").read_bytes(), "使用说明".encode("gbk"))
        self.assertEqual(installed.host(APP + "\\empty.dat").read_bytes(), b"")
        self.assertEqual(installed.host("C:\\Fixed Place\\elsewhere.txt").read_bytes(), b"fixed place")
        self.assertTrue(installed.host(APP + "\\空目录").is_dir())
        # The OS filter: 6.1 is Wine's default version.
        self.assertFalse(installed.host(APP + "\\xp-only.dll").exists())
        self.assertEqual(installed.host(APP + "\\win7.dll").read_bytes(), b"seven")
        # No temporary file stays behind, neither beside the files nor in the temporary folder.
        self.assertEqual([p.name for p in installed.host(APP).iterdir() if p.name.startswith("kv_")], [])
        self.assertEqual(list(installed.host("%USERPROFILE%\\Temp").iterdir()), [])

        # Last-write time in the 2-second form, from local time (the prefix's zone is the host's).
        modified = installed.host(APP + "\\说明.txt").stat().st_mtime
        expected = datetime.datetime(2023, 3, 15, 10, 0, 0).timestamp()
        self.assertEqual(modified, expected)

        # Registry values of each type, placeholders replaced once, "@" as the default value.
        values = installed.registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件")
        self.assertEqual(values["InstallDir"], ("REG_SZ", APP))
        self.assertEqual(values["@"], ("REG_SZ", "默认值 C:\\windows"))
        self.assertEqual(values["Count"], ("REG_DWORD", 0xFFFFFFFF))
        self.assertEqual(values["Blob"], ("REG_BINARY", bytes([0xAB, 0xC0])))
        if harness.IS_32BIT:
            # A 32-bit setup sees the 32-bit view of HKLM\SOFTWARE: nothing lands in the 64-bit one.
            self.assertEqual(installed.registry_raw("HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件"), {})
        run = installed.registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run")
        self.assertEqual(run["app.exe"], ("REG_SZ", '"' + APP + '\\app.exe"'))

        # The uninstall entry's seven values.
        entry = installed.registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                                   + pkg.manifest["UninstallKey"])
        uninstaller = APP + "\\卸载 示例软件.exe"
        self.assertEqual(entry["DisplayIcon"][1], uninstaller)
        self.assertEqual(entry["DisplayName"][1], "示例软件2.5")
        self.assertEqual(entry["DisplayVersion"][1], "2.5")
        self.assertEqual(entry["URLInfoAbout"][1], "http://example.com/")
        self.assertEqual(entry["Publisher"][1], "示例公司")
        self.assertEqual(entry["UninstallString"][1], '"' + uninstaller + '"')
        self.assertEqual(entry["Install Dir"][1], APP)
        self.assertEqual(installed.host(uninstaller).read_bytes(), pkg.uninstaller_image)
        # What deployment tools and the list of installed programs read beside them.
        self.assertEqual(entry["InstallLocation"], ("REG_SZ", APP))
        self.assertEqual(entry["QuietUninstallString"], ("REG_SZ", '"' + uninstaller + '" /S'))
        self.assertEqual(entry["NoModify"], ("REG_DWORD", 1))
        self.assertEqual(entry["NoRepair"], ("REG_DWORD", 1))
        installed_bytes = len(pkg.uninstaller_image) + sum(
            installed.host(path).stat().st_size for path in
            (APP + "\\app.exe", APP + "\\数据\\大文件\\big.bin", APP + "\\说明.txt", APP + "\\empty.dat",
             APP + "\\win7.dll", "C:\\Fixed Place\\elsewhere.txt"))
        self.assertEqual(entry["EstimatedSize"], ("REG_DWORD", (installed_bytes + 1023) // 1024))
        self.assertIn(entry["InstallDate"][1], {self.started.strftime("%Y%m%d"),
                                                 datetime.datetime.now().strftime("%Y%m%d")})

        # Shortcuts: the Start-menu link in the product's folder, the desktop .url byte for byte.
        programs = "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\示例软件"
        link = installed.host(programs + "\\示例软件.lnk")
        self.assertTrue(link.exists())
        info = subprocess.run(["lnkinfo", str(link)], capture_output=True).stdout.decode(errors="replace")
        self.assertIn("app.exe", info)
        self.assertIn("/start", info)
        url = installed.host("%USERPROFILE%\\Desktop\\示例网站.url")
        self.assertEqual(url.read_bytes(), b"[InternetShortcut]\r\nURL=http://example.com/\r\n")
        self.assertTrue(installed.host(programs + "\\卸载 示例软件.lnk").exists())

        # The uninstall log, read by an independent reader.
        log = uninstall_log.read_log(installed.host(APP + "\\卸载 示例软件.log").read_bytes())
        self.assertEqual(log["product"], "示例软件")
        self.assertEqual(log["key"], pkg.manifest["UninstallKey"])
        names = [name for name, _, _ in log["files"]]
        folders = [name for name, kind, _ in log["files"] if kind == 1]
        self.assertEqual(folders[0], APP)
        self.assertLess(names.index(APP), names.index(APP + "\\数据"))
        self.assertLess(names.index(APP + "\\数据"), names.index(APP + "\\数据\\大文件"))
        self.assertLess(names.index(APP + "\\数据\\大文件"), names.index(APP + "\\数据\\大文件\\big.bin"))
        self.assertIn((APP + "\\说明.txt", 0, OVERWRITE | READONLY | HIDDEN), log["files"])
        self.assertNotIn(APP + "\\xp-only.dll", names)
        self.assertIn((installed.expand(programs + "\\示例软件.lnk"), 0, 0), log["files"])
        self.assertIn((installed.expand("%USERPROFILE%\\Desktop\\示例网站.url"), 0, 0), log["files"])
        self.assertIn(("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件", "InstallDir"), log["regs"])
        self.assertIn(("我的电脑\\HKEY_CURRENT_USER\\Software\\示例公司\\仅键", ""), log["regs"])
        self.assertEqual(log["texts"], "")

    def test_a_quick_launch_shortcut_installs_whatever_the_size_of_the_environment(self):
        # Pinning the quick-launch link once read freed memory inside the shell (Wine's), which
        # crashed the 32-bit setup only where the heap had reused the block: the process's memory
        # layout decides, and the size of its environment block moves it.
        pkg = self.package()
        pkg.setting("", "产品名称", "布局测试")
        pkg.setting("安装文件夹", "默认安装路径", "%PROGRAMFILES%\\%产品名称%")
        pkg.setting("附加任务", "创建快速启动栏快捷方式", "是")
        pkg.file("app.exe", b"MZ application", "操作系统\\默认安装文件夹", flags=OVERWRITE,
                 build_path="D:\\build\\app.exe")
        pkg.shortcut("快速启动栏", "布局测试", "D:\\build\\app.exe")
        program = pkg.build()
        quick_launch = "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\布局测试.lnk"
        for padding in (0, 1, 2, 3, 5, 8, 13, 61, 509, 4093):
            with self.subTest(padding=padding):
                installed = self.install(program, "/S", env={"E2E_LAYOUT_PADDING": "x" * padding})
                self.assertEqual(installed.exit_code, 0, installed.output)
                self.assertTrue(installed.host(quick_launch).exists())
                self.assertTrue(installed.host(harness.PROGRAM_FILES + "\\布局测试\\app.exe").exists())
                installed.remove()

    def test_every_method_installs_the_same_bytes(self):
        for method in (0, 1, 2):
            with self.subTest(method=method):
                pkg = self.package(f"m{method}")
                pkg.setting("", "产品名称", "方法")
                pkg.setting("安装文件夹", "默认安装路径", "C:\\M")
                pkg.file("big.bin", BIG, "操作系统\\默认安装文件夹", flags=OVERWRITE)
                pkg.file("empty.dat", b"", "操作系统\\默认安装文件夹", flags=OVERWRITE)
                installed = self.install(pkg.build(method=method))
                self.assertEqual(installed.exit_code, 0, installed.output)
                self.assertEqual(installed.host("C:\\M\\big.bin").read_bytes(), BIG)
                self.assertEqual(installed.host("C:\\M\\empty.dat").read_bytes(), b"")

    def test_method_2_files_of_continued_pieces_install_around_a_skipped_one(self):
        # Each file is several pieces that continue one another's dictionary; the file between
        # them is skipped (another Windows version) and never read, so the last file's run must
        # start afresh rather than from the first file's.
        files = {name: bytes((i * step + i // 4000) % 241 for i in range(5 * 1024 * 1024 + 77))
                 for name, step in (("first.bin", 5), ("skipped.bin", 11), ("last.bin", 13))}
        pkg = self.package("m2runs")
        pkg.setting("", "产品名称", "续块")
        pkg.setting("安装文件夹", "默认安装路径", "C:\\Runs")
        for name, data in files.items():
            pkg.file(name, data, "操作系统\\默认安装文件夹", flags=OVERWRITE,
                     os_versions="5.1" if name == "skipped.bin" else "")
        installed = self.install(pkg.build(method=2))
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertEqual(installed.host("C:\\Runs\\first.bin").read_bytes(), files["first.bin"])
        self.assertEqual(installed.host("C:\\Runs\\last.bin").read_bytes(), files["last.bin"])
        self.assertFalse(installed.host("C:\\Runs\\skipped.bin").exists())

    def test_method_2_small_text_files_compressed_against_the_primer_install_exactly(self):
        # Enough small text files for pkgtool to give the package a primer, which the
        # decompressor module carries; a skipped file among them changes nothing for the others,
        # since each primed file decodes on its own.
        words = ["install", "folder", "registry", "shortcut", "component", "\r\n", "版本".encode("gbk").decode("latin-1")]
        files = {}
        for n in range(24):
            text = " ".join(words[(i * 7 + n * 3 + i // 11) % len(words)] for i in range(3000))
            files[f"f{n:02d}.txt"] = text.encode("latin-1")[:16000]
        pkg = self.package("m2primed")
        pkg.setting("", "产品名称", "引词")
        pkg.setting("安装文件夹", "默认安装路径", "C:\\Primed")
        for name, data in files.items():
            pkg.file(name, data, "操作系统\\默认安装文件夹", flags=OVERWRITE,
                     os_versions="5.1" if name == "f05.txt" else "")
        program = pkg.build(method=2)
        dump = json.loads(subprocess.run([harness.PKGTOOL, "dump", str(program)], capture_output=True,
                                         check=True).stdout)
        image = program.read_bytes()
        kinds = {image[block["Offset"] + 4] for block in dump["Blocks"]}
        self.assertEqual(kinds, {0x04}, "every file's payload is primed")

        installed = self.install(program)
        self.assertEqual(installed.exit_code, 0, installed.output)
        for name, data in files.items():
            with self.subTest(name=name):
                target = installed.host("C:\\Primed\\" + name)
                if name == "f05.txt":
                    self.assertFalse(target.exists())
                else:
                    self.assertEqual(target.read_bytes(), data)

    def test_disc_install_reads_files_spread_over_volumes(self):
        pkg = self.package()
        pkg.setting("安装文件夹", "默认安装路径", "C:\\Disc")
        pkg.file("big.bin", BIG, "操作系统\\默认安装文件夹", flags=OVERWRITE)
        pkg.file("after.txt", b"on the second disc", "操作系统\\默认安装文件夹", flags=OVERWRITE)
        # A 5 MiB chunk fills most of a 6 MiB volume: the file's second chunk opens volume 2.
        program = pkg.build(method=0, disc=True, volume_size="6M")
        volumes = sorted(p.name for p in program.parent.iterdir() if p.name.startswith("Data_"))
        self.assertEqual(volumes, ["Data_0001.dat", "Data_0002.dat"])
        # The disc lies in the prefix, as a CD would be mounted; the installer hands over to a
        # copy in the temporary folder, which reads the volumes from the disc's folder.
        installed = self.install(program, "-1")
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertEqual(installed.host("C:\\Disc\\big.bin").read_bytes(), BIG)
        self.assertEqual(installed.host("C:\\Disc\\after.txt").read_bytes(), b"on the second disc")

    def test_a_file_that_cannot_be_replaced_is_skipped_and_the_exit_code_says_so(self):
        pkg = self.package()
        pkg.setting("安装文件夹", "默认安装路径", "C:\\Blocked")
        pkg.file("data.bin", b"new data", "操作系统\\默认安装文件夹", flags=OVERWRITE)
        pkg.file("after.txt", b"installed after", "操作系统\\默认安装文件夹", flags=OVERWRITE)

        def prepare(prefix):
            # A folder stands where the file goes: the new copy cannot take its name.
            (prefix / "drive_c" / "Blocked" / "data.bin").mkdir(parents=True)
            (prefix / "drive_c" / "Blocked" / "data.bin" / "kept.txt").write_bytes(b"kept")

        installed = self.install(pkg.build(), "/S", "/LOG=C:\\run.log", prepare=prepare)
        self.assertEqual(installed.exit_code, FILES_SKIPPED, installed.output)
        self.assertEqual(installed.host("C:\\Blocked\\data.bin\\kept.txt").read_bytes(), b"kept")
        self.assertEqual(installed.host("C:\\Blocked\\after.txt").read_bytes(), b"installed after")
        self.assertEqual(sorted(p.name for p in installed.host("C:\\Blocked").glob("kv_*.tmp")), [])
        log = installed.host("C:\\run.log").read_text(encoding="utf-8")
        self.assertIn("未能替换（保留原文件）：C:\\Blocked\\data.bin", log)
        self.assertIn("退出代码：6", log)


if __name__ == "__main__":
    unittest.main()
