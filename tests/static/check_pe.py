#!/usr/bin/python3
"""Static checks of the Windows build outputs that the tests under Wine cannot see.

Both builds also run under Wine, but a run shows a fault only where it reaches it; what the files
must hold is checked on the files themselves:
  * every .exe/.dll of the win32 build is a 32-bit PE (machine 0x14c), of win64 a 64-bit one (0x8664);
  * the named exports of the modules are undecorated on both targets (no "name@20");
  * the programs import nothing but system DLLs (the static runtime leaves no mingw DLL behind);
  * setup imports no function of Windows Vista or later that it looks up at run time instead, so
    that it still starts on Windows XP;
  * setup delay-loads the window and COM libraries (a silent install never loads them) and
    imports none of them the ordinary way; the uninstaller likewise the window library, and no
    COM library at all;
  * every address slot of every delay-load descriptor points into a code section of its image
    (the load thunk it starts with): a zero slot is a jump to address 0 at the first call.

usage: check_pe.py BUILD_ROOT       (the folder holding win32/ and win64/)
"""
import pathlib
import re
import struct
import sys

import pefile

MACHINE = {"win32": 0x14C, "win64": 0x8664}

# DLLs a program of ours may import: Windows' own. Anything else (libgcc_s, libstdc++,
# libwinpthread) would have to be shipped beside the program.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
    "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "shlwapi.dll", "winmm.dll", "msvcrt.dll",
    "version.dll", "uuid.dll", "ws2_32.dll", "rpcrt4.dll", "msimg32.dll", "gdiplus.dll",
    "api-ms-win-crt-runtime-l1-1-0.dll", "bcrypt.dll", "userenv.dll", "shcore.dll",
}

# Programs that run from folders others may write to (setup from download folders, the uninstaller
# with administrator rights from the install folder) import only DLLs that Windows always takes
# from its system folder (its known DLLs); anything else they load themselves after restricting
# the search.
# shell32 is one of them on Windows, but Wine binds what it forwards to (shcore.dll) from the
# program's folder, so our programs load it themselves too.
KNOWN_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "ole32.dll",
    "oleaut32.dll", "msvcrt.dll", "comdlg32.dll", "shlwapi.dll", "ws2_32.dll", "rpcrt4.dll",
    "imm32.dll", "wininet.dll", "urlmon.dll", "normaliz.dll", "psapi.dll", "setupapi.dll",
    "imagehlp.dll", "wldap32.dll", "nsi.dll", "sechost.dll", "usp10.dll", "lpk.dll", "msctf.dll",
    "clbcatq.dll", "iertutil.dll",
}
KNOWN_DLLS_ONLY = {"setup.exe", "uninstall.exe"}

# Functions newer than Windows XP that setup looks up at run time: a static import of one would
# keep setup from starting there at all.
LOOKED_UP_AT_RUN_TIME = {"SetFileInformationByHandle", "SetDefaultDllDirectories"}

# Loaded by setup with its first window, message box or COM call, never at start: under Wine a
# process that has them from the start keeps the session's desktop alive for two seconds after
# it ends. The uninstaller delay-loads the window library it uses for its messages.
WINDOW_AND_COM_DLLS = {"user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll"}
DELAY_LOADED = {"setup.exe": WINDOW_AND_COM_DLLS, "uninstall.exe": {"user32.dll"}}

# Expected exports of the auxiliary modules, by file name.
EXPORTS = {
    "unmxzip.dll": {"unMxZipBuff", "FreeMxZipBuff"},
    "player.dll": {"StartPlay", "StopPlay", "Resume"},
}

# Third-party files built elsewhere and only checked for their machine type.
THIRD_PARTY = {"liblzma-5.dll"}


def outputs(build: pathlib.Path):
    for path in sorted(build.rglob("*")):
        if path.suffix.lower() not in (".exe", ".dll") or not path.is_file():
            continue
        parts = set(path.relative_to(build).parts)
        if "CMakeFiles" in parts or "wine-prefixes" in parts or "_deps" in parts:
            continue
        yield path


class DelayImport:
    """One delay-load descriptor: the DLL, its functions by name, the initial address slots and
    where they lie (the address table's address relative to the image)."""

    def __init__(self, dll, functions, slots, address_table):
        self.dll, self.functions, self.slots, self.address_table = dll, functions, slots, address_table


def code_ranges(pe):
    """The [start, end) address ranges (relative to the image) of the executable sections."""
    executable = 0x20000000  # IMAGE_SCN_MEM_EXECUTE
    return [(s.VirtualAddress, s.VirtualAddress + max(s.Misc_VirtualSize, s.SizeOfRawData))
            for s in pe.sections if s.Characteristics & executable]


def unfilled_slots(pe, delayed):
    """(DLL, function, slot value) of every delay-load address slot that does not point into a
    code section of the image."""
    base, ranges = pe.OPTIONAL_HEADER.ImageBase, code_ranges(pe)
    bad = []
    for entry in delayed:
        for function, value in zip(entry.functions, entry.slots):
            rva = value - base
            if not any(start <= rva < end for start, end in ranges):
                bad.append((entry.dll, function, value))
    return bad


IMAGE_SCN_MEM_DISCARDABLE = 0x02000000
EXPORTED_NAME = re.compile(r"^(#\d+|[A-Za-z_?@$][A-Za-z0-9_?@$]*)$")


