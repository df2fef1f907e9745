"""The builder kit made by scripts/kit, unpacked into a fresh folder outside the repository:
pkgtool finds its stub and modules with no path options, the steps the README shows work as they
stand, and an installer built there installs under Wine."""
import pathlib
import shutil
import subprocess
import tarfile
import tempfile

import harness

DEMO = harness.ROOT / "tests" / "fixtures" / "demo"
TARGET_FILES = ["liblzma-5.dll", "player.dll", "setup.exe", "uninstall.exe", "unmxzip.dll"]


class Kit(harness.E2ETestCase):
    def run_in(self, folder, *command):
        result = subprocess.run([str(c) for c in command], cwd=folder, capture_output=True)
        self.assertEqual(result.returncode, 0, (result.stdout + result.stderr).decode(errors="replace"))
        return result.stdout.decode(errors="replace")

    def test_unpacked_kit_builds_installers_without_path_options(self):
        # scripts/test has built the three presets; the kit is laid out from them.
        made = self.work / "made"
        self.run_in(harness.ROOT, harness.ROOT / "scripts" / "kit", "--no-build", "--output", made)
        fresh = pathlib.Path(tempfile.mkdtemp(prefix="kit-user-"))
        self.addCleanup(shutil.rmtree, fresh, True)
        with tarfile.open(made / "setup-kit.tar.gz") as archive:
            archive.extractall(fresh)
        contents = sorted(str(p.relative_to(fresh)) for p in fresh.rglob("*") if p.is_file())
        self.assertEqual(contents, ["bin/pkgtool", "bin/pkgtool.exe"] +
                         [f"{t}/{n}" for t in ("win32", "win64") for n in TARGET_FILES])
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
        self.run_in(fresh, "bin/pkgtool", "build", "demo/demo.json", "-o", "out/demo-setup.exe", "--target", harness.TARGET)
        installed = self.install(fresh / "out" / "demo-setup.exe")
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertEqual(installed.host(harness.PROGRAM_FILES + "\\示例记事本\\notepad.exe").read_bytes(),
                         (DEMO / "files" / "notepad.exe").read_bytes())


if __name__ == "__main__":
    import unittest
    unittest.main()
