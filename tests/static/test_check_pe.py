"""The static check itself: it must reject what once shipped. A copy of each build's setup.exe
with its delay-load address slots zeroed (what binutils' i686 delay-load libraries once left)
fails the check, naming the slots; the build as it is passes.

usage: python3 -m unittest test_check_pe   (BUILD_ROOT in the environment, default ../../build)
"""
import os
import pathlib
import shutil
import tempfile
import unittest

import pefile

import check_pe

BUILD = pathlib.Path(os.environ.get("BUILD_ROOT", pathlib.Path(__file__).resolve().parents[2] / "build"))


def zero_delay_slots(source: pathlib.Path, target: pathlib.Path) -> int:
    """Writes a copy of `source` whose delay-load address slots are all zero; returns their count."""
    shutil.copy(source, target)
    pe = pefile.PE(str(source), fast_load=True)
    pointer = 8 if pe.FILE_HEADER.Machine == 0x8664 else 4
    data = bytearray(target.read_bytes())
    count = 0
    for entry in check_pe.delay_imports(pe):
        for index in range(len(entry.slots)):
            offset = pe.get_offset_from_rva(entry.address_table + index * pointer)
            data[offset:offset + pointer] = bytes(pointer)
            count += 1
    target.write_bytes(bytes(data))
    return count


class DelaySlots(unittest.TestCase):
    def test_zeroed_slots_are_rejected_and_the_build_passes(self):
        for preset, machine in check_pe.MACHINE.items():
            setup = BUILD / preset / "setup" / "setup.exe"
            with self.subTest(preset=preset):
                if not setup.exists():
                    self.fail(f"{setup} is not built")
                problems = []
                check_pe.check_file(setup, machine, problems)
                self.assertEqual(problems, [])
                with tempfile.TemporaryDirectory() as work:
                    broken = pathlib.Path(work) / "setup.exe"
                    zeroed = zero_delay_slots(setup, broken)
                    self.assertGreater(zeroed, 50)
                    check_pe.check_file(broken, machine, problems)
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(f"{zeroed} delay-load address slots point outside the code", problems[0])
                    self.assertIn(".dll!", problems[0])
                    self.assertIn("=0x0", problems[0])


if __name__ == "__main__":
    unittest.main()