def delay_imports(pe):
    """The delay-load descriptors of a program as DelayImport values.

    The GNU linker leaves the data directory entry of delay imports empty, so the descriptors
    (eight 32-bit fields: attributes 1 for addresses relative to the image, DLL name, module
    handle, address table, name table, bound and unload tables, time stamp) are found by their
    shape: 4-aligned, attributes 1, and the four addresses inside the image, the first naming an
    ASCII DLL name."""
    image = pe.get_memory_mapped_image()
    size = len(image)
    pointer = 8 if pe.FILE_HEADER.Machine == 0x8664 else 4
    ordinal_flag = 1 << (pointer * 8 - 1)

    def text_at(rva):
        end = image.find(b"\0", rva, rva + 256)
        return image[rva:end] if end > rva else b""

    found = []
    for section in pe.sections:
        # Debug information is not loaded and holds any bytes; a descriptor lies in loaded data.
        if section.Characteristics & IMAGE_SCN_MEM_DISCARDABLE:
            continue
        start = section.VirtualAddress
        for offset in range(start, start + section.Misc_VirtualSize - 32, 4):
            attributes, name, module, address_table, name_table = struct.unpack_from("<5I", image, offset)
            if attributes != 1 or not all(0 < rva < size for rva in (name, module, address_table, name_table)):
                continue
            dll = text_at(name)
            if not dll.lower().endswith(b".dll") or not dll.isascii():
                continue
            # The name table and the address table run side by side, one pointer-sized entry a
            # function, up to the name table's zero entry.
            functions, slots = [], []
            index = 0
            while name_table + (index + 1) * pointer <= size and address_table + (index + 1) * pointer <= size:
                at = index * pointer
                thunk = int.from_bytes(image[name_table + at:name_table + at + pointer], "little")
                if thunk == 0:
                    break
                if thunk & ordinal_flag or thunk + 2 >= size:
                    functions.append(f"#{thunk & 0xFFFF}")
                else:
                    functions.append(text_at(thunk + 2).decode("ascii", "replace"))
                slots.append(int.from_bytes(image[address_table + at:address_table + at + pointer], "little"))
                index += 1
            # A DLL exports names of the C kind or ordinals: bytes of that shape that name other
            # text (a string table of a large test program) are no descriptor.
            if not functions or not all(EXPORTED_NAME.match(function) for function in functions):
                continue
            found.append(DelayImport(dll.decode().lower(), functions, slots, address_table))
    return found


def check(build: pathlib.Path, machine: int, problems: list) -> int:
    count = 0
    for path in outputs(build):
        count += 1
        check_file(path, machine, problems)
    return count


def check_file(path: pathlib.Path, machine: int, problems: list):
    """Adds what is wrong with one program or DLL of a build to `problems`."""
    pe = pefile.PE(str(path), fast_load=True)
    pe.parse_data_directories(directories=[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
    if pe.FILE_HEADER.Machine != machine:
        problems.append(f"{path}: machine 0x{pe.FILE_HEADER.Machine:x}, expected 0x{machine:x}")
    if path.name in THIRD_PARTY:
        return
    is_setup = path.name.lower() == "setup.exe"
    imports = [(entry.dll.decode().lower(), [f.name.decode() for f in entry.imports if f.name])
               for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
    delayed = delay_imports(pe)
    for dll, functions in imports + [(d.dll, d.functions) for d in delayed]:
        if dll not in SYSTEM_DLLS and not dll.startswith("api-ms-win-"):
            problems.append(f"{path}: imports {dll}, which is not a system DLL")
        if path.name.lower() in KNOWN_DLLS_ONLY and dll not in KNOWN_DLLS:
            problems.append(f"{path}: imports {dll}, which Windows may load from the program's folder")
        if is_setup:
            for name in set(functions) & LOOKED_UP_AT_RUN_TIME:
                problems.append(f"{path}: imports {name} from {dll}, which Windows XP lacks")
    delay_loaded = DELAY_LOADED.get(path.name.lower())
    if delay_loaded is not None:
        for dll in WINDOW_AND_COM_DLLS & {dll for dll, _ in imports}:
            problems.append(f"{path}: imports {dll} at start instead of delay-loading it")
        for dll in delay_loaded - {d.dll for d in delayed}:
            problems.append(f"{path}: does not delay-load {dll}")
    bad = unfilled_slots(pe, delayed)
    if bad:
        shown = ", ".join(f"{dll}!{function}=0x{value:x}" for dll, function, value in bad[:5])
        problems.append(f"{path}: {len(bad)} delay-load address slots point outside the code"
                        f" (a call through them jumps there): {shown}")
    wanted = EXPORTS.get(path.name.lower())
    if wanted:
        names = {s.name.decode() for s in getattr(pe, "DIRECTORY_ENTRY_EXPORT", None).symbols
                 if s.name} if hasattr(pe, "DIRECTORY_ENTRY_EXPORT") else set()
        missing = wanted - names
        if missing:
            problems.append(f"{path}: exports {sorted(names)}, missing {sorted(missing)}")


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    problems: list = []
    for preset, machine in MACHINE.items():
        build = root / preset
        if not build.is_dir():
            problems.append(f"{build}: not built")
            continue
        count = check(build, machine, problems)
        if count == 0:
            problems.append(f"{build}: no .exe or .dll found")
        print(f"{preset}: {count} PE files checked")
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
