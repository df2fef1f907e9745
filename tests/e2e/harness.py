"""End-to-end harness: build an installer with pkgtool, install it in a throwaway Wine prefix,
and look at what landed where.

Paths come from the environment (ctest sets them):
  E2E_PKGTOOL   the native pkgtool
  E2E_SETUP     setup.exe of the build under test (32-bit or 64-bit; TARGET says which)
  E2E_MODULES   the Windows build's modules folder (decompressor, codec, player)
  E2E_UNINSTALLER  the uninstaller program to carry (optional)
"""
import json
import os
import pathlib
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import jsonschema

ROOT = pathlib.Path(__file__).resolve().parents[2]
WINE_RUN = ROOT / "scripts" / "wine-run"
PKGTOOL = os.environ.get("E2E_PKGTOOL", str(ROOT / "build/native/tools/pkgtool/pkgtool"))
SETUP = os.environ.get("E2E_SETUP", str(ROOT / "build/win64/setup/setup.exe"))
MODULES = os.environ.get("E2E_MODULES", str(ROOT / "build/win64/modules"))
UNINSTALLER = os.environ.get("E2E_UNINSTALLER", "")
# The kit's JSON Schema, which every manifest a test builds must satisfy as pkgtool's checks do.
MANIFEST_SCHEMA = jsonschema.Draft7Validator(json.loads((ROOT / "kit" / "manifest.schema.json").read_text(encoding="utf-8")))
# A Windows program that runs another and prints its whole exit code (exitcode.cpp).
EXIT_CODE = os.environ.get("E2E_EXIT_CODE", str(ROOT / "build/win64/tests/e2e/e2e_exit_code.exe"))
EXIT_CODE_IN_PREFIX = "C:\\tools\\exit-code.exe"


def pe_machine(path) -> int:
    """The machine field of a PE file's header (0x14c for 32-bit, 0x8664 for 64-bit); 0 when the
    file is missing or no PE file."""
    try:
        data = pathlib.Path(path).read_bytes()[:4096]
        header = int.from_bytes(data[0x3C:0x40], "little")
        return int.from_bytes(data[header + 4:header + 6], "little") if data[header:header + 4] == b"PE\0\0" else 0
    except OSError:
        return 0


# The build under test, "win32" (the product) or "win64": the one setup.exe belongs to.
TARGET = os.environ.get("E2E_TARGET") or ("win32" if pe_machine(SETUP) == 0x14C else "win64")
IS_32BIT = TARGET == "win32"

# What a program of the build under test sees on 64-bit Windows: a 32-bit program's Program Files
# is "Program Files (x86)", and its HKLM\SOFTWARE is the 32-bit view, kept under Wow6432Node.
PROGRAM_FILES = "C:\\Program Files (x86)" if IS_32BIT else "C:\\Program Files"
_SOFTWARE = "HKEY_LOCAL_MACHINE\\SOFTWARE\\"


def registry_view(key: str) -> str:
    """Where a key that a program of the build under test names lies in the 64-bit registry:
    HKEY_LOCAL_MACHINE\\SOFTWARE\\X is HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\X for a 32-bit
    program (its classes, HKEY_CURRENT_USER and the other roots are not redirected)."""
    if not IS_32BIT or not key.upper().startswith(_SOFTWARE.upper()):
        return key
    rest = key[len(_SOFTWARE):]
    if rest.upper().startswith("WOW6432NODE\\") or rest.upper() == "CLASSES" or rest.upper().startswith("CLASSES\\"):
        return key
    return _SOFTWARE + "Wow6432Node\\" + rest



