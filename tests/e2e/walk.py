"""The walk: setup.exe run directly on an X server of its own and driven by keys, as a user at the
keyboard would drive it, then the prefix inspected as after a silent install.

There is no window manager: each top-level Windows window is an X window named by its caption
(the wizard's is "“<product>”安装向导", a message box's the product name). A key goes to the
window that has the X input focus, and a key sent to any other window is lost, so every key is
preceded by focusing the window it is meant for. Each key waits until the screen has settled (two
captures alike), so it reaches the page the test expects and not one still being drawn.

Every wait has a time limit. When one runs out, the last capture is kept as a PNG (in
$E2E_ARTIFACTS, else the temporary folder) and named in the failure.
"""
import dataclasses
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import time
from typing import Callable, Optional

import harness

ARTIFACTS = pathlib.Path(os.environ.get("E2E_ARTIFACTS", pathlib.Path(tempfile.gettempdir()) / "e2e-artifacts"))

# Between the two captures that must be alike before a key is sent: long enough for a page that
# is still being drawn, or a run between two progress reports, to show a change.
SETTLE_INTERVAL = 0.5
POLL_INTERVAL = 0.2
# Longest wait for one xdotool or import call.
TOOL_TIMEOUT = 30


def wizard_caption(product: str) -> str:
    return "“" + product + "”安装向导"


class WalkFailed(AssertionError):
    pass


class Screen:
    """An Xvfb server of its own (the walk's keys and captures must not meet another test's
    windows); the server picks a free display number itself."""

    def __init__(self, size="1024x768"):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                                        "-nolisten", "tcp"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.server.wait()
            raise WalkFailed("Xvfb did not start")
        self.display = ":" + number
        self.env = {**os.environ, "DISPLAY": self.display}

    def close(self):
        self.server.terminate()
        self.server.wait()

    def run(self, *command) -> str:
        """A tool's output; empty when it fails or hangs (a wedged X server must not stop the walk's clock)."""
        try:
            result = subprocess.run(command, env=self.env, capture_output=True, timeout=TOOL_TIMEOUT)
        except subprocess.TimeoutExpired:
            return ""
        return result.stdout.decode("utf-8", errors="replace").strip() if result.returncode == 0 else ""

    def capture(self) -> bytes:
        try:
            return subprocess.run(["import", "-window", "root", "png:-"], env=self.env, capture_output=True,
                                  timeout=TOOL_TIMEOUT).stdout
        except subprocess.TimeoutExpired:
            return b""

    def find(self, caption: str) -> Optional[str]:
        """The shown top-level window whose caption is exactly `caption` (the newest of several)."""
        found = None
        for window in self.run("xdotool", "search", "--onlyvisible", "--name", ".").split():
            if self.run("xdotool", "getwindowname", window) == caption:
                found = window
        return found

    def captions(self) -> list:
        windows = self.run("xdotool", "search", "--onlyvisible", "--name", ".").split()
        return [self.run("xdotool", "getwindowname", window) for window in windows]

    def focus(self, window: str) -> bool:
        self.run("xdotool", "windowfocus", "--sync", window)
        return self.run("xdotool", "getwindowfocus") == window

    def key(self, name: str):
        self.run("xdotool", "key", "--clearmodifiers", name)


@dataclasses.dataclass
class Key:
    """One key of a walk: `name` as xdotool spells it (Return, Escape, Tab, space), sent to the
    window captioned `window` once it is shown, `ready(prefix)` holds and the screen has settled.
    With `closes`, the walk goes on only once that window is gone: a message box answered with
    a key may stay on the screen for a moment, and a key meant for the window behind it would
    otherwise go to a window that no longer takes keys."""
    name: str
    window: str
    ready: Optional[Callable[[pathlib.Path], bool]] = None
    closes: bool = False


