"""scripts/check-includes on small trees: each include that crosses a rule fails it, named by file
and line; what the rules allow passes, and so does this repository.

usage: python3 -m unittest test_check_includes
"""
import pathlib
import subprocess
import tempfile
import unittest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = REPOSITORY / "scripts" / "check-includes"

# (file, its include line, whether the check must fail on it)
CASES = [
    ("uninstaller/Remove.cpp", '#include "settings/CompileInfo.h"', True),
    ("uninstaller/Remove.cpp", '#include "../setup/engine/SysCompile.h"', True),
    ("tools/pkgtool/Build.cpp", '#include "engine/SetupError.h"', True),
    ("setup/settings/Store.cpp", '#include "engine/SetupError.h"', True),
    ("setup/settings/Store.cpp", '#include "../engine/SetupError.h"', True),
    ("setup/platform/Shell.cpp", '#include "wizard/FirsForm.h"', True),
    ("setup/wizard/ui/Label.cpp", '#include "engine/SysCompile.h"', True),
    ("setup/wizard/ui/Label.cpp", '#include "wizard/FirsForm.h"', True),
    ("setup/wizard/ui/Label.cpp", '#include "wizard/ui/Control.h"', False),
    ("uninstaller/Remove.cpp", '#include "text/GbkText.h"', False),
    ("tools/pkgtool/Build.cpp", '#include "format/SettingsBlock.h"', False),
    ("uninstaller/Remove.cpp", '#include "win32/Handles.h"', False),
    ("setup/settings/Store.cpp", '#include "settings/CompileInfo.h"', False),
    ("setup/engine/Run.cpp", '#include "settings/CompileInfo.h"', False),
    ("setup/wizard/FirsForm.cpp", '#include "engine/InstallWizard.h"', True),
    ("setup/wizard/FirsForm.h", '#include "../engine/CustomInstallWizard.h"', True),
    ("setup/wizard/FirsForm.cpp", '#include "wizard/PageEngine.h"', False),
    ("setup/wizard/PageEngine.cpp", '#include "engine/InstallWizard.h"', False),
    ("setup/wizard/FirsForm.cpp", '#include "engine/Sysfunc.h"', False),
]

# Files every tree of a case holds, so that includes resolve as they would here.
TREE = ["setup/engine/SetupError.h", "setup/engine/SysCompile.h", "setup/settings/CompileInfo.h",
        "setup/engine/InstallWizard.h", "setup/engine/CustomInstallWizard.h", "setup/engine/Sysfunc.h",
        "setup/wizard/FirsForm.h", "setup/wizard/PageEngine.h",
        "setup/wizard/ui/Control.h", "setup/platform/Shell.h", "text/GbkText.h", "format/SettingsBlock.h",
        "common/win32/Handles.h"]


def run(root):
    return subprocess.run([str(SCRIPT), str(root)], capture_output=True, text=True)


class CheckIncludes(unittest.TestCase):
    def test_each_include_across_a_rule_fails_and_the_rest_pass(self):
        for source, line, fails in CASES:
            with self.subTest(source=source, line=line), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                for name in TREE:
                    (root / name).parent.mkdir(parents=True, exist_ok=True)
                    (root / name).touch()
                (root / source).parent.mkdir(parents=True, exist_ok=True)
                (root / source).write_text("// a source\n" + line + "\n")
                result = run(root)
                self.assertEqual(result.returncode, 1 if fails else 0, result.stdout + result.stderr)
                if fails:
                    self.assertIn(source + ":2:", result.stdout)

    def test_this_repository_keeps_the_rules(self):
        result = run(REPOSITORY)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