class Package:
    """A manifest and its source files in a scratch folder."""

    def __init__(self, workdir: pathlib.Path):
        self.dir = workdir
        self.sources = workdir / "src"
        self.sources.mkdir(parents=True, exist_ok=True)
        self.manifest = {"UninstallKey": "9A8B7C6D-1111-2222-3333-444455556666", "Settings": [],
                         "Files": [], "Registry": [], "Shortcuts": [], "Components": []}
        self.next_no = 1

    def setting(self, section, key, value, kind=None):
        if kind is None:
            kind = 0 if section == "" else (2 if section == "Compile" else 1)
        self.manifest["Settings"].append({"Section": section, "Key": key, "Value": value, "Kind": kind})

    def product(self, name, install_dir, uninstaller_name="卸载 %产品名称%"):
        """The product's name, its default install folder, and an uninstaller in that folder."""
        self.setting("", "产品名称", name)
        self.setting("安装文件夹", "默认安装路径", install_dir)
        self.setting("Compile", "卸载程序", "启用")
        self.setting("Compile", "卸载程序名称", uninstaller_name)
        self.setting("Compile", "卸载程序存放位置", "操作系统\\默认安装文件夹")

    def page(self, name):
        self.manifest["Settings"].append({"Section": name, "Key": "", "Value": "", "Kind": 3})

    def file(self, name, data: bytes, dest_dir, flags=0, file_type=0, os_versions="",
             file_date="2024-03-01T10:00:01", build_path=None):
        source = self.sources / f"{self.next_no}_{name}"
        source.write_bytes(data)
        entry = {"FileName": build_path or f"D:\\build\\{name}", "DestDir": dest_dir, "FileType": file_type,
                 "Flags": flags, "OSVersions": os_versions, "FileDate": file_date, "Source": str(source)}
        self.manifest["Files"].append(entry)
        self.next_no += 1
        return entry

    def folder(self, dest_dir, flags=0):
        self.manifest["Files"].append({"FileName": "", "DestDir": dest_dir, "FileType": 1, "Flags": flags})

    def registry(self, key_path, name, data, value_type=0):
        self.manifest["Registry"].append({"KeyPath": key_path, "ValueName": name, "ValueData": data,
                                          "ValueType": value_type})

    def shortcut(self, location, name, target, kind=0, arguments="", description="", icon=""):
        self.manifest["Shortcuts"].append({"Location": location, "Name": name, "Target": target, "Kind": kind,
                                           "Arguments": arguments, "Description": description,
                                           "IconFile": icon})

    def build(self, method=1, disc=False, volume_size=None, stub=True, resource=False) -> pathlib.Path:
        """The installer (or, with stub=False, the bare package); resource=True puts the package
        into the installer's "MEDIA" resource instead of appending it."""
        modules = pathlib.Path(MODULES)
        # The build puts the uninstaller beside the modules folder, where pkgtool looks for it too.
        uninstaller = pathlib.Path(UNINSTALLER) if UNINSTALLER else modules.parent / "uninstaller" / "uninstall.exe"
        if not uninstaller.exists():
            # Without an uninstaller build, a stand-in image shows that it is carried unchanged.
            uninstaller = self.dir / "uninstaller-image.exe"
            uninstaller.write_bytes(b"MZ uninstaller image " + bytes(range(256)))
        self.uninstaller_image = uninstaller.read_bytes()
        self.manifest["Modules"] = {
            "Decompressor": str(modules / "decompressor" / "unmxzip.dll"),
            "CodecLibrary": str(modules / "decompressor" / "liblzma-5.dll"),
            "Player": str(modules / "player" / "player.dll"),
            "Uninstaller": str(uninstaller),
        }
        problems = [f"{'/'.join(map(str, e.path))}: {e.message}" for e in MANIFEST_SCHEMA.iter_errors(self.manifest)]
        if problems:
            raise AssertionError("the manifest does not satisfy kit/manifest.schema.json:\n" + "\n".join(problems))
        manifest_path = self.dir / "manifest.json"
        manifest_path.write_text(json.dumps(self.manifest, ensure_ascii=False, indent=1), encoding="utf-8")
        output = self.dir / "disc" if disc else \
            self.dir / ("out-resource" if resource else "out") / ("setup.exe" if stub else "package.bin")
        output.parent.mkdir(parents=True, exist_ok=True)
        command = [PKGTOOL, "build", str(manifest_path), "-o", str(output), "--make-dirs", "--method", str(method),
                   "--modules-dir", MODULES] + (["--stub", SETUP] if stub else ["--no-stub"])
        if disc:
            command += ["--disc", "--volume-size", str(volume_size or "64M")]
        if resource:
            command += ["--resource"]
        result = subprocess.run(command, capture_output=True, timeout=600)
        if result.returncode != 0:
            raise AssertionError("pkgtool build failed: " + result.stderr.decode(errors="replace"))
        return output / "setup.exe" if disc else output


