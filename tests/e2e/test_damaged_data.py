"""Damaged file data ends the install with a message naming the damage, exit code 1, and the
machine as it was: a new installation that fails leaves nothing."""
import json
import os
import pathlib
import subprocess
import unittest

import harness
import walk

PRODUCT = "损坏的包"
FOLDER = "C:\\Damaged"
OVERWRITE = 0x0004
FAILED = 1


def damaged_package(pkg: harness.Package, pages=(), method=1, data=None, chunk=None) -> pathlib.Path:
    """An installer whose second file's stored data has one byte flipped in its middle (in the
    middle of its chunk number `chunk`, from 0, when given); the first file installs before the
    damage is met."""
    pkg.setting("", "产品名称", PRODUCT)
    pkg.setting("安装文件夹", "默认安装路径", FOLDER)
    for page in pages:
        pkg.page(page)
    pkg.file("first.txt", b"installed before the damage", "操作系统\\默认安装文件夹", flags=OVERWRITE)
    pkg.file("damaged.bin", data if data is not None else os.urandom(300 * 1024), "操作系统\\默认安装文件夹",
             flags=OVERWRITE)
    program = pkg.build(method=method)
    dump = json.loads(subprocess.run([harness.PKGTOOL, "dump", str(program)], capture_output=True,
                                     check=True).stdout)
    block = next(b for b in dump["Blocks"] if b["FileNo"] == 2)
    data = bytearray(program.read_bytes())
    at, length = block["Offset"], block["Length"]
    for _ in range(chunk or 0):  # past the chunks before: a 4-byte length, then the payload
        at += 4 + int.from_bytes(data[at:at + 4], "little")
    if chunk is not None:
        length = 4 + int.from_bytes(data[at:at + 4], "little")
    data[at + length // 2] ^= 0xFF
    program.write_bytes(bytes(data))
    return program


class DamagedData(harness.E2ETestCase):
    def walk(self, program, keys):
        installed = walk.walk_installer(program, keys, name=self.id())
        self.installs.append(installed)
        return installed

    def assert_damage_reported(self, installed):
        self.assertEqual(installed.exit_code, FAILED, installed.output)
        # The first file was installed before the damage was met; the rollback took it away, with
        # the folder the run made for it.
        self.assertFalse(installed.host(FOLDER).exists())

    def test_silent_install_reports_the_damage_and_exits_1(self):
        program = damaged_package(self.package())
        # The message box is captioned with the product name; Enter closes it.
        installed = self.walk(program, [walk.Key("Return", PRODUCT)])
        self.assert_damage_reported(installed)

    def test_method_2_damage_in_a_continued_piece_is_reported_the_same_way(self):
        # Three pieces that compress and continue one another: the flipped byte lies in the
        # second, after the first piece was already written to the temporary file.
        text = bytes((i * 3 + i // 3000) % 199 for i in range(5 * 1024 * 1024 + 9))
        program = damaged_package(self.package(), method=2, data=text, chunk=1)
        installed = self.walk(program, [walk.Key("Return", PRODUCT)])
        self.assert_damage_reported(installed)

    def test_wizard_reports_the_damage_and_exits_1(self):
        program = damaged_package(self.package(), pages=("欢迎页面", "安装进程", "安装结束"))
        # Enter on the welcome page starts the run; the message about the damage comes instead
        # of the finish page, and leaving the wizard asks nothing more.
        installed = self.walk(program, [walk.Key("Return", walk.wizard_caption(PRODUCT)),
                                        walk.Key("Return", PRODUCT)])
        self.assert_damage_reported(installed)


if __name__ == "__main__":
    unittest.main()
