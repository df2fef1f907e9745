"""pkgtool.exe, the Windows build of the package builder, under Wine: it builds the demo package
from a kit layout in a folder with blanks and Chinese characters (stored, byte for byte as the
Linux pkgtool does), and dumps, verifies and extracts it; `new` works on a folder with Chinese names."""
import json
import os
import pathlib
import shutil
import subprocess

import harness

PKGTOOL_EXE = os.environ.get("E2E_PKGTOOL_EXE", str(harness.ROOT / "build/win64/tools/pkgtool/pkgtool.exe"))
DEMO = harness.ROOT / "tests" / "fixtures" / "demo"
KIT = "C:\\工具 箱"
WORK = "C:\\工作 目录"


class PkgtoolOnWindows(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.prefix = harness.fresh_prefix()
        self.addCleanup(shutil.rmtree, self.prefix, True)
        # A kit on drive C:: bin\pkgtool.exe and the stub and modules of the build under test.
        modules = pathlib.Path(harness.MODULES)
        parts = {"setup.exe": pathlib.Path(harness.SETUP),
                 "unmxzip.dll": modules / "decompressor" / "unmxzip.dll",
                 "liblzma-5.dll": modules / "decompressor" / "liblzma-5.dll",
                 "player.dll": modules / "player" / "player.dll",
                 "uninstall.exe": modules.parent / "uninstaller" / "uninstall.exe"}
        (self.host(KIT) / harness.TARGET).mkdir(parents=True)
        (self.host(KIT) / "bin").mkdir()
        shutil.copy(PKGTOOL_EXE, self.host(KIT) / "bin" / "pkgtool.exe")
        for name, source in parts.items():
            shutil.copy(source, self.host(KIT) / harness.TARGET / name)
        self.parts = parts
        shutil.copytree(DEMO, self.host(WORK) / "demo")

    def host(self, windows_path: str) -> pathlib.Path:
        return self.prefix / "drive_c" / windows_path[3:].replace("\\", "/")

    def pkgtool(self, *args, status=0):
        result = subprocess.run([str(harness.WINE_RUN), "--prefix", str(self.prefix), "--no-wait", "--timeout", "300",
                                 KIT + "\\bin\\pkgtool.exe", *args], capture_output=True)
        self.assertEqual(result.returncode, status, result.stderr.decode(errors="replace"))
        return result.stdout.decode("utf-8")

    def test_builds_dumps_verifies_and_extracts_the_demo_package(self):
        (self.host(WORK) / "输出 目录").mkdir()
        installer = WORK + "\\输出 目录\\演示 安装.exe"
        self.assertIn("wrote", self.pkgtool("build", WORK + "\\demo\\demo.json", "-o", installer, "--target", harness.TARGET))
        result = subprocess.run([harness.PKGTOOL, "verify", str(self.host(installer))], capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))

        # With every method it is the same package as the Linux pkgtool writes from the same
        # manifest and parts: builds are reproducible across the two hosts.
        for method in ("0", "1", "2"):
            windows = WORK + f"\\输出 目录\\method {method}.exe"
            self.pkgtool("build", WORK + "\\demo\\demo.json", "-o", windows, "--target", harness.TARGET, "--method", method)
            linux = self.work / f"linux-setup-{method}.exe"
            result = subprocess.run([harness.PKGTOOL, "build", str(DEMO / "demo.json"), "-o", str(linux), "--method", method,
                                     "--stub", str(self.parts["setup.exe"]), "--modules-dir", harness.MODULES],
                                    capture_output=True)
            self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
            self.assertEqual(self.host(windows).read_bytes(), linux.read_bytes(), f"method {method}")

        self.assertIn("all sound", self.pkgtool("verify", installer))
        dump = json.loads(self.pkgtool("dump", installer))
        self.assertEqual(dump["Files"][1]["FileName"], "D:\\工程\\记事本\\说明.txt")
        self.pkgtool("extract", installer, WORK + "\\解 压")
        self.assertEqual((self.host(WORK) / "解 压" / "2_说明.txt").read_bytes(),
                         (DEMO / "files" / "docs" / "说明.txt").read_bytes())

        # A damaged package is refused with the exit code for one.
        damaged = bytearray(self.host(installer).read_bytes())
        damaged[-96:-92] = b"\0\0\0\0"
        (self.host(WORK) / "坏.exe").write_bytes(bytes(damaged))
        self.pkgtool("verify", WORK + "\\坏.exe", status=1)

    def test_new_writes_a_manifest_that_builds(self):
        shutil.copytree(DEMO / "files", self.host(WORK) / "记事本 程序")
        out = self.pkgtool("new", WORK + "\\记事本 程序", "-o", WORK + "\\应用.json", "--name", "记事本")
        self.assertIn("shortcuts to notepad.exe", out)
        manifest = json.loads(self.host(WORK + "\\应用.json").read_text(encoding="utf-8"))
        self.assertEqual(manifest["Files"][0]["Folder"], "记事本 程序")
        self.pkgtool("build", WORK + "\\应用.json", "-o", WORK + "\\记事本 安装.exe", "--target", harness.TARGET)
        dump = json.loads(self.pkgtool("dump", WORK + "\\记事本 安装.exe"))
        names = sorted(f["FileName"] for f in dump["Files"] if f["FileType"] == 0)
        self.assertEqual(names, ["记事本 程序\\data\\config.ini", "记事本 程序\\data\\words.txt",
                                 "记事本 程序\\docs\\说明.txt", "记事本 程序\\notepad.exe"])


if __name__ == "__main__":
    import unittest
    unittest.main()
