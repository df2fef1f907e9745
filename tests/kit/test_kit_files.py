"""The kit's documents and language pack against the code they describe: MANIFEST.md and
manifest.schema.json are what the vocabulary makes, the schema accepts every manifest pkgtool
accepts and refuses what it refuses for its shape, and the English pack has a text for every code
the wizard, the installer and the uninstaller ask for. Runs natively (pkgtool, Debian's
python3-jsonschema)."""
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

import jsonschema

ROOT = pathlib.Path(__file__).resolve().parents[2]
KIT = ROOT / "kit"
PKGTOOL = os.environ.get("PKGTOOL", str(ROOT / "build/native/tools/pkgtool/pkgtool"))
MANIFEST_DOCS = os.environ.get("MANIFEST_DOCS", str(ROOT / "build/native/tools/pkgtool/manifest-docs"))


def schema():
    return json.loads((KIT / "manifest.schema.json").read_text(encoding="utf-8"))


def schema_accepts(manifest) -> bool:
    return jsonschema.Draft7Validator(schema()).is_valid(manifest)


class KitFiles(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="kit-files-"))
        self.addCleanup(shutil.rmtree, self.work, True)

    def pkgtool(self, *args):
        return subprocess.run([PKGTOOL, *map(str, args)], cwd=self.work, capture_output=True)

    def test_reference_and_schema_are_what_the_vocabulary_makes(self):
        made = self.work / "made"
        made.mkdir()
        subprocess.run([MANIFEST_DOCS, str(made)], check=True)
        for name in ("MANIFEST.md", "manifest.schema.json"):
            self.assertEqual((KIT / name).read_bytes(), (made / name).read_bytes(),
                             f"kit/{name} is out of date: run {MANIFEST_DOCS} kit")
        jsonschema.Draft7Validator.check_schema(schema())

    def test_the_schema_accepts_the_fixtures_and_the_starters(self):
        for fixture in ("tests/fixtures/demo/demo.json", "tests/fixtures/sample/sample.json"):
            manifest = json.loads((ROOT / fixture).read_text(encoding="utf-8"))
            errors = [f"{list(e.path)}: {e.message}" for e in jsonschema.Draft7Validator(schema()).iter_errors(manifest)]
            self.assertEqual(errors, [], fixture)
        shutil.copytree(ROOT / "tests/fixtures/demo/files", self.work / "app")
        for n, options in enumerate(([], ["--wizard"], ["--wizard", "--language", "en"])):
            result = self.pkgtool("new", "app", "-o", f"starter{n}.json", *options)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            manifest = json.loads((self.work / f"starter{n}.json").read_text(encoding="utf-8"))
            self.assertTrue(schema_accepts(manifest), options)
            self.assertTrue(manifest["$schema"].endswith("manifest.schema.json"))

    def test_schema_and_pkgtool_agree(self):
        (self.work / "app.exe").write_bytes(b"MZ")
        (self.work / "dist").mkdir()
        (self.work / "dist" / "x.txt").write_bytes(b"x")
        base = {
            "Settings": [{"Section": "", "Key": "产品名称", "Value": "X", "Kind": 0},
                         {"Section": "安装文件夹", "Key": "默认安装路径", "Value": "%PROGRAMFILES%\\%产品名称%", "Kind": 1}],
            "Files": [{"FileName": "D:\\dist\\app.exe", "DestDir": "操作系统\\默认安装文件夹", "Flags": 4, "Source": "app.exe"}],
            "Modules": {"Decompressor": "", "CodecLibrary": "", "Player": "", "Uninstaller": ""},
        }

        def changed(edit):
            manifest = json.loads(json.dumps(base))
            edit(manifest)
            return manifest

        # (what, the change, pkgtool's exit code: 0 built, perhaps with a warning; 3 refused)
        cases = [
            ("as it is", lambda m: None, 0),
            ("a dump's computed fields", lambda m: m.update({"Form": "appended", "Blocks": []}), 0),
            ("a folder entry", lambda m: m["Files"].append({"Folder": "dist", "DestDir": "操作系统\\默认安装文件夹\\all"}), 0),
            ("a fixed place", lambda m: m["Files"][0].update({"DestDir": "指定安装位置\\D:\\Data"}), 0),
            ("a link outside the package", lambda m: m.update({"Shortcuts": [
                {"Location": "开始菜单", "Name": "记事本", "Target": "C:\\Windows\\notepad.exe"}]}), 0),
            ("root key in other letter case", lambda m: m.update({"Registry": [
                {"KeyPath": "我的电脑\\hkey_local_machine\\SOFTWARE\\X", "ValueName": ""}]}), 0),
            ("an unknown field", lambda m: m["Files"][0].update({"Colour": 1}), 3),
            ("an unknown top-level field", lambda m: m.update({"Setting": []}), 3),
            ("a FileType out of range", lambda m: m["Files"][0].update({"FileType": 9}), 3),
            ("Flags out of range", lambda m: m["Files"][0].update({"Flags": 70000}), 3),
            ("a kind as text", lambda m: m["Settings"][0].update({"Kind": "0"}), 3),
            ("a date that is no date", lambda m: m["Files"][0].update({"FileDate": "tomorrow"}), 3),
            ("a destination without a prefix", lambda m: m["Files"][0].update({"DestDir": "{app}\\docs"}), 3),
            ("a fixed place without a drive", lambda m: m["Files"][0].update({"DestDir": "指定安装位置\\docs"}), 3),
            ("a file without a destination", lambda m: m["Files"][0].pop("DestDir"), 3),
            ("a registry path without its display name", lambda m: m.update({"Registry": [
                {"KeyPath": "HKLM\\SOFTWARE\\X", "ValueName": ""}]}), 3),
            ("a location in English", lambda m: m.update({"Shortcuts": [
                {"Location": "Desktop", "Name": "A", "Target": "D:\\dist\\app.exe"}]}), 3),
        ]
        for what, edit, status in cases:
            with self.subTest(what):
                manifest = changed(edit)
                (self.work / "m.json").write_text(json.dumps(manifest, ensure_ascii=False), encoding="utf-8")
                result = self.pkgtool("build", "m.json", "-o", "p.bin", "--no-stub", "--quiet")
                self.assertEqual(result.returncode, status, result.stderr.decode())
                self.assertEqual(schema_accepts(manifest), status == 0)

    def test_the_english_pack_has_every_text_code_in_use(self):
        used = set()
        for folder in ("setup", "uninstaller"):
            for source in (ROOT / folder).rglob("*.cpp"):
                used |= set(re.findall(r'"(0[0-9]{2})"', source.read_text(encoding="utf-8")))
        text = (KIT / "languages" / "English.ini").read_text(encoding="utf-8")
        sections = re.split(r"^\[([^\]]+)\]\s*$", text, flags=re.M)
        self.assertEqual(sections[1::2], ["Language", "中文简体", "English"])

        def lines(section):
            return dict(line.split("=", 1) for line in section.split("\n") if "=" in line and not line.startswith(";"))

        self.assertEqual(lines(sections[2]), {"中文简体": "中文简体", "English": "English"})
        # 中文简体 gives the language dialog back its own texts, the built-in ones.
        self.assertEqual(lines(sections[4]), {"040": "取消(&C)", "052": "语言选择",
                                              "053": "请选择安装向导在安装设置过程中，所显示的语言类型。", "058": "确定(&O)"})
        texts = lines(sections[6])
        self.assertEqual(sorted(used - set(texts)), [], "codes without an English text")
        self.assertEqual(sorted(set(texts) - used), [], "English texts of codes nothing uses")
        for code, english in texts.items():
            self.assertTrue(english.strip() and english.isascii(), code)
            self.assertLess(len(english.encode("gbk")), 2048, code)


if __name__ == "__main__":
    unittest.main()