class Walk:
    """setup.exe (or another program) running on its own screen in a prefix; with `user`, as that
    user, the host paths `kept` keeping their owner (see harness.Installed); `env` adds to the
    program's environment (WINEDEBUG, say); `dpi` shows its windows at that DPI (144 is 150 %)."""

    def __init__(self, prefix: pathlib.Path, command: list, name: str, timeout: float, user=None, kept=(),
                 env=None, dpi=None):
        self.prefix = prefix
        self.name = name
        self.user = user
        self.deadline = time.monotonic() + timeout
        self.screen = Screen()
        self.last_capture = b""
        self.empty_screen = None  # the first capture, before setup shows anything
        self.anything_shown = False
        # setup's output goes to a file: a pipe nobody reads while the walk goes on could fill up.
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([str(harness.WINE_RUN), "--prefix", str(prefix), "--timeout",
                                         str(int(timeout)), *harness.as_user(user, kept),
                                         *(["--dpi", str(dpi)] if dpi else []), *command],
                                        env={**self.screen.env, **(env or {})},
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def press(self, key: Key):
        what = f"{key.name} for the window “{key.window}”"
        previous = None
        while True:
            self.check_time(what)
            capture = self.screen.capture()
            self.note_capture(capture)
            window = self.screen.find(key.window)
            if window is None or (key.ready is not None and not key.ready(self.prefix)):
                previous = None
                time.sleep(POLL_INTERVAL)
                continue
            if previous is None or capture != previous:
                previous = capture
                time.sleep(SETTLE_INTERVAL)
                continue
            if not self.screen.focus(window):
                previous = None
                continue
            self.screen.key(key.name)
            if key.closes:
                self.wait_until_gone(window, what)
            return

    def wait_until_gone(self, window: str, what: str):
        while window in self.screen.run("xdotool", "search", "--onlyvisible", "--name", ".").split():
            self.check_time(f"the window to close after {what}")
            time.sleep(POLL_INTERVAL)

    def finish(self) -> int:
        """Waits for setup to end and returns its exit code."""
        while self.process.poll() is None:
            if time.monotonic() >= self.deadline:
                raise self.failure(f"gave up waiting for the end of setup; shown: {self.screen.captions()}")
            self.note_capture(self.screen.capture())
            time.sleep(POLL_INTERVAL)
        return self.process.returncode

    def note_capture(self, capture: bytes):
        if not capture:
            return
        self.last_capture = capture
        if self.empty_screen is None:
            self.empty_screen = capture
        elif capture != self.empty_screen:
            self.anything_shown = True

    def ended_unseen(self) -> bool:
        """Setup ended with a failure before any window of it was seen. setup itself never does
        that (it fails only after a message), so Wine did not get going on the screen."""
        return self.process.poll() not in (None, 0) and not self.anything_shown

    def output(self) -> str:
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def check_time(self, waiting_for: str):
        """Fails when setup has ended before the key it waits for, or when time has run out."""
        if self.process.poll() is not None:
            raise self.failure(f"setup ended with exit code {self.process.returncode} while the walk "
                               f"waited for {waiting_for}; its output: {self.output()!r}")
        if time.monotonic() >= self.deadline:
            raise self.failure(f"gave up waiting for {waiting_for}; shown: {self.screen.captions()}")

    def failure(self, message: str) -> WalkFailed:
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        kept = ARTIFACTS / (re.sub(r"[^\w.-]+", "_", self.name) + "-last-screen.png")
        if self.last_capture:
            kept.write_bytes(self.last_capture)
            message += f" (last screen: {kept})"
        return WalkFailed(message)

    def close(self):
        """Ends whatever still runs in the prefix (only this walk's Wine processes) and the screen."""
        if self.process.poll() is None:
            subprocess.run(harness.wine_server(self.prefix, self.user) + ["-k"])
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        # Let everything the installer started finish before the prefix is looked at.
        harness.wait_for_prefix(self.prefix, user=self.user)
        self.screen.close()
        self.log.close()


def walk_installer(program: pathlib.Path, keys: list, name: str, args=("-1",), timeout=300,
                   dpi=None) -> harness.Installed:
    """Copies the installer's folder to C:\\media of a fresh prefix (as harness.install does), runs
    it there on a screen of its own (its windows at `dpi` when given), sends `keys` one after
    another and waits for it to end.
    Returns the prefix with setup's exit code; raises WalkFailed when a key's window or setup's
    end does not come in time (the prefix is removed then)."""
    for attempt in (1, 2):
        prefix = harness.fresh_prefix()
        shutil.copytree(program.parent, prefix / "drive_c" / "media")
        walk = Walk(prefix, ["C:\\media\\" + program.name, *args], name, timeout, dpi=dpi)
        try:
            for key in keys:
                walk.press(key)
            exit_code = walk.finish()
        except WalkFailed:
            unseen = walk.ended_unseen()
            walk.close()
            shutil.rmtree(prefix, ignore_errors=True)
            # Seen rarely on a busy machine: Wine ends at once with exit code 1, showing nothing
            # and printing nothing. Such a start says nothing about setup; it is tried once more.
            if unseen and attempt == 1:
                print(f"walk {name}: setup ended before showing anything; starting it once more")
                continue
            raise
        except BaseException:
            walk.close()
            shutil.rmtree(prefix, ignore_errors=True)
            raise
        output = walk.output()
        walk.close()
        return harness.Installed(prefix, exit_code, output)
    raise AssertionError("not reached")
