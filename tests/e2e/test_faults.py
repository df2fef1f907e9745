"""Faults an install meets on real machines: a disk that fills up part way."""
import os
import random
import subprocess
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


if __name__ == "__main__":
    unittest.main()
