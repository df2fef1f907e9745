#!/usr/bin/python3
"""Packs the sample application with pkgtool, installs it silently under Wine and reports.

Called by scripts/demo after the build."""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
PKGTOOL = pathlib.Path(os.environ.get("DEMO_BUILD_NATIVE", ROOT / "build" / "native")).resolve() / "tools" / "pkgtool" / "pkgtool"
# The Windows build to install (scripts/demo picks the 32-bit product where it runs).
WINDOWS_BUILD = pathlib.Path(os.environ.get("DEMO_BUILD_WINDOWS", ROOT / "build" / "win32")).resolve()
SETUP = WINDOWS_BUILD / "setup" / "setup.exe"
MODULES = WINDOWS_BUILD / "modules"
# The harness tells the build by its setup.exe: where a 32-bit program's files and keys land.
os.environ["E2E_SETUP"] = str(SETUP)
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import harness  # noqa: E402
import uninstall_log  # noqa: E402
import walk  # noqa: E402

SAMPLE = ROOT / "tests" / "fixtures" / "demo" / "demo.json"
APP = harness.PROGRAM_FILES + "\\示例记事本"
UNINSTALLER = APP + "\\卸载 示例记事本.exe"
USER_DIR = "%USERPROFILE%"  # the user's profile folder, taken from the prefix (harness.Installed.expand)
PROGRAMS = USER_DIR + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\示例记事本"
DESKTOP = USER_DIR + "\\Desktop"
LOG = APP + "\\卸载 示例记事本.log"
PAGES = ("欢迎页面", "安装协议", "软件使用说明", "开始菜单文件夹", "安装组件包", "安装文件夹", "附加任务", "确认安装",
         "安装进程", "安装结束")
# The documents the agreement and readme pages show travel in the package as support files; the
# settings name them by their build paths, which the installer points at the unpacked copies.
DOCUMENTS = (("安装协议", "协议文件", "D:\\工程\\记事本\\许可协议.txt", SAMPLE.parent / "licence.txt"),
             ("软件使用说明", "说明文件", "D:\\工程\\记事本\\安装说明.txt", SAMPLE.parent / "files" / "docs" / "说明.txt"))


def show_tree(installed, windows_path):
    root = installed.host(windows_path)
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root)
        shown = windows_path + "\\" + str(relative).replace("/", "\\")
        if path.is_dir():
            print(f"  {shown}\\")
        else:
            print(f"  {shown}  ({path.stat().st_size} bytes)")


def link_target(path):
    info = subprocess.run(["lnkinfo", str(path)], capture_output=True).stdout.decode(errors="replace")
    fields = {}
    for line in info.splitlines():
        if ":" in line:
            key, _, value = line.strip().partition(":")
            fields[key.strip()] = value.strip()
    return "opens " + fields.get("Icon location", "?") + ", starting in " + fields.get("Working directory", "?")


def uninstall(installed, files_before, keys_before):
    """Runs the installed uninstaller silently and compares the prefix with a fresh one."""
    print(f"== uninstalling: {UNINSTALLER} /S")
    result = installed.wine(UNINSTALLER, "/S")
    # The copy that removes the uninstaller's own file outlives it for a moment.
    harness.wait_for_prefix(installed.prefix)
    meaning = {0: "done", 1: "done, some items stayed", 2: "refused", 3: "cancelled", 4: "failed"}
    print(f"   exit code {result.returncode} ({meaning.get(result.returncode, '?')})")
    files_after, keys_after = harness.snapshot(installed.prefix)
    # Not part of the installation: the installer's copy on drive C:, the temporary folder, and the
    # ".desktop" files Wine's menu builder makes beside desktop links (Wine's, not the installer's).
    temp = installed.expand(USER_DIR + "\\Temp")[3:].replace("\\", "/") + "/"

    def ignored(item):
        return item.startswith(("media", temp)) or item.endswith(".desktop")

    print("== compared with the prefix before the install")
    for what, items in (("files and folders added", files_after - files_before),
                        ("files and folders gone", files_before - files_after),
                        ("registry keys added", keys_after - keys_before),
                        ("registry keys gone", keys_before - keys_after - harness.WINE_OWN_KEYS)):
        shown = sorted(item.replace("/", "\\") for item in items if not ignored(item))
        print(f"   {what}: {', '.join(shown) if shown else 'none'}")
    for item in sorted(files_after):
        if item.startswith(temp + "~uninstall") and item.endswith(".exe"):
            shown = "C:\\" + item.replace("/", "\\")
            print(f"   the uninstaller's finishing copy waits for the next start of Windows: {shown}")


