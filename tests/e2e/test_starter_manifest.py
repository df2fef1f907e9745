"""`pkgtool new` on an application folder, built as it is and installed silently: exactly that tree
lands in Program Files, with the shortcuts and the uninstall entry; two builds are byte-identical."""
import json
import os
import pathlib
import subprocess

import harness
import uninstall_log

NAME = "测试 应用"
APP = harness.PROGRAM_FILES + "\\" + NAME
PROGRAMS = "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\" + NAME
DESKTOP = "%USERPROFILE%\\Desktop"
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
READONLY = 0x0100

# The application folder: relative path -> bytes, or None for an empty folder.
TREE = {
    "应用.exe": b"MZ main program",
    "说明 文档.txt": "使用说明".encode("gbk"),
    "bin/core.dll": b"MZ core",
    "bin/plugins/深 层/插件.dll": b"MZ plug-in",
    "data/只读.ini": b"[settings]\r\nmode=1\r\n",
    "docs/read me.txt": b"read me",
    "空 文件夹": None,
}
READ_ONLY_FILE = "data/只读.ini"


def write_tree(root: pathlib.Path):
    for relative, data in TREE.items():
        path = root / relative
        if data is None:
            path.mkdir(parents=True)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    os.chmod(root / READ_ONLY_FILE, 0o444)


def tree_of(root: pathlib.Path) -> dict:
    return {str(p.relative_to(root)): (None if p.is_dir() else p.read_bytes()) for p in root.rglob("*")}


class StarterManifest(harness.E2ETestCase):
    def pkgtool(self, *args):
        result = subprocess.run([harness.PKGTOOL, *map(str, args)], capture_output=True, cwd=self.work)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result

    def test_new_manifest_builds_and_installs_the_folder_as_it_is(self):
        source = self.work / "some" / "应用 App"
        write_tree(source)
        self.pkgtool("new", "some/应用 App", "-o", "app.json", "--name", NAME)
        manifest = json.loads((self.work / "app.json").read_text(encoding="utf-8"))

        # Built as it is (only the stub and modules of the 64-bit build the tests run), twice.
        installers = []
        for name in ("one", "two"):
            output = self.work / name / "setup.exe"
            output.parent.mkdir()
            self.pkgtool("build", "app.json", "-o", output, "--stub", harness.SETUP, "--modules-dir", harness.MODULES)
            installers.append(output)
        self.assertEqual(installers[0].read_bytes(), installers[1].read_bytes(), "two builds of one tree differ")

        installed = self.install(installers[0])
        self.assertEqual(installed.exit_code, 0, installed.output)
        uninstaller = "卸载 " + NAME
        expected = {k.replace("/", os.sep): v for k, v in TREE.items()}
        landed = tree_of(installed.host(APP))
        self.assertEqual(landed.pop(uninstaller + ".exe")[:2], b"MZ")
        self.assertIn(uninstaller + ".log", landed)
        landed.pop(uninstaller + ".log")
        for relative in TREE:  # the folders that hold the files
            for parent in pathlib.PurePosixPath(relative).parents:
                if str(parent) != ".":
                    expected.setdefault(str(parent).replace("/", os.sep), None)
        self.assertEqual(landed, expected)

        # Start-menu and desktop shortcuts to the program, and the uninstaller's.
        for link in (PROGRAMS + "\\" + NAME + ".lnk", DESKTOP + "\\" + NAME + ".lnk"):
            path = installed.host(link)
            self.assertTrue(path.exists(), link)
            info = subprocess.run(["lnkinfo", str(path)], capture_output=True).stdout.decode(errors="replace")
            self.assertIn("应用.exe", info)
        self.assertTrue(installed.host(PROGRAMS + "\\" + uninstaller + ".lnk").exists())

        entry = installed.registry(UNINSTALL_LIST + manifest["UninstallKey"])
        self.assertEqual(entry["DisplayName"][1], NAME + "1.0")
        self.assertEqual(entry["UninstallString"][1], '"' + APP + "\\" + uninstaller + '.exe"')
        self.assertEqual(entry["Install Dir"][1], APP)

        # The read-only file was packed as such.
        log = uninstall_log.read_log(installed.host(APP + "\\" + uninstaller + ".log").read_bytes())
        flags = {name: flags for name, _, flags in log["files"]}
        self.assertEqual(flags[APP + "\\data\\只读.ini"] & READONLY, READONLY)
        self.assertEqual(flags[APP + "\\docs\\read me.txt"] & READONLY, 0)


if __name__ == "__main__":
    import unittest
    unittest.main()
