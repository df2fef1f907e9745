"""pkgtool winget: the three manifests of the demo's installer, checked field by field against the
rules the winget manifest schema 1.28.0 states (types, enums, patterns, lengths, required fields;
written out here from the published schema, which is not part of this repository), and used as
winget uses them: the installer run with the manifest's switches installs where InstallLocation
says and logs where Log says, and its uninstall entry is the one AppsAndFeaturesEntries names."""
import hashlib
import pathlib
import re
import shlex
import subprocess
import unittest

import yaml

import harness

DEMO = harness.ROOT / "tests" / "fixtures" / "demo" / "demo.json"
UNINSTALL_LIST = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"

IDENTIFIER = r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'
VERSION = r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'
LOCALE = r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$"
URL = r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$"
SHA256 = r"^[A-Fa-f0-9]{64}$"
PART = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
MANIFEST_VERSION = "^" + PART + r"(\." + PART + "){2}$"
RETURN_RESPONSES = ["packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse", "missingDependency",
                    "diskFull", "insufficientMemory", "invalidParameter", "noNetwork", "contactSupport",
                    "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated", "cancelledByUser",
                    "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported", "custom"]
INSTALLER_TYPES = ["msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable", "font"]


def text(pattern=None, low=None, high=None, const=None, enum=None):
    return {"type": str, "pattern": pattern, "min": low, "max": high, "const": const, "enum": enum}


# Each manifest's fields: the rule of each, and which are required.
VERSION_RULES = {
    "PackageIdentifier": text(IDENTIFIER, high=128), "PackageVersion": text(VERSION, high=128),
    "DefaultLocale": text(LOCALE, high=20), "ManifestType": text(const="version"),
    "ManifestVersion": text(MANIFEST_VERSION),
}
VERSION_REQUIRED = list(VERSION_RULES)
SWITCH = text(low=1, high=512)
INSTALLER_RULES = {
    "PackageIdentifier": text(IDENTIFIER, high=128), "PackageVersion": text(VERSION, high=128),
    "InstallerLocale": text(LOCALE, high=20), "InstallerType": text(enum=INSTALLER_TYPES),
    "Scope": text(enum=["user", "machine"]),
    "InstallModes": {"type": list, "max_items": 3, "unique": True,
                     "items": text(enum=["interactive", "silent", "silentWithProgress"])},
    "InstallerSwitches": {"type": dict, "fields": {name: SWITCH for name in (
        "Silent", "SilentWithProgress", "Interactive", "InstallLocation", "Log", "Upgrade", "Repair")} |
        {"Custom": text(low=1, high=2048)}},
    "InstallerSuccessCodes": {"type": list, "max_items": 16, "unique": True, "items": {"type": "return code"}},
    "ExpectedReturnCodes": {"type": list, "max_items": 128, "items": {
        "type": dict, "required": ["InstallerReturnCode", "ReturnResponse"],
        "fields": {"InstallerReturnCode": {"type": "return code"}, "ReturnResponse": text(enum=RETURN_RESPONSES),
                   "ReturnResponseUrl": text(URL, high=2048)}}},
    "UpgradeBehavior": text(enum=["install", "uninstallPrevious", "deny"]),
    "ElevationRequirement": text(enum=["elevationRequired", "elevationProhibited", "elevatesSelf"]),
    "AppsAndFeaturesEntries": {"type": list, "max_items": 128, "unique": True, "items": {"type": dict, "fields": {
        "DisplayName": text(low=1, high=256), "Publisher": text(low=1, high=256),
        "DisplayVersion": text(low=1, high=128), "ProductCode": text(low=1, high=255),
        "UpgradeCode": text(low=1, high=255), "InstallerType": text(enum=INSTALLER_TYPES)}}},
    "Installers": {"type": list, "min_items": 1, "max_items": 1024, "items": {
        "type": dict, "required": ["Architecture", "InstallerUrl", "InstallerSha256"],
        "fields": {"Architecture": text(enum=["x86", "x64", "arm", "arm64", "neutral"]),
                   "InstallerUrl": text(URL, high=2048), "InstallerSha256": text(SHA256)}}},
    "ManifestType": text(const="installer"), "ManifestVersion": text(MANIFEST_VERSION),
}
INSTALLER_REQUIRED = ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"]
LOCALE_RULES = {
    "PackageIdentifier": text(IDENTIFIER, high=128), "PackageVersion": text(VERSION, high=128),
    "PackageLocale": text(LOCALE, high=20), "Publisher": text(low=2, high=256), "PublisherUrl": text(URL, high=2048),
    "PackageName": text(low=2, high=256), "License": text(low=3, high=512), "ShortDescription": text(low=3, high=256),
    "ManifestType": text(const="defaultLocale"), "ManifestVersion": text(MANIFEST_VERSION),
}
LOCALE_REQUIRED = ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName", "License",
                   "ShortDescription", "ManifestType", "ManifestVersion"]