class Installed:
    """A prefix after an install: the Windows side seen from the host. With `user`, every Windows
    program in it runs as that user (Wine refuses a prefix owned by someone else), and the host
    paths in `kept` keep the owner and permissions the test gave them (wine-run --keep-owner)."""

    def __init__(self, prefix: pathlib.Path, exit_code: int, output: str, user=None, kept=()):
        self.prefix = prefix
        self.exit_code = exit_code
        self.output = output
        self.user = user
        self.kept = list(kept)

    @property
    def profile(self) -> str:
        """The user's profile folder as Windows names it ("C:\\users\\<user>")."""
        return user_profile(self.prefix)

    def expand(self, windows_path: str) -> str:
        """"%USERPROFILE%" in a path becomes the user's profile folder in this prefix."""
        return windows_path.replace("%USERPROFILE%", self.profile)

    def host(self, windows_path: str) -> pathlib.Path:
        """C:\\a\\b -> <prefix>/drive_c/a/b; "%USERPROFILE%" is the user's profile folder."""
        windows_path = self.expand(windows_path)
        drive, rest = windows_path[0].lower(), windows_path[3:]
        return self.prefix / f"drive_{drive}" / rest.replace("\\", "/")

    def wine(self, *args, timeout=120) -> subprocess.CompletedProcess:
        # wine-run keeps its own time limit; this one only catches wine-run itself hanging.
        return subprocess.run([str(WINE_RUN), "--prefix", str(self.prefix), "--timeout", str(timeout),
                               *as_user(self.user, self.kept), *args],
                              capture_output=True, timeout=timeout + 60)

    def wait(self, timeout=60) -> bool:
        """wait_for_prefix for this prefix, as the user its programs run as."""
        return wait_for_prefix(self.prefix, timeout, self.user)

    def registry(self, key: str) -> dict:
        """The values of one key, named as the program under test names it (registry_view), as
        {name: (type, data)}; '@' is the default value. {} when absent."""
        return self.registry_raw(registry_view(key))

    def registry_raw(self, key: str) -> dict:
        """registry() of a key named as the 64-bit registry names it, with no view applied."""
        export = self.prefix / "drive_c" / "export.reg"
        result = self.wine("regedit", "/e", "C:\\export.reg", key)
        if result.returncode != 0 or not export.exists():
            return {}
        text = export.read_bytes().decode("utf-16")
        export.unlink()
        return parse_reg_export(text, key)

    def remove(self):
        shutil.rmtree(self.prefix, ignore_errors=True)


def user_profile(prefix: pathlib.Path) -> str:
    """The profile folder of the user Wine last ran as in the prefix, as Windows names it: Wine
    writes it into the user's hive at every start. Tests run as root or as any other user."""
    inside = False
    for line in (prefix / "user.reg").read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("["):
            inside = line.startswith("[Volatile Environment]")
        elif inside and line.startswith('"USERPROFILE"="'):
            return unescape(line[len('"USERPROFILE"="'):-1])
    users = [p.name for p in (prefix / "drive_c" / "users").iterdir() if p.name != "Public"]
    if len(users) != 1:
        raise AssertionError(f"cannot tell the user's profile folder in {prefix}: {users}")
    return "C:\\users\\" + users[0]