def with_pages(work):
    """The sample's manifest with all ten pages listed and the agreement and readme documents
    added, written to the work folder (its file sources made absolute, since they are relative to
    the sample's folder)."""
    manifest = json.loads(SAMPLE.read_text(encoding="utf-8"))
    for entry in manifest["Files"]:
        if entry.get("Source"):
            entry["Source"] = str((SAMPLE.parent / entry["Source"]).resolve())
    manifest["Settings"] += [{"Section": page, "Key": "", "Value": "", "Kind": 3} for page in PAGES]
    for section, key, build_path, source in DOCUMENTS:
        manifest["Settings"].append({"Section": section, "Key": key, "Value": build_path, "Kind": 1})
        manifest["Files"].append({"FileName": build_path, "DestDir": "", "FileType": 2, "Flags": 0,
                                  "Source": str(source.resolve())})
    path = work / "demo-wizard.json"
    path.write_text(json.dumps(manifest, ensure_ascii=False, indent=1), encoding="utf-8")
    return path


def second_version(work):
    """The sample at version 2.0: notepad.exe changed, words.txt and the readme's shortcut dropped,
    a plug-in, a value and a shortcut added, the version value raised. Written to the work folder
    (its file sources made absolute)."""
    manifest = json.loads(SAMPLE.read_text(encoding="utf-8"))
    for entry in manifest["Files"]:
        if entry.get("Source"):
            entry["Source"] = str((SAMPLE.parent / entry["Source"]).resolve())
    for setting in manifest["Settings"]:
        if setting["Section"] == "" and setting["Key"] == "产品版本号":
            setting["Value"] = "2.0"
    program = work / "notepad-2.0.exe"
    program.write_bytes((SAMPLE.parent / "files" / "notepad.exe").read_bytes() + b" 2.0")
    plugin = work / "拼写检查.dat"
    plugin.write_bytes("拼写检查 2.0".encode("gbk"))
    files = [entry for entry in manifest["Files"] if not entry["FileName"].endswith("words.txt")]
    for entry in files:
        if entry["FileName"].endswith("notepad.exe"):
            entry["Source"] = str(program)
    files.append({"FileName": "D:\\工程\\记事本\\拼写检查.dat", "DestDir": "操作系统\\默认安装文件夹\\插件",
                  "FileType": 0, "Flags": 4, "Source": str(plugin)})
    manifest["Files"] = files
    for entry in manifest["Registry"]:
        if entry["ValueName"] == "Version":
            entry["ValueData"] = "00020000"
    manifest["Registry"].append({"KeyPath": "我的电脑\\HKEY_CURRENT_USER\\Software\\示例软件工作室\\示例记事本",
                                 "ValueName": "Spelling", "ValueData": "on", "ValueType": 0})
    manifest["Shortcuts"] = [s for s in manifest["Shortcuts"] if s["Name"] != "使用说明"]
    manifest["Shortcuts"].append({"Location": "开始菜单", "Name": "拼写检查", "Target": "D:\\工程\\记事本\\拼写检查.dat",
                                  "Kind": 0})
    path = work / "demo-2.0.json"
    path.write_text(json.dumps(manifest, ensure_ascii=False, indent=1), encoding="utf-8")
    return path


def upgrade(installed, work, options):
    """Installs version 2.0 over the installed sample in the same prefix and shows what the one
    log holds of each version."""
    installer = work / "示例记事本 2.0 安装程序.exe"
    print("== packing version 2.0: notepad.exe changed, data\\words.txt and the readme's shortcut dropped, "
          "插件\\拼写检查.dat, a value and a shortcut added")
    subprocess.run([str(PKGTOOL), "build", str(second_version(work)), "-o", str(installer), "--stub", str(SETUP),
                    "--method", options.method, "--modules-dir", str(MODULES)], check=True)
    media = installed.prefix / "drive_c" / "media2"
    media.mkdir()
    shutil.copy2(installer, media / installer.name)
    before = uninstall_log.read_log(installed.host(LOG).read_bytes())
    print(f"== installing version 2.0 over it silently: C:\\media2\\{installer.name} /S")
    result = installed.wine(f"C:\\media2\\{installer.name}", "/S", "/LOG=C:\\media2\\upgrade.log", timeout=300)
    harness.wait_for_prefix(installed.prefix)
    print(f"   setup.exe exit code {result.returncode}")
    if result.returncode != 0:
        print(result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace"))
        sys.exit(1)
    for line in installed.host("C:\\media2\\upgrade.log").read_text(encoding="utf-8").splitlines():
        if "早期安装" in line or "撤销记录" in line:
            print("   log: " + line.split(" ", 2)[-1])
    key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + before["key"]
    print(f"   the entry names version {installed.registry(key).get('DisplayVersion', ('', '?'))[1]}")
    after = uninstall_log.read_log(installed.host(LOG).read_bytes())
    print(f"== the one uninstall log: {len(after['files'])} file and folder entries, {len(after['regs'])} registry "
          f"entries (version 1.2's own log had {len(before['files'])} and {len(before['regs'])})")
    logged = {name for name, _, _ in after["files"]}
    for path in (APP + "\\data\\words.txt", PROGRAMS + "\\使用说明.lnk"):
        shown = installed.expand(path)
        print(f"  version 1.2's {shown}, which 2.0 no longer installs: "
              f"{'on disk' if installed.host(path).exists() else 'gone'}, "
              f"{'in the log for the uninstall' if shown in logged else 'NOT in the log'}")


def walk_wizard(installer):
    """Enter on every page takes its defaults ("我同意" on the agreement page, "安装" on the ready
    page, which starts the install on the progress page); Enter on the finish page, once the run
    has written the uninstall log (its last step), closes the wizard."""
    settings = json.loads(SAMPLE.read_text(encoding="utf-8"))["Settings"]
    product = next(s["Value"] for s in settings if s["Section"] == "" and s["Key"] == "产品名称")
    caption = walk.wizard_caption(product)
    print(f"== walking the wizard {caption} by keys on a screen of its own: Enter on the welcome, "
          "agreement, readme, start-menu folder, components, install folder, tasks and ready pages, "
          "the progress page installs, Enter on the finish page")

    def installed_by_now(prefix):
        return harness.Installed(prefix, None, "").host(LOG).exists()

    try:
        keys = [walk.Key("Return", caption) for _ in range(8)]
        keys.append(walk.Key("Return", caption, ready=installed_by_now))
        return walk.walk_installer(installer, keys, name="demo-wizard")
    except walk.WalkFailed as failure:
        print(f"   the walk failed: {failure}")
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--method", default="1", choices=["0", "1", "2"])
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--wizard", action="store_true",
                        help="list all ten wizard pages and walk them by keys")
    parser.add_argument("--upgrade", action="store_true",
                        help="install version 2.0 over the sample before the uninstall")
    options = parser.parse_args()

    # The work folder and the prefix go at the end, also when the demo stops early, unless --keep.
    work = pathlib.Path(tempfile.mkdtemp(prefix="demo-"))
    made = [work]
    try:
        run(options, work, made)
    finally:
        if options.keep:
            print("== kept: " + ", ".join(str(path) for path in made))
        else:
            for path in made:
                shutil.rmtree(path, ignore_errors=True)


