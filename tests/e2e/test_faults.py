"""Faults an install meets on real machines: a disk that fills up part way, an installer killed
at any moment."""
import os
import pathlib
import random
import shutil
import signal
import subprocess
import time
import unittest

import harness

FAILED = 1
OVERWRITE = 0x0004
DISK_SIZE = 4 * 1024 * 1024


def can_mount() -> bool:
    return os.geteuid() == 0 and subprocess.run(["which", "mount"], capture_output=True).returncode == 0


class Faults(harness.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.mounted = []

    def tearDown(self):
        for point in self.mounted:
            subprocess.run(["umount", "-l", str(point)], capture_output=True)
        super().tearDown()

    def mount_small_drive(self, prefix, letter: str):
        """A tmpfs of DISK_SIZE bytes as drive `letter`: of the prefix."""
        point = prefix / f"drive_{letter}"
        point.mkdir()
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={DISK_SIZE}", "tmpfs", str(point)],
                                capture_output=True)
        if result.returncode != 0:
            self.skipTest("a tmpfs cannot be mounted here: " + result.stderr.decode(errors="replace").strip())
        self.mounted.append(point)
        (prefix / "dosdevices" / f"{letter}:").symlink_to(f"../drive_{letter}")

    @unittest.skipUnless(can_mount(), "mounting a small disk needs root")
    def test_a_full_disk_stops_at_the_failed_write_and_keeps_the_old_file(self):
        # Random bytes do not shrink: the second file cannot fit on the drive.
        too_big = random.Random(7).randbytes(DISK_SIZE + 1024 * 1024)
        pkg = self.package()
        pkg.setting("", "产品名称", "磁盘测试")
        pkg.setting("安装文件夹", "默认安装路径", "Q:\\App")
        pkg.file("first.txt", b"fits", "操作系统\\默认安装文件夹", flags=OVERWRITE)
        pkg.file("big.bin", too_big, "操作系统\\默认安装文件夹", flags=OVERWRITE)
        pkg.file("later.txt", b"never reached", "操作系统\\默认安装文件夹", flags=OVERWRITE)

        temp_before = {}

        def prepare(prefix):
            self.mount_small_drive(prefix, "q")
            (prefix / "drive_q" / "App").mkdir()
            (prefix / "drive_q" / "App" / "big.bin").write_bytes(b"the older version")
            temp = harness.Installed(prefix, None, "").host("%USERPROFILE%\\Temp")
            temp_before["names"] = sorted(p.name for p in temp.iterdir()) if temp.is_dir() else []

        installed = self.install(pkg.build(method=0), "/S", prepare=prepare)
        self.assertEqual(installed.exit_code, FAILED, installed.output)
        self.assertIn("无法安装文件“Q:\\App\\big.bin”", installed.output)
        app = installed.host("Q:\\App")
        self.assertEqual((app / "big.bin").read_bytes(), b"the older version")
        self.assertEqual((app / "first.txt").read_bytes(), b"fits")
        self.assertEqual(sorted(p.name for p in app.iterdir()), ["big.bin", "first.txt"])
        temp = installed.host("%USERPROFILE%\\Temp")
        self.assertEqual(sorted(p.name for p in temp.iterdir()) if temp.is_dir() else [], temp_before["names"])

    def test_a_killed_install_leaves_every_file_old_or_new_and_a_new_run_completes(self):
        # Sizes around the 64 KiB read and the chunk boundaries, over older versions of each.
        rng = random.Random(11)
        sizes = {"empty.txt": 0, "small.txt": 100, "read.bin": 64 * 1024 + 1, "chunk.bin": 5 * 1024 * 1024 + 17,
                 "large.bin": 11 * 1024 * 1024 + 3}
        new = {name: rng.randbytes(size) for name, size in sizes.items()}
        old = {name: b"older " + name.encode() for name in sizes}
        for method in (1, 2):
            with self.subTest(method=method):
                pkg = self.package(f"m{method}")
                pkg.setting("", "产品名称", "中断测试")
                pkg.setting("安装文件夹", "默认安装路径", "C:\\App")
                for name, data in new.items():
                    pkg.file(name, data, "操作系统\\默认安装文件夹", flags=OVERWRITE)
                program = pkg.build(method=method)
                whole = self.timed_run(program, old)
                # Six moments spread over the run, from its start to its very end (each method;
                # every moment costs a prefix and two runs).
                for step in range(6):
                    self.kill_and_check(program, old, new, whole * step / 5)

    def fresh_media_prefix(self, program, old):
        prefix = harness.fresh_prefix()
        self.installs.append(harness.Installed(prefix, None, ""))
        shutil.copytree(program.parent, prefix / "drive_c" / "media")
        app = prefix / "drive_c" / "App"
        app.mkdir()
        for name, data in old.items():
            (app / name).write_bytes(data)
        return prefix, app

    def start(self, prefix, program):
        return subprocess.Popen([str(harness.WINE_RUN), "--prefix", str(prefix), "--timeout", "300",
                                 "C:\\media\\" + program.name, "/S"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def timed_run(self, program, old) -> float:
        prefix, _ = self.fresh_media_prefix(program, old)
        began = time.monotonic()
        runner = self.start(prefix, program)
        self.assertEqual(runner.wait(), 0)
        return time.monotonic() - began

    def kill_and_check(self, program, old, new, after: float):
        prefix, app = self.fresh_media_prefix(program, old)
        runner = self.start(prefix, program)
        time.sleep(after)
        # kill -9 of the installer's own Wine process, as Task Manager or a power cut would end it.
        found = subprocess.run(["pgrep", "-f", "C:.media." + program.name], capture_output=True, text=True)
        for pid in found.stdout.split():
            environ = pathlib.Path(f"/proc/{pid}/environ")
            try:
                if f"WINEPREFIX={prefix}".encode() in environ.read_bytes():
                    os.kill(int(pid), signal.SIGKILL)
            except (FileNotFoundError, ProcessLookupError, PermissionError):
                pass
        runner.wait()
        for name in new:
            data = (app / name).read_bytes()
            self.assertIn(data, (old[name], new[name]), f"{name} after a kill at {after:.1f} s")
        left = {p.name for p in app.iterdir()} - set(new)
        self.assertTrue(all(n.startswith("kv_") and n.endswith(".tmp") for n in left), left)

        # A new run over the killed one completes and leaves no temporary file of its own.
        rerun = subprocess.run([str(harness.WINE_RUN), "--prefix", str(prefix), "--timeout", "300",
                                "C:\\media\\" + program.name, "/S"], capture_output=True)
        self.assertEqual(rerun.returncode, 0, rerun.stdout + rerun.stderr)
        for name in new:
            self.assertEqual((app / name).read_bytes(), new[name], name)
        self.assertEqual({p.name for p in app.iterdir()} - set(new) - left, set())
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
