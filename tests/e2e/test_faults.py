"""Faults an install meets on real machines: a disk that fills up part way, an installer killed
at any moment. Either way the machine ends up as it was before the run."""
import concurrent.futures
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
KILLED_KEY = "6F1D2C3B-2903-4E5F-8A9B-0C1D2E3F4A5B"
UNINSTALLER_NAME = "卸载 中断测试"
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
DISK_SIZE = 4 * 1024 * 1024
# Where a killed install is cut, as the share of its files' bytes written (every method): at its
# start, through the small files, inside and at the end of chunk.bin (0.4 % to 31.6 %), inside
# large.bin, and once every file is new.
KILL_POINTS = (0.0, 0.001, 0.1, 0.2, 0.3, 0.4, 0.55, 0.7, 0.85, 1.0)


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
    def test_a_full_disk_stops_at_the_failed_write_and_leaves_the_folder_as_it_was(self):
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
        # The file installed before the failed write is taken away again; the old one stays.
        app = installed.host("Q:\\App")
        self.assertEqual((app / "big.bin").read_bytes(), b"the older version")
        self.assertEqual(sorted(p.name for p in app.iterdir()), ["big.bin"])
        temp = installed.host("%USERPROFILE%\\Temp")
        self.assertEqual(sorted(p.name for p in temp.iterdir()) if temp.is_dir() else [], temp_before["names"])

    def test_a_killed_upgrade_is_undone_at_the_next_start_and_the_product_uninstalls_completely(self):
        # Version 1 installed, version 2 over it killed. Sizes around the 64 KiB read and the chunk
        # boundaries.
        rng = random.Random(11)
        sizes = {"empty.txt": 0, "small.txt": 100, "read.bin": 64 * 1024 + 1, "chunk.bin": 5 * 1024 * 1024 + 17,
                 "large.bin": 11 * 1024 * 1024 + 3}
        new = {name: rng.randbytes(size) for name, size in sizes.items()}
        old = {name: b"older " + name.encode() for name in sizes}
        points = []
        for method in (1, 2):
            first = self.version_package(f"v1-m{method}", old).build(method=method)
            second = self.version_package(f"v2-m{method}", new).build(method=method)
            # After the kill, setup is started again at every other point, and the uninstaller of
            # version 1 at the others: each finishes the rollback first.
            points += [(method, first, second, share, index % 2 == 0) for index, share in enumerate(KILL_POINTS)]
        # Every kill point costs a fresh prefix and four runs, so several run at once, bounded by the
        # machine's cores; a point is a share of the copying done, so a busy machine moves none.
        jobs = max(1, (os.cpu_count() or 2) // 2)
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            problems = [problem for problem in pool.map(lambda point: self.kill_and_check(old, new, *point), points)
                        if problem]
        self.assertEqual(problems, [])

    def version_package(self, name, files):
        pkg = self.package(name)
        pkg.manifest["UninstallKey"] = KILLED_KEY
        pkg.setting("", "产品名称", "中断测试")
        pkg.setting("安装文件夹", "默认安装路径", "C:\\App")
        pkg.setting("Compile", "卸载程序", "启用")
        pkg.setting("Compile", "卸载程序名称", "卸载 %产品名称%")
        pkg.setting("Compile", "卸载程序存放位置", "操作系统\\默认安装文件夹")
        for file_name, data in files.items():
            pkg.file(file_name, data, "操作系统\\默认安装文件夹", flags=OVERWRITE)
        return pkg

    def start(self, prefix, program):
        return subprocess.Popen([str(harness.WINE_RUN), "--prefix", str(prefix), "--timeout", "300",
                                 f"C:\\{program.parent.parent.name}\\{program.name}", "/S"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run_in_prefix(self, prefix, *command):
        result = subprocess.run([str(harness.WINE_RUN), "--prefix", str(prefix), "--timeout", "300", *command],
                                capture_output=True)
        harness.wait_for_prefix(prefix)
        return result

    @staticmethod
    def installer_processes(prefix, program) -> list:
        """The installer's own Wine processes in this prefix."""
        found = subprocess.run(["pgrep", "-f", f"C:.{program.parent.parent.name}.{program.name}"], capture_output=True,
                               text=True)
        pids = []
        for pid in found.stdout.split():
            try:
                if f"WINEPREFIX={prefix}\0".encode() in pathlib.Path(f"/proc/{pid}/environ").read_bytes():
                    pids.append(int(pid))
            except (FileNotFoundError, ProcessLookupError, PermissionError):
                pass
        return pids

    @staticmethod
    def copied_share(app, new) -> float:
        """How much of the files' bytes has been written, as seen in the folder: the files that hold
        their new size (no old one has it) and the temporary file being written."""
        total = sum(len(data) for data in new.values())
        sizes = {}
        for entry in os.scandir(app):
            try:
                sizes[entry.name] = entry.stat().st_size
            except FileNotFoundError:  # a temporary file that just took its name
                pass
        done = sum(len(data) for name, data in new.items() if sizes.get(name) == len(data))
        done += max((size for name, size in sizes.items() if name.startswith("kv_")), default=0)
        return done / total

    def kill_and_check(self, old, new, method, first, second, share: float, setup_again: bool):
        """What is wrong after version 2 is killed once `share` of its copying is done (0: as soon as
        the installer's process is there), and after setup (or version 1's uninstaller) runs next;
        None when nothing is. Runs beside other kill points, so it reports instead of asserting."""
        where = f"method {method}, killed at {share:.0%} copied, then {'setup' if setup_again else 'the uninstaller'}"
        prefix = harness.fresh_prefix()
        self.installs.append(harness.Installed(prefix, None, ""))
        for program in (first, second):
            shutil.copytree(program.parent, prefix / "drive_c" / program.parent.parent.name)
        installed = self.run_in_prefix(prefix, f"C:\\{first.parent.parent.name}\\{first.name}", "/S")
        if installed.returncode != 0:
            return f"{where}: version 1 did not install: {installed.stdout + installed.stderr!r}"
        app = prefix / "drive_c" / "App"
        runner = self.start(prefix, second)
        deadline = time.monotonic() + 240
        while not (pids := self.installer_processes(prefix, second)):
            if runner.poll() is not None or time.monotonic() > deadline:
                return f"{where}: the installer's process was never seen (wine-run: {runner.poll()})"
            time.sleep(0.02)
        while share > 0 and self.copied_share(app, new) < share and runner.poll() is None:
            if time.monotonic() > deadline:
                return f"{where}: the copying did not get there"
            time.sleep(0.0005)
        # kill -9 of the installer's own Wine process, as Task Manager or a power cut would end it.
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        runner.wait()
        harness.wait_for_prefix(prefix)
        for name in new:
            if (app / name).read_bytes() not in (old[name], new[name]):
                return f"{where}: {name} holds neither its old nor its new bytes"
        ours = set(new) | {UNINSTALLER_NAME + ".exe", UNINSTALLER_NAME + ".log"}
        left = {p.name for p in app.iterdir()} - ours
        if not all(n.startswith("kv_") and n.endswith(".tmp") for n in left):
            return f"{where}: left beside the files: {sorted(left)}"

        uninstaller = f"C:\\App\\{UNINSTALLER_NAME}.exe"
        if setup_again:
            # The rollback first, then the install: every file new, nothing of either run beside them.
            rerun = self.run_in_prefix(prefix, f"C:\\{second.parent.parent.name}\\{second.name}", "/S")
            if rerun.returncode != 0:
                return f"{where}: the new run ended with {rerun.returncode}: {rerun.stdout + rerun.stderr!r}"
            for name in new:
                if (app / name).read_bytes() != new[name]:
                    return f"{where}: after the new run {name} does not hold its new bytes"
            if {p.name for p in app.iterdir()} != ours:
                return f"{where}: after the new run the folder holds {sorted(p.name for p in app.iterdir())}"
        removed = self.run_in_prefix(prefix, uninstaller, "/S", "/LOG=C:\\uninstall.log")
        if removed.returncode != 0:
            log = prefix / "drive_c" / "uninstall.log"
            lines = log.read_text(encoding="utf-8", errors="replace").splitlines() if log.exists() else []
            return (f"{where}: the uninstaller ended with {removed.returncode}; its log: {lines[-12:]}; "
                    f"the folder: {sorted(p.name for p in app.iterdir()) if app.exists() else None}; "
                    f"its output: {(removed.stdout + removed.stderr)[-600:]!r}")
        if app.exists():
            return f"{where}: after the uninstall the folder holds {sorted(p.name for p in app.iterdir())}"
        if (prefix / "drive_c" / "ProgramData" / "SetupUndo").exists():
            return f"{where}: the undo folder stays"
        if harness.Installed(prefix, None, "").registry(UNINSTALL_LIST + KILLED_KEY):
            return f"{where}: the uninstall entry stays"
        shutil.rmtree(prefix, ignore_errors=True)
        return None

if __name__ == "__main__":
    unittest.main()