def problems(value, rule, where):
    """What breaks `rule` in `value`, one text per problem, each naming the field."""
    kind = rule["type"]
    if kind == "return code":
        ok = isinstance(value, int) and not isinstance(value, bool) and value != 0 and -2**31 <= value <= 2**32 - 1
        return [] if ok else [f"{where}: {value!r} is no non-zero 32-bit return code"]
    if not isinstance(value, kind):
        return [f"{where}: {value!r} is not a {kind.__name__}"]
    found = []
    if kind is str:
        if rule.get("pattern") and not re.search(rule["pattern"], value):
            found.append(f"{where}: {value!r} does not match {rule['pattern']}")
        if rule.get("min") is not None and len(value) < rule["min"]:
            found.append(f"{where}: {value!r} is shorter than {rule['min']}")
        if rule.get("max") is not None and len(value) > rule["max"]:
            found.append(f"{where}: {value!r} is longer than {rule['max']}")
        if rule.get("const") is not None and value != rule["const"]:
            found.append(f"{where}: {value!r} is not {rule['const']!r}")
        if rule.get("enum") is not None and value not in rule["enum"]:
            found.append(f"{where}: {value!r} is none of {rule['enum']}")
    elif kind is list:
        if len(value) < rule.get("min_items", 0) or len(value) > rule.get("max_items", 10**9):
            found.append(f"{where}: {len(value)} items")
        if rule.get("unique") and len({repr(v) for v in value}) != len(value):
            found.append(f"{where}: items repeat")
        for i, item in enumerate(value):
            found += problems(item, rule["items"], f"{where}[{i}]")
    elif kind is dict:
        found += fields_problems(value, rule["fields"], rule.get("required", []), where)
    return found


def fields_problems(document, rules, required, where=""):
    found = [f"{where}{name}: required, missing" for name in required if name not in document]
    for name, value in document.items():
        if name not in rules:
            found.append(f"{where}{name}: no field of this manifest")
        else:
            found += problems(value, rules[name], f"{where}{name}")
    return found