def run(options, work, made):
    installer = work / "示例记事本安装程序.exe"
    manifest = with_pages(work) if options.wizard else SAMPLE
    print(f"== packing {SAMPLE.relative_to(ROOT)}" + (" with the pages " + ", ".join(PAGES) if options.wizard else "")
          + f" with method {options.method}")
    subprocess.run([str(PKGTOOL), "build", str(manifest), "-o", str(installer), "--stub", str(SETUP),
                    "--method", options.method, "--modules-dir", str(MODULES)], check=True)
    print(f"   {installer.name}: {installer.stat().st_size} bytes "
          f"({harness.TARGET} setup.exe {SETUP.stat().st_size} bytes + package)")

    template = harness.fresh_prefix()
    files_before, keys_before = harness.snapshot(template)
    shutil.rmtree(template, ignore_errors=True)
    if options.wizard:
        installed = walk_wizard(installer)
    else:
        print("== installing silently in a fresh Wine prefix")
        installed = harness.install(installer, "-1")
    made.append(installed.prefix)
    print(f"   setup.exe exit code {installed.exit_code}")
    if installed.exit_code != 0:
        print(installed.output)
        sys.exit(1)

    print("== files and folders")
    show_tree(installed, APP)
    print("== registry values")
    for key in ("HKEY_LOCAL_MACHINE\\SOFTWARE\\示例软件工作室\\示例记事本",
                "HKEY_CURRENT_USER\\Software\\示例软件工作室\\示例记事本"):
        for name, (kind, data) in installed.registry(key).items():
            shown = data.hex(" ") if isinstance(data, bytes) else data
            print(f"  {harness.registry_view(key)}\\{name} = {kind} {shown}")
    print("== shortcuts")
    for folder in (PROGRAMS, DESKTOP):
        for path in sorted(p for p in installed.host(folder).glob("*") if p.suffix in (".lnk", ".url")):
            shown = installed.expand(folder) + "\\" + path.name
            if path.suffix == ".lnk":
                print(f"  {shown}\n      {link_target(path)}")
            else:
                print(f"  {shown}\n      {path.read_bytes().decode('gbk').strip()!r}")
    key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" \
          "5B0C6E2A-3F1D-4C8B-9E7A-2D4F6A8C0E1B"
    print(f"== Windows uninstall entry ({harness.registry_view(key)})")
    for name, (kind, data) in installed.registry(key).items():
        print(f"  {name} = {data}")
    print("== uninstall log")
    log = uninstall_log.read_log(installed.host(APP + "\\卸载 示例记事本.log").read_bytes())
    print(f"  product {log['product']}, key {log['key']}")
    for name, kind, flags in log["files"]:
        print(f"  {'folder' if kind else 'file  '} {name}" + (f"  (flags 0x{flags:04x})" if flags else ""))
    for key_path, value in log["regs"]:
        print(f"  value  {key_path}\\{value}" if value else f"  key    {key_path}")
    if options.upgrade:
        upgrade(installed, work, options)
    uninstall(installed, files_before, keys_before)


if __name__ == "__main__":
    main()
