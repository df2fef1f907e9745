"""The builder kit made by scripts/kit, unpacked into a fresh folder outside the repository:
pkgtool finds its stub and modules with no path options, the steps the READMEs show work as they
stand (the repository's and the kit's own, whose example manifest builds without a warning and
installs everything it describes), and an installer built there installs under Wine."""
import json
import os
import pathlib
import shutil
import subprocess
import tarfile
import tempfile

import jsonschema

import harness

DEMO = harness.ROOT / "tests" / "fixtures" / "demo"
TARGET_FILES = ["liblzma-5.dll", "player.dll", "setup.exe", "uninstall.exe", "unmxzip.dll"]
KIT_DOCS = ["LANGUAGES.md", "MANIFEST.md", "README.md", "languages/English.ini", "manifest.schema.json"]
MARKER = os.environ.get("E2E_MARKER", str(harness.ROOT / "build/win64/tests/e2e/e2e_marker.exe"))
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def readme_manifest() -> str:
    """The whole manifest the kit's README shows."""
    text = (harness.ROOT / "kit" / "README.md").read_text(encoding="utf-8")
    return text.split("The whole manifest then reads:", 1)[1].split("```json\n", 1)[1].split("\n```", 1)[0] + "\n"


class Kit(harness.E2ETestCase):
    def run_in(self, folder, *command):
        result = subprocess.run([str(c) for c in command], cwd=folder, capture_output=True)
        self.assertEqual(result.returncode, 0, (result.stdout + result.stderr).decode(errors="replace"))
        return result.stdout.decode(errors="replace")

    def unpacked_kit(self, into: pathlib.Path) -> pathlib.Path:
        # scripts/test has built the three presets; the kit is laid out from them.
        made = self.work / "made"
        if not (made / "setup-kit.tar.gz").exists():
            self.run_in(harness.ROOT, harness.ROOT / "scripts" / "kit", "--no-build", "--output", made)
        with tarfile.open(made / "setup-kit.tar.gz") as archive:
            archive.extractall(into)
        return into

    def test_unpacked_kit_builds_installers_without_path_options(self):
        fresh = pathlib.Path(tempfile.mkdtemp(prefix="kit-user-"))
        self.addCleanup(shutil.rmtree, fresh, True)
        self.unpacked_kit(fresh)
        contents = sorted(str(p.relative_to(fresh)) for p in fresh.rglob("*") if p.is_file())
        self.assertEqual(contents, sorted(KIT_DOCS + ["bin/pkgtool", "bin/pkgtool.exe"] +
                                          [f"{t}/{n}" for t in ("win32", "win64") for n in TARGET_FILES]))
        # The language pack is GBK, as the installer reads it.
        self.assertIn("中文简体=中文简体".encode("gbk"), (fresh / "languages" / "English.ini").read_bytes())
        for target, machine in (("win32", b"\x4c\x01"), ("win64", b"\x64\x86")):
            stub = (fresh / target / "setup.exe").read_bytes()
            pe = int.from_bytes(stub[0x3C:0x40], "little")
            self.assertEqual(stub[pe + 4:pe + 6], machine, target)

        # The README's steps: an application folder, a starter manifest, an installer (win32).
        shutil.copytree(DEMO / "files", fresh / "some" / "app")
        self.run_in(fresh, "bin/pkgtool", "new", "some/app", "-o", "app.json")
        self.run_in(fresh, "bin/pkgtool", "build", "app.json", "-o", "app-setup.exe")
        built = (fresh / "app-setup.exe").read_bytes()
        stub = (fresh / "win32" / "setup.exe").read_bytes()
        # The stub comes first, unchanged but for the header's checksum, which covers the whole file.
        checksum = int.from_bytes(stub[0x3C:0x40], "little") + 24 + 64
        self.assertEqual(built[:checksum] + built[checksum + 4:len(stub)], stub[:checksum] + stub[checksum + 4:])
        self.assertIn("all sound", self.run_in(fresh, "bin/pkgtool", "verify", "app-setup.exe"))

        # The demo package for the build under test, and installed there.
        shutil.copytree(DEMO, fresh / "demo")
        self.run_in(fresh, "bin/pkgtool", "build", "demo/demo.json", "-o", "out/demo-setup.exe", "--target", harness.TARGET,
                    "--make-dirs")
        installed = self.install(fresh / "out" / "demo-setup.exe")
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertEqual(installed.host(harness.PROGRAM_FILES + "\\示例记事本\\notepad.exe").read_bytes(),
                         (DEMO / "files" / "notepad.exe").read_bytes())

    def test_the_kit_readmes_example_builds_without_a_warning_and_installs_what_it_describes(self):
        work = pathlib.Path(tempfile.mkdtemp(prefix="kit-readme-"))
        self.addCleanup(shutil.rmtree, work, True)
        self.unpacked_kit(work / "setup-kit")
        app = work / "my-app"
        (app / "app" / "docs").mkdir(parents=True)
        (app / "redist").mkdir()
        (app / "app" / "示例程序.exe").write_bytes((DEMO / "files" / "notepad.exe").read_bytes())
        (app / "app" / "docs" / "使用说明.txt").write_bytes("使用说明".encode("gbk"))
        (app / "licence.txt").write_bytes(b"\xef\xbb\xbf" + "软件许可协议".encode())
        (app / "readme.txt").write_bytes("示例程序 1.0".encode("gbk"))
        shutil.copy(MARKER, app / "redist" / "vc_redist.x86.exe")
        pkgtool = "../setup-kit/bin/pkgtool"

        # Step 1: the starter names the kit's schema and leaves four values to fill in, which the
        # build reports.
        self.run_in(app, pkgtool, "new", "app", "-o", "app.json", "--name", "示例程序", "--wizard")
        starter = json.loads((app / "app.json").read_text(encoding="utf-8"))
        self.assertEqual(starter["$schema"], "../setup-kit/manifest.schema.json")
        result = subprocess.run([pkgtool, "build", "app.json", "-o", "out/app-setup.exe"], cwd=app, capture_output=True)
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stderr.decode().count("a value left by pkgtool new to fill in"), 4, result.stderr.decode())

        # Steps 2 and 3: the README's manifest, checked by the kit's schema and built strictly.
        text = readme_manifest()
        (app / "app.json").write_text(text, encoding="utf-8")
        manifest = json.loads(text)
        schema = json.loads((work / "setup-kit" / "manifest.schema.json").read_text(encoding="utf-8"))
        jsonschema.Draft7Validator(schema).validate(manifest)
        result = subprocess.run([pkgtool, "build", "app.json", "-o", "out/app-setup.exe", "--make-dirs", "--strict",
                                 "--target", harness.TARGET, "--quiet"], cwd=app, capture_output=True)
        self.assertEqual((result.returncode, result.stderr.decode()), (0, ""))

        # Step 4: it installs what it describes.
        installed = self.install(app / "out" / "app-setup.exe", "/S", "/LOG=C:\\setup.log")
        self.assertEqual(installed.exit_code, 0, installed.output)
        folder = harness.PROGRAM_FILES + "\\示例程序"
        self.assertEqual(installed.host(folder + "\\示例程序.exe").read_bytes(), (DEMO / "files" / "notepad.exe").read_bytes())
        self.assertTrue(installed.host(folder + "\\docs\\使用说明.txt").is_file())
        self.assertTrue(installed.host("%USERPROFILE%\\Desktop\\示例程序.lnk").is_file())
        values = installed.registry("HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例程序")
        self.assertEqual(values["InstallDir"][1], folder)
        entry = installed.registry(UNINSTALL_LIST + manifest["UninstallKey"])
        self.assertEqual(entry["UninstallString"][1], '"' + folder + '\\卸载 示例程序.exe"')
        # The component ran from its own folder, named after its FileName's, and ended well.
        log = installed.host("C:\\setup.log").read_text(encoding="utf-8")
        self.assertRegex(log, r"已结束：[^\n]*\\vcrt\\vc_redist\.x86\.exe，退出代码 0")


if __name__ == "__main__":
    import unittest
    unittest.main()
