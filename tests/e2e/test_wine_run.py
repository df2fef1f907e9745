"""scripts/wine-run keeps its time limit for the whole run, also when the program leaves something
running, and refuses a program that Windows could only reach by a path it cannot use."""
import os
import pathlib
import pwd
import shutil
import subprocess
import tempfile
import time
import unittest

import harness

MARKER = os.environ.get("E2E_MARKER", str(harness.ROOT / "build/win64/tests/e2e/e2e_marker.exe"))


class WineRun(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.prefix = harness.fresh_prefix()
        self.addCleanup(shutil.rmtree, self.prefix, True)

    def wine_run(self, *args, timeout):
        started = time.monotonic()
        result = subprocess.run([str(harness.WINE_RUN), "--prefix", str(self.prefix), "--timeout", str(timeout), *args],
                                capture_output=True, timeout=timeout + 120)
        return result, time.monotonic() - started

    def assert_nothing_runs_in_the_prefix(self):
        # With nothing left, the wait for the prefix's server returns at once.
        self.assertTrue(harness.wait_for_prefix(self.prefix, timeout=10), "something still ran in the prefix")

    def test_a_program_left_running_is_ended_within_the_time_limit(self):
        # cmd ends at once; the notepad it started would wait for a user for ever.
        result, took = self.wine_run("cmd", "/c", "start", "notepad.exe", timeout=20)
        stderr = result.stderr.decode(errors="replace")
        self.assertEqual(result.returncode, 0, stderr)
        self.assertLess(took, 20 + 15, stderr)
        self.assertIn("was still there after 20s; ended it", stderr)
        self.assert_nothing_runs_in_the_prefix()

    def test_a_program_that_runs_out_of_time_is_ended_with_what_it_started(self):
        result, took = self.wine_run("cmd", "/c", "start /wait notepad.exe", timeout=10)
        stderr = result.stderr.decode(errors="replace")
        self.assertEqual(result.returncode, 124, stderr)
        self.assertLess(took, 10 + 25, stderr)
        self.assertIn("timed out after 10s", stderr)
        self.assert_nothing_runs_in_the_prefix()

    def test_a_host_program_outside_the_drives_is_refused_and_one_on_drive_c_runs(self):
        outside = pathlib.Path(tempfile.mkdtemp(prefix="wine-run-outside "))
        self.addCleanup(shutil.rmtree, outside, True)
        shutil.copy(MARKER, outside / "marker.exe")
        result, took = self.wine_run(str(outside / "marker.exe"), timeout=120)
        stderr = result.stderr.decode(errors="replace")
        self.assertEqual(result.returncode, 2, stderr)
        self.assertIn("lies outside the drives of the prefix", stderr)
        self.assertLess(took, 30)
        self.assertFalse((outside / "marker.exe.ran").exists())

        # The same program copied onto drive C: and named by its host path runs.
        inside = self.prefix / "drive_c" / "tools"
        inside.mkdir()
        shutil.copy(MARKER, inside / "marker.exe")
        result, _ = self.wine_run(str(inside / "marker.exe"), timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertTrue((inside / "marker.exe.ran").exists())

    @unittest.skipIf(harness.unprivileged_user_missing(), harness.unprivileged_user_missing())
    def test_run_as_another_user_the_prefix_is_theirs_except_what_is_kept(self):
        user = harness.UNPRIVILEGED_USER
        drive = self.prefix / "drive_c"
        kept = drive / "Kept"
        kept.mkdir()
        (kept / "root.txt").write_bytes(b"root's")
        (kept / "root.txt").chmod(0o644)
        kept.chmod(0o555)
        result, _ = self.wine_run("--as", user, "--keep-owner", str(kept), "cmd", "/c",
                                  "echo x> C:\\Kept\\new.txt & echo y> C:\\mine.txt", timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        uid = pwd.getpwnam(user).pw_uid
        self.assertEqual((drive / "mine.txt").stat().st_uid, uid)
        self.assertEqual(self.prefix.stat().st_uid, uid)
        self.assertFalse((kept / "new.txt").exists())
        self.assertEqual([(p.stat().st_uid, p.stat().st_mode & 0o7777) for p in (kept, kept / "root.txt")],
                         [(0, 0o555), (0, 0o644)])
        self.assertTrue(harness.wait_for_prefix(self.prefix, timeout=10, user=user))

        # A path outside the prefix is no part of the hand-over to keep.
        result, _ = self.wine_run("--as", user, "--keep-owner", str(self.work), "cmd", "/c", "rem", timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertIn("lies outside the prefix", result.stderr.decode(errors="replace"))
