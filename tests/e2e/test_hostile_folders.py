"""Installs and uninstalls on machines where others prepared the folders: names of temporary
files taken in advance by files and links, and a DLL planted beside the uninstaller."""
import os
import pathlib
import shutil
import subprocess
import unittest

import harness
import test_silent_install
import test_uninstall
from test_silent_install import APP

PLANTED_DLL = os.environ.get("E2E_PLANTED_DLL", str(harness.ROOT / "build/win64/tests/e2e/planted_dll.dll"))


class HostileFolders(harness.E2ETestCase):
    def test_temporary_names_taken_by_files_and_links_are_passed_over(self):
        pkg = self.package()
        test_silent_install.sample_package(pkg)
        planted = {}

        def prepare(prefix: pathlib.Path):
            # Every name the installer once drew its temporary files from, in the install folder
            # before the install: user files, links to a file elsewhere and links to nothing (whose
            # target a write through the link would create).
            app = prefix / "drive_c" / APP[3:].replace("\\", "/")
            app.mkdir(parents=True)
            victim = prefix / "drive_c" / "victim.txt"
            victim.write_bytes(b"not the installer's")
            planted["victim"] = victim
            for n in range(1000, 9999):
                entry = app / f"kv_{n}.tmp"
                if n % 3 == 0:
                    entry.symlink_to(victim)
                elif n % 3 == 1:
                    entry.symlink_to(prefix / "drive_c" / f"absent-{n}")
                else:
                    entry.write_bytes(b"user file %d" % n)
            # The names the uninstaller and its log were once written under first.
            (app / "卸载 示例软件.exe.new").symlink_to(victim)
            (app / "卸载 示例软件.log.new").symlink_to(victim)
            planted["app"] = app

        installed = self.install(pkg.build(), prepare=prepare)
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertEqual(installed.host(APP + "\\app.exe").read_bytes(), b"MZ application")
        self.assertEqual(installed.host(APP + "\\数据\\大文件\\big.bin").read_bytes(), test_silent_install.BIG)
        self.assertTrue(installed.host(test_uninstall.UNINSTALLER).is_file())
        self.assertTrue(installed.host(test_uninstall.LOG).is_file())

        self.assertEqual(planted["victim"].read_bytes(), b"not the installer's")
        self.assertEqual([p.name for p in (installed.prefix / "drive_c").iterdir() if p.name.startswith("absent-")], [])
        app = planted["app"]
        for n in range(1000, 9999):
            entry = app / f"kv_{n}.tmp"
            if n % 3 == 2:
                self.assertEqual(entry.read_bytes(), b"user file %d" % n)
            else:
                self.assertTrue(entry.is_symlink(), entry)
        # Nothing of the installer's own temporary files stays.
        kv = [p.name for p in app.iterdir() if p.name.startswith("kv_")]
        self.assertEqual(len(kv), 8999, sorted(set(kv) - {f"kv_{n}.tmp" for n in range(1000, 9999)}))

    def test_a_dll_planted_beside_the_uninstaller_is_not_loaded(self):
        self.assertTrue(pathlib.Path(PLANTED_DLL).is_file(), PLANTED_DLL)
        pkg = self.package()
        test_uninstall.sample_package_with_its_keys(pkg)
        installed = self.install(pkg.build())
        self.assertEqual(installed.exit_code, 0, installed.output)
        app = installed.host(APP)
        # Names of DLLs that are not among those Windows always takes from its system folder; the
        # first is what shell32 forwards the command-line splitter to.
        names = ["shcore.dll", "version.dll", "uxtheme.dll", "comctl32.dll", "dwmapi.dll", "cryptbase.dll",
                 "propsys.dll", "profapi.dll", "userenv.dll", "sspicli.dll", "winmm.dll", "msimg32.dll",
                 "shlwapi.dll", "combase.dll", "win32u.dll"]
        for name in names:
            shutil.copyfile(PLANTED_DLL, app / name)

        result = installed.wine(test_uninstall.UNINSTALLER, "/S")
        # The finishing copy outlives the uninstaller for a moment.
        harness.wait_for_prefix(installed.prefix)
        exit_code = result.returncode
        loaded = sorted(p.name for p in app.iterdir() if p.name.endswith(".loaded"))
        self.assertEqual(loaded, [])
        # The planted files are not the installation's: they stay, with the folder; the rest goes.
        self.assertEqual(exit_code, test_uninstall.ITEMS_LEFT)
        self.assertFalse(installed.host(APP + "\\app.exe").exists())
        self.assertFalse(installed.host(test_uninstall.UNINSTALLER).exists())
        self.assertEqual(sorted(p.name for p in app.iterdir()), sorted(names))


    def test_a_dll_planted_beside_setup_is_not_loaded(self):
        # setup runs from download folders. Among these names, shcore.dll was loaded from there
        # while shell32 was imported (Wine binds what shell32 forwards to from the program's folder).
        pkg = self.package()
        test_silent_install.sample_package(pkg)
        program = pkg.build()
        names = ["shcore.dll", "version.dll", "uxtheme.dll", "comctl32.dll", "dwmapi.dll", "cryptbase.dll",
                 "propsys.dll", "userenv.dll", "winmm.dll", "msimg32.dll", "shlwapi.dll", "combase.dll",
                 "windowscodecs.dll", "msftedit.dll", "riched20.dll"]
        for name in names:
            shutil.copyfile(PLANTED_DLL, program.parent / name)
        installed = self.install(program)
        self.assertEqual(installed.exit_code, 0, installed.output)
        media = installed.host("C:\\media")
        self.assertEqual(sorted(p.name for p in media.iterdir() if p.name.endswith(".loaded")), [])
        self.assertTrue(installed.host(APP).is_dir())

    def test_setup_started_from_a_folder_gbk_cannot_hold_installs(self):
        # "ç" has no GBK form: the program's path is taken in its short (8.3) form.
        pkg = self.package()
        test_silent_install.sample_package(pkg)
        program = pkg.build()
        prefix = harness.fresh_prefix()
        self.installs.append(harness.Installed(prefix, 0, ""))
        shutil.copytree(program.parent, prefix / "drive_c" / "François")
        result = subprocess.run([str(harness.WINE_RUN), "--prefix", str(prefix), "--timeout", "300",
                                 "C:\\François\\" + program.name, "-1"], capture_output=True)
        harness.wait_for_prefix(prefix)
        installed = harness.Installed(prefix, result.returncode, (result.stdout + result.stderr).decode(errors="replace"))
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertEqual(installed.host(APP + "\\app.exe").read_bytes(), b"MZ application")
        self.assertTrue(installed.host(test_uninstall.UNINSTALLER).is_file())

if __name__ == "__main__":
    unittest.main()
