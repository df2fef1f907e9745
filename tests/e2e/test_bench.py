"""scripts/bench removes only what it made: a --work folder's other files stay, also when the run
fails early."""
import os
import pathlib
import shutil
import subprocess
import tempfile
import time
import unittest

import harness

BENCH = harness.ROOT / "scripts" / "bench"


@unittest.skipIf(harness.IS_32BIT, "the bench script's own behaviour does not depend on the build under test:"
                 " it is tested once, with the 64-bit build's end-to-end tests")
class Bench(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="bench test "))
        self.addCleanup(shutil.rmtree, self.root, True)
        # Stand-ins for the builds: a pkgtool that fails at once, and for each Windows build (the
        # 32-bit rows run where the machine runs 32-bit programs) a copy program newer than its
        # source, so that the script compiles nothing.
        native = self.root / "native"
        pkgtool = native / "tools" / "pkgtool" / "pkgtool"
        pkgtool.parent.mkdir(parents=True)
        pkgtool.write_text("#!/bin/sh\necho 'pkgtool: stand-in fails' >&2\nexit 3\n")
        pkgtool.chmod(0o755)
        self.builds = ["--no-bootstrap", "--no-build", "--build-native", str(native)]
        later = time.time() + 3600
        for build in ("win64", "win32"):
            copy_tree = self.root / build / "bench" / "copy-tree.exe"
            copy_tree.parent.mkdir(parents=True)
            copy_tree.write_bytes(b"MZ")
            os.utime(copy_tree, (later, later))
            self.builds += [f"--build-{build}", str(self.root / build), f"--setup-{build}", str(copy_tree)]

    def test_failed_run_leaves_the_work_folders_own_files(self):
        work = self.root / "my work"
        (work / "payload").mkdir(parents=True)
        (work / "payload" / "data.txt").write_text("a payload of the user's own")
        (work / "notes.txt").write_text("mine")
        result = subprocess.run([str(BENCH), *self.builds, "--work", str(work), "--only", "setup.exe method 1",
                                 "--rounds", "1"], capture_output=True, timeout=300)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("pkgtool method 1 failed", result.stderr.decode(errors="replace"))
        self.assertEqual((work / "notes.txt").read_text(), "mine")
        self.assertEqual((work / "payload" / "data.txt").read_text(), "a payload of the user's own")
        # What the run made itself is gone.
        self.assertEqual(sorted(p.name for p in work.iterdir()), ["notes.txt", "payload"])

    def test_kept_run_stays_for_reuse(self):
        work = self.root / "kept"
        (work / "payload").mkdir(parents=True)
        (work / "payload" / "data.txt").write_text("x")
        subprocess.run([str(BENCH), *self.builds, "--work", str(work), "--only", "setup.exe method 1", "--rounds", "1",
                        "--keep"], capture_output=True, timeout=300)
        self.assertTrue((work / "build" / "bench-win64.json").exists())
        # A later run that fails leaves the kept run's files, which it did not make.
        subprocess.run([str(BENCH), *self.builds, "--work", str(work), "--only", "setup.exe method 1", "--rounds", "1",
                        "--reuse"], capture_output=True, timeout=300)
        self.assertTrue((work / "build" / "bench-win64.json").exists())
        self.assertTrue((work / "payload" / "data.txt").exists())