def parse_reg_export(text: str, key: str) -> dict:
    values, inside, pending = {}, False, ""
    for raw in text.splitlines():
        line = pending + raw.strip()
        if line.endswith("\\"):
            pending = line[:-1]
            continue
        pending = ""
        if line.startswith("["):
            inside = line[1:-1].lower() == key.lower()
            continue
        if not inside or "=" not in line:
            continue
        name, _, data = line.partition("=") if not line.startswith('"') else split_name(line)
        if data.startswith('"'):
            values[name] = ("REG_SZ", unescape(data[1:-1]))
        elif data.startswith("dword:"):
            values[name] = ("REG_DWORD", int(data[6:], 16))
        elif data.startswith("hex:"):
            values[name] = ("REG_BINARY", bytes(int(b, 16) for b in data[4:].split(",") if b))
        elif data.startswith("hex("):
            values[name] = ("REG_OTHER", data)
    return values


def split_name(line: str):
    # "name"=data, where the name may hold escaped quotes
    i, name = 1, ""
    while i < len(line):
        c = line[i]
        if c == "\\":
            name += line[i + 1]
            i += 2
            continue
        if c == '"':
            break
        name += c
        i += 1
    return name, "=", line[i + 2:]


def unescape(text: str) -> str:
    return text.replace('\\"', '"').replace("\\\\", "\\")


# Keys Wine itself changes in a prefix whatever program runs there.
WINE_OWN_KEYS = {"system.reg:[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\NetworkCards]"}


def snapshot(prefix: pathlib.Path):
    """What a prefix holds: the paths of drive C:'s files and folders (relative, "/"-separated)
    and the registry's key names as the hive files spell them ("system.reg:[Software\\\\...]")."""
    root = prefix / "drive_c"
    files = {str(p.relative_to(root)) for p in root.rglob("*")}
    keys = set()
    for hive in ("system.reg", "user.reg", "userdef.reg"):
        for line in (prefix / hive).read_text(encoding="utf-8", errors="replace").splitlines():
            if line.startswith("["):
                keys.add(hive + ":" + line[:line.index("]") + 1])
    return files, keys


DEPS_DIR = pathlib.Path(os.environ.get("DEPS_DIR", pathlib.Path.home() / ".cache" / "setup-runtime-deps"))


def fresh_prefix() -> pathlib.Path:
    """A copy of the Wine runner's template prefix, made by the runner as it makes its own."""
    prefix = pathlib.Path(tempfile.mkdtemp(prefix="e2e-prefix-"))
    prefix.rmdir()
    subprocess.run([str(WINE_RUN), "--copy-template", str(prefix)], check=True)
    return prefix


def install(program: pathlib.Path, *args, timeout=300, user=None, prepare=None, keep_owner=(),
            env=None, windows_exit_code=False) -> "Installed":
    """Copies the installer's folder onto drive C: of a fresh prefix (as a disc or a download
    would be) and runs it there as C:\\media\\<name>; the prefix is kept for inspection.
    `args` defaults to "-1" (what the elevated copy receives: any argument skips the elevated
    relaunch); pass args=() through `no_arguments=True`-style calls with install_plain().
    `prepare(prefix)` runs before the installer starts, as root. With `user` the installer runs
    as that user, who then owns the prefix, except for the Windows paths in `keep_owner`
    ("C:\\Locked"), which keep the owner and permissions `prepare` gave them. `env` adds to the
    runner's environment (WINEDEBUG, say). With `windows_exit_code` the exit code is the whole
    one a Windows parent sees (Wine's Unix side passes on only its low byte: 3010 reads as 194)."""
    return run_installer(program, args or ("-1",), timeout=timeout, user=user, prepare=prepare,
                         keep_owner=keep_owner, env=env, windows_exit_code=windows_exit_code)


def install_plain(program: pathlib.Path, timeout=300) -> "Installed":
    """As a user starts it: without any argument."""
    return run_installer(program, (), timeout=timeout)