class Winget(harness.E2ETestCase):
    def winget(self, *args):
        return subprocess.run([harness.PKGTOOL, "winget", *map(str, args)], capture_output=True, timeout=120)

    def test_the_demos_manifests_keep_the_schemas_rules_and_work_as_winget_uses_them(self):
        program = self.work / "out" / "demo-setup.exe"
        program.parent.mkdir()
        built = subprocess.run([harness.PKGTOOL, "build", str(DEMO), "-o", str(program), "--stub", harness.SETUP,
                                "--modules-dir", harness.MODULES, "--quiet"], capture_output=True, timeout=600,
                               cwd=DEMO.parent)
        self.assertEqual(built.returncode, 0, built.stderr.decode(errors="replace"))
        url = "https://downloads.example.com/demo-setup.exe"
        folder = self.work / "manifests"
        written = self.winget(program, "--url", url, "-o", folder)
        self.assertEqual(written.returncode, 0, written.stderr.decode(errors="replace"))

        ident = "示例软件工作室.示例记事本"
        names = sorted(p.name for p in folder.iterdir())
        self.assertEqual(names, sorted([ident + ".yaml", ident + ".installer.yaml", ident + ".locale.zh-CN.yaml"]))
        version = yaml.safe_load((folder / (ident + ".yaml")).read_text(encoding="utf-8"))
        installer = yaml.safe_load((folder / (ident + ".installer.yaml")).read_text(encoding="utf-8"))
        locale = yaml.safe_load((folder / (ident + ".locale.zh-CN.yaml")).read_text(encoding="utf-8"))
        for name, document, rules, required in (("version", version, VERSION_RULES, VERSION_REQUIRED),
                                                ("installer", installer, INSTALLER_RULES, INSTALLER_REQUIRED),
                                                ("defaultLocale", locale, LOCALE_RULES, LOCALE_REQUIRED)):
            with self.subTest(manifest=name):
                self.assertEqual(fields_problems(document, rules, required), [])
                self.assertEqual(document["ManifestVersion"], "1.28.0")
                self.assertEqual((document["PackageIdentifier"], document["PackageVersion"]), (ident, "1.2"))
        self.assertEqual(version["DefaultLocale"], locale["PackageLocale"])

        # What the issue asks of the installer manifest, and what is true of this installer.
        self.assertEqual((installer["InstallerType"], installer["Scope"], installer["ElevationRequirement"],
                          installer["UpgradeBehavior"]), ("exe", "machine", "elevatesSelf", "install"))
        switches = installer["InstallerSwitches"]
        self.assertEqual((switches["Silent"], switches["SilentWithProgress"], switches["InstallLocation"]),
                         ("/S", "/S", "/D=<INSTALLPATH>"))
        self.assertIn("/LOG=<LOGPATH>", switches["Log"])
        codes = {c["InstallerReturnCode"]: c["ReturnResponse"] for c in installer["ExpectedReturnCodes"]}
        self.assertEqual(codes, {1: "contactSupport", 2: "cancelledByUser", 3: "invalidParameter",
                                 4: "invalidParameter", 5: "missingDependency", 6: "packageInUse",
                                 7: "contactSupport", 1618: "installInProgress", 3010: "rebootRequiredToFinish"})
        [entry] = installer["AppsAndFeaturesEntries"]
        [only] = installer["Installers"]
        self.assertEqual(only["InstallerUrl"], url)
        self.assertEqual(only["InstallerSha256"], hashlib.sha256(program.read_bytes()).hexdigest().upper())
        self.assertEqual(only["Architecture"], "x86" if harness.IS_32BIT else "x64")
        self.assertEqual((locale["Publisher"], locale["PackageName"], locale["PublisherUrl"]),
                         ("示例软件工作室", "示例记事本", "http://www.example.com/"))

        # Printed, the same three documents.
        printed = self.winget(program, "--url", url)
        self.assertEqual(printed.returncode, 0, printed.stderr.decode(errors="replace"))
        self.assertEqual(list(yaml.safe_load_all(printed.stdout.decode("utf-8"))), [version, installer, locale])

        # As winget runs it: the silent switch, the log and the location with blanks in them.
        line = " ".join([switches["Silent"], switches["Log"].replace("<LOGPATH>", "C:\\winget logs\\demo.log"),
                         switches["InstallLocation"].replace("<INSTALLPATH>", "C:\\WinGet Apps\\示例记事本")])
        # (winget makes the log's folder before it starts the installer.)
        installed = self.install(program, *shlex.split(line.replace("\\", "\\\\")), timeout=180,
                                 windows_exit_code=True,
                                 prepare=lambda prefix: (prefix / "drive_c" / "winget logs").mkdir())
        self.assertEqual(installed.exit_code, 0, installed.output)
        self.assertTrue(installed.host("C:\\WinGet Apps\\示例记事本\\notepad.exe").exists())
        self.assertIn("退出代码：0（完成）", installed.host("C:\\winget logs\\demo.log").read_text(encoding="utf-8"))
        values = installed.registry(UNINSTALL_LIST + entry["ProductCode"])
        self.assertEqual({name: values[name][1] for name in ("DisplayName", "Publisher", "DisplayVersion")},
                         {name: entry[name] for name in ("DisplayName", "Publisher", "DisplayVersion")})
        self.assertEqual(values["InstallLocation"][1], "C:\\WinGet Apps\\示例记事本")

    def test_what_winget_would_refuse_is_named_and_nothing_is_written(self):
        pkg = self.package()
        pkg.setting("", "产品名称", "无卸载")
        pkg.setting("", "产品版本号", "1.0")
        pkg.setting("", "作者名称", "某公司")
        program = pkg.build()
        cases = [
            (["--url", "https://example.com/a.exe"], 5, "uninstall entry"),
            (["--url", "ftp://example.com/a.exe", "--id", "A.B"], 5, "InstallerUrl"),
            ([], 2, "--url"),
        ]
        for args, code, named in cases:
            with self.subTest(args=args):
                folder = self.work / "refused"
                result = self.winget(program, *args, "-o", folder)
                self.assertEqual(result.returncode, code, result.stderr.decode(errors="replace"))
                self.assertIn(named, result.stderr.decode(errors="replace"))
                self.assertFalse(folder.exists())


if __name__ == "__main__":
    unittest.main()
