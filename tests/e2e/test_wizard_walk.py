"""The wizard walked by keys: welcome, progress and finish pages. Enter on the welcome page installs
(the progress page runs the install and moves on by itself), Enter on the finish page ("完成(&F)")
closes the wizard; Esc asks whether to leave (No is the default button: Enter stays, Y leaves)."""
import os
import pathlib
import shutil
import subprocess
import unittest

import harness
import test_silent_install
import uninstall_log
import walk
from test_silent_install import APP

PRODUCT = "示例软件"
WIZARD = walk.wizard_caption(PRODUCT)
PAGES = ("欢迎页面", "安装进程", "安装结束")
PROGRAMS = "%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\" + PRODUCT
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
LOG = APP + "\\卸载 示例软件.log"
MARKER = os.environ.get("E2E_MARKER", str(harness.ROOT / "build/win64/tests/e2e/e2e_marker.exe"))
INSTALLED, FAILED, LEFT = 0, 1, 2


def installed_by_now(log: str):
    """Ready for the finish page's key: the run has written the uninstall log, its last step (the
    screen can settle for a moment while the run works between two progress reports)."""
    return lambda prefix: harness.Installed(prefix, None, "").host(log).exists()


def links(installed, folder: str) -> dict:
    """The folder's shortcuts as lnkinfo reads them, less the times of the items on the way."""
    found = {}
    for link in sorted(installed.host(folder).glob("*.lnk")):
        info = subprocess.run(["lnkinfo", str(link)], capture_output=True).stdout.decode(errors="replace")
        found[link.name] = [line for line in info.splitlines() if "time" not in line.lower()]
    return found


def tree(installed, folder: str) -> dict:
    """Every file and folder below `folder`: file bytes, None for a folder; shortcuts apart."""
    root = installed.host(folder)
    return {str(p.relative_to(root)): None if p.is_dir() else p.read_bytes()
            for p in sorted(root.rglob("*")) if p.suffix != ".lnk"}


def machine_state(installed, pkg: harness.Package) -> dict:
    """What the sample package changes on the machine, as data to compare."""
    registry = {key: installed.registry(key) for key in (
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例软件",
        "HKEY_CURRENT_USER\\Software\\示例公司\\仅键",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
        UNINSTALL_LIST + pkg.manifest["UninstallKey"])}
    return {
        "files": tree(installed, APP),
        "fixed place": tree(installed, "C:\\Fixed Place"),
        "start menu": tree(installed, PROGRAMS),
        "desktop": installed.host("%USERPROFILE%\\Desktop\\示例网站.url").read_bytes(),
        "links": links(installed, PROGRAMS),
        "registry": registry,
        "log": uninstall_log.read_log(installed.host(LOG).read_bytes()),
    }


def marker_package(pkg: harness.Package) -> pathlib.Path:
    """Installs the marker program to C:\\Marked and offers to start it on the finish page."""
    pkg.setting("", "产品名称", PRODUCT)
    pkg.setting("安装文件夹", "默认安装路径", "C:\\Marked")
    pkg.setting("安装结束", "启动应用程序", "运行标记程序,D:\\build\\marker.exe")
    pkg.setting("Compile", "卸载程序", "启用")
    pkg.setting("Compile", "卸载程序名称", "卸载")
    pkg.setting("Compile", "卸载程序存放位置", "操作系统\\默认安装文件夹")
    for page in PAGES:
        pkg.page(page)
    pkg.file("marker.exe", pathlib.Path(MARKER).read_bytes(), "操作系统\\默认安装文件夹", flags=0x0004,
             build_path="D:\\build\\marker.exe")
    return pkg.build()


class WizardWalk(harness.E2ETestCase):
    def walk(self, program, keys):
        installed = walk.walk_installer(program, keys, name=self.id())
        self.installs.append(installed)
        return installed

    def test_walked_with_enter_it_installs_what_the_silent_install_does(self):
        silent_pkg = self.package("silent")
        test_silent_install.sample_package(silent_pkg)
        silent = self.install(silent_pkg.build())
        self.assertEqual(silent.exit_code, INSTALLED, silent.output)

        pkg = self.package("wizard")
        test_silent_install.sample_package(pkg)
        for page in PAGES:
            pkg.page(page)
        walked = self.walk(pkg.build(), [walk.Key("Return", WIZARD),
                                         walk.Key("Return", WIZARD, ready=installed_by_now(LOG))])
        self.assertEqual(walked.exit_code, INSTALLED, walked.output)

        expected = machine_state(silent, silent_pkg)
        self.assertEqual(expected["files"]["app.exe"], b"MZ application")
        self.assertEqual(len(expected["links"]), 2)
        self.assertEqual(machine_state(walked, pkg), expected)

    def test_finish_action_runs_when_ticked_and_not_once_tab_and_space_untick_it(self):
        program = marker_package(self.package())
        ready = installed_by_now("C:\\Marked\\卸载.log")

        ticked = self.walk(program, [walk.Key("Return", WIZARD), walk.Key("Return", WIZARD, ready=ready)])
        self.assertEqual(ticked.exit_code, INSTALLED, ticked.output)
        mark = ticked.host("C:\\Marked\\marker.exe.ran")
        self.assertTrue(mark.exists(), "the ticked finish action did not start the program")
        # Started in its own folder.
        self.assertEqual(mark.read_text(encoding="utf-8").rstrip("\\"), "C:\\Marked")

        # Focus starts on "完成(&F)"; Tab reaches the option's check box, Space unticks it.
        unticked = self.walk(program, [walk.Key("Return", WIZARD), walk.Key("Tab", WIZARD, ready=ready),
                                       walk.Key("space", WIZARD), walk.Key("Return", WIZARD)])
        self.assertEqual(unticked.exit_code, INSTALLED, unticked.output)
        self.assertTrue(unticked.host("C:\\Marked\\marker.exe").exists())
        self.assertFalse(unticked.host("C:\\Marked\\marker.exe.ran").exists(),
                         "the unticked finish action started the program")

    def test_esc_and_yes_leave_the_wizard_with_exit_2_and_nothing_installed(self):
        template = harness.fresh_prefix()
        files_before, keys_before = harness.snapshot(template)
        shutil.rmtree(template, ignore_errors=True)

        pkg = self.package()
        test_silent_install.sample_package(pkg)
        for page in PAGES:
            pkg.page(page)
        # Esc asks "062" in a box captioned with the product name; Enter keeps the wizard (No is
        # the default), Esc asks again and the access key of 是(&Y) leaves.
        left = self.walk(pkg.build(), [walk.Key("Escape", WIZARD), walk.Key("Return", PRODUCT, closes=True),
                                       walk.Key("Escape", WIZARD), walk.Key("y", PRODUCT)])
        self.assertEqual(left.exit_code, LEFT, left.output)

        files_after, keys_after = harness.snapshot(left.prefix)
        added = {f for f in files_after - files_before if not f.startswith("media")}
        self.assertEqual(added, set())
        self.assertEqual(keys_after - keys_before, set())
        self.assertEqual(left.registry(UNINSTALL_LIST + pkg.manifest["UninstallKey"]), {})


if __name__ == "__main__":
    unittest.main()