def run_installer(program, args, timeout=300, user=None, prepare=None, keep_owner=(), env=None,
                  windows_exit_code=False) -> "Installed":
    prefix = fresh_prefix()
    media = prefix / "drive_c" / "media"
    shutil.copytree(program.parent, media)
    if prepare:
        prepare(prefix)
    kept = [Installed(prefix, None, "").host(path) for path in keep_owner]
    command = [str(WINE_RUN), "--prefix", str(prefix), "--timeout", str(timeout), *as_user(user, kept)]
    runner = [put_exit_code_program(prefix)] if windows_exit_code else []
    result = subprocess.run(command + runner + ["C:\\media\\" + program.name, *args], capture_output=True,
                            timeout=timeout + 60, env={**os.environ, **env} if env else None)
    # Let everything the installer started finish before looking (wine-run waited already, within
    # its time limit; this only makes sure).
    wait_for_prefix(prefix, user=user)
    output = (result.stdout + result.stderr).decode(errors="replace")
    code = exit_code_printed(output) if windows_exit_code else result.returncode
    return Installed(prefix, code, output, user, kept)


def put_exit_code_program(prefix: pathlib.Path) -> str:
    """Copies the exit code reader into the prefix; returns its Windows path."""
    target = Installed(prefix, None, "").host(EXIT_CODE_IN_PREFIX)
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy(EXIT_CODE, target)
    return EXIT_CODE_IN_PREFIX


def exit_code_printed(output: str) -> int:
    """The exit code the exit code reader printed; AssertionError when it printed none."""
    found = re.findall(r"^exit code (\d+)\r?$", output, re.MULTILINE)
    if not found:
        raise AssertionError("the exit code reader printed no exit code:\n" + output)
    return int(found[-1])


def as_user(user, kept) -> list:
    """wine-run's options that run a program as `user`, the host paths `kept` keeping their owner."""
    if not user:
        return []
    return ["--as", user] + [option for path in kept for option in ("--keep-owner", str(path))]


WINESERVER = "/usr/lib/wine/wineserver"


def wait_for_prefix(prefix: pathlib.Path, timeout=60, user=None) -> bool:
    """Waits until nothing runs in the prefix any more, at most `timeout` seconds; then ends what
    still runs there (that prefix only). False when something had to be ended. A prefix handed to
    `user` has that user's Wine server, whose socket wine-run --as keeps in <prefix>/.wine-tmp."""
    try:
        subprocess.run(wine_server(prefix, user) + ["-w"], timeout=timeout)
        return True
    except subprocess.TimeoutExpired:
        subprocess.run(wine_server(prefix, user) + ["-k"], timeout=30, stderr=subprocess.DEVNULL)
        return False


def wine_server(prefix: pathlib.Path, user=None) -> list:
    """The command of the prefix's Wine server (add -w or -k), as the user the prefix belongs to."""
    if not user:
        return ["env", f"WINEPREFIX={prefix}", WINESERVER]
    return ["runuser", "-u", user, "--", "env", f"WINEPREFIX={prefix}", f"TMPDIR={prefix / '.wine-tmp'}", WINESERVER]


# The unprivileged user the tests that need one run Windows programs as (wine-run --as). Such a
# test needs root (to hand the prefix over and to make what the user may not change).
UNPRIVILEGED_USER = os.environ.get("E2E_UNPRIVILEGED_USER", "nobody")


def unprivileged_user_missing() -> str:
    """Why the tests that run as the unprivileged user cannot run here; empty when they can."""
    if os.geteuid() != 0:
        return "handing a prefix to another user needs root"
    if shutil.which("runuser") is None:
        return "runuser is missing"
    try:
        pwd.getpwnam(UNPRIVILEGED_USER)
    except KeyError:
        return f"there is no user {UNPRIVILEGED_USER} (E2E_UNPRIVILEGED_USER names another)"
    return ""


class E2ETestCase(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="e2e-"))
        self.installs = []

    def tearDown(self):
        passed = self._outcome.success if hasattr(self._outcome, "success") else True
        for installed in self.installs:
            if passed:
                installed.remove()
            else:
                print(f"the prefix of the failed test stays for a look: {installed.prefix}", file=sys.stderr)
        shutil.rmtree(self.work, ignore_errors=True)

    def package(self, name="pkg") -> Package:
        return Package(self.work / name)

    def install(self, program, *args, **kwargs) -> Installed:
        installed = install(program, *args, **kwargs)
        self.installs.append(installed)
        return installed

    def install_plain(self, program) -> Installed:
        installed = install_plain(program)
        self.installs.append(installed)
        return installed
