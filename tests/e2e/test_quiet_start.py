"""A run that shows nothing loads nothing for showing: no window or COM libraries, no display
driver, no common controls, no themes. A run that does show a window still gets them. Seen through Wine's list of the DLLs that
setup's own process loads (WINEDEBUG=+pid,+loaddll)."""
import re
import shutil
import unittest

import harness
import walk
from test_unprivileged import message_box_texts

DEST = "C:\\Quiet"
OVERWRITE = 0x0004
# What the first window (or OLE, or a screen metric) brings into the process under Wine.
SHOWING = {"user32.dll", "gdi32.dll", "winex11.drv", "comctl32.dll", "uxtheme.dll"}
# setup delay-loads the window and COM libraries; a process that has them from its start keeps
# Wine's desktop alive for two seconds after it ends.
WINDOW_AND_COM = {"user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll"}

LOADED = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L"([^"]+)"', re.M)


def dlls_of_setup(output: str) -> set:
    """The DLL names (lower case, without folder) that setup.exe's process loaded."""
    loads = [(pid, path.replace("\\\\", "\\")) for pid, path in LOADED.findall(output)]
    setup_pids = {pid for pid, path in loads if path.lower().endswith("\\media\\setup.exe")}
    if not setup_pids:
        raise AssertionError("no load of setup.exe in Wine's output:\n" + output[-3000:])
    return {path.rsplit("\\", 1)[-1].lower() for pid, path in loads if pid in setup_pids}


class QuietStart(harness.E2ETestCase):
    def build(self, settings, pages=()):
        pkg = self.package()
        pkg.setting("", "产品名称", "安静的软件")
        for section, key, value in settings:
            pkg.setting(section, key, value)
        for page in pages:
            pkg.page(page)
        for n in range(20):
            pkg.file(f"f{n}.txt", f"file {n}".encode(), "指定安装位置\\" + DEST, flags=OVERWRITE)
        return pkg.build(method=1)

    def test_what_a_run_loads_for_showing(self):
        cases = [
            # (what, settings, pages, arguments, loads what showing needs)
            ("no wizard pages", [], (), ("-1",), False),
            ("no wizard pages, /S", [], (), ("-1", "/S"), False),
            ("wizard pages, /S", [("安装文件夹", "默认安装路径", DEST)], ("欢迎页面", "安装文件夹"),
             ("-1", "/S"), False),
            # The loading window is shown while the package is read, then the install runs alone.
            ("no wizard pages, load progress shown", [("", "显示加载进度", "是")], (), ("-1",), True),
        ]
        for what, settings, pages, arguments, shows in cases:
            with self.subTest(what):
                installed = self.install(self.build(settings, pages), *arguments,
                                         env={"WINEDEBUG": "-all,+pid,+loaddll"})
                self.assertEqual(installed.exit_code, 0, installed.output[-3000:])
                self.assertEqual(installed.host(DEST + "\\f19.txt").read_bytes(), b"file 19")
                loaded = dlls_of_setup(installed.output)
                if shows:
                    self.assertLessEqual(SHOWING, loaded)
                else:
                    self.assertEqual((SHOWING | WINDOW_AND_COM) & loaded, set(), sorted(loaded))

    def test_closing_message_of_a_run_without_pages_is_shown_with_the_common_controls(self):
        program = self.build([("", "完成后，弹出提示信息", "安装完毕")])
        prefix = harness.fresh_prefix()
        shutil.copytree(program.parent, prefix / "drive_c" / "media")
        run = walk.Walk(prefix, ["C:\\media\\" + program.name, "-1"], self.id(), 240,
                        env={"WINEDEBUG": "-all,+pid,+loaddll,trace+msgbox"})
        try:
            run.press(walk.Key("Return", "安静的软件", closes=True))
            exit_code = run.finish()
            output = run.output()
        finally:
            run.close()
            shutil.rmtree(prefix, ignore_errors=True)
        self.assertEqual(exit_code, 0, output[-3000:])
        self.assertEqual(message_box_texts(output), ["安装完毕"])
        self.assertLessEqual({"comctl32.dll"}, dlls_of_setup(output))


if __name__ == "__main__":
    unittest.main()
