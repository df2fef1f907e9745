"""Installers people can ship: code-signed with osslsigncode (a throwaway certificate made with
openssl), in each of the three forms, install exactly what the unsigned ones install; the
resource form comes from pkgtool alone, no Windows program involved. An outside reader
(python3-pefile) finds the package resource, the icon and the version information pkgtool wrote,
and a checksum that matches the file."""
import pathlib
import shutil
import struct
import subprocess
import unittest

import pefile

import harness
import other_builder
import test_silent_install

OVERWRITE = 0x0004
APP_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\签名测试"


def sample_package(pkg: harness.Package):
    pkg.setting("", "产品名称", "签名测试")
    pkg.setting("安装文件夹", "默认安装路径", "C:\\Signed App")
    pkg.file("app.exe", b"MZ signed application", "操作系统\\默认安装文件夹", flags=OVERWRITE)
    pkg.file("data.bin", bytes(range(256)) * 700, "操作系统\\默认安装文件夹\\数据", flags=OVERWRITE)
    pkg.folder("操作系统\\默认安装文件夹\\空目录")
    pkg.registry("我的电脑\\" + APP_KEY, "InstallDir", "[安装文件夹]")


class Signer:
    """A throwaway code-signing certificate and the two osslsigncode commands."""

    def __init__(self, folder: pathlib.Path):
        folder.mkdir(parents=True, exist_ok=True)
        self.key, self.cert = folder / "key.pem", folder / "cert.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=Setup Test Signer", "-addext", "extendedKeyUsage=codeSigning",
                        "-keyout", str(self.key), "-out", str(self.cert)], check=True, capture_output=True)

    def sign(self, program: pathlib.Path, into: pathlib.Path) -> pathlib.Path:
        """Signs `program` as `into`/<same name>, with whatever lies beside it copied along."""
        shutil.copytree(program.parent, into)
        signed = into / program.name
        signed.unlink()
        subprocess.run(["osslsigncode", "sign", "-certs", str(self.cert), "-key", str(self.key),
                        "-n", "Setup Test", "-in", str(program), "-out", str(signed)],
                       check=True, capture_output=True)
        return signed

    def verify(self, program: pathlib.Path) -> subprocess.CompletedProcess:
        return subprocess.run(["osslsigncode", "verify", "-CAfile", str(self.cert), "-in", str(program)],
                              capture_output=True)


def installed_state(installed: harness.Installed):
    """The install folder's files with their bytes, and the application's registry values."""
    root = installed.host("C:\\Signed App")
    files = {str(p.relative_to(root)): (p.read_bytes() if p.is_file() else None) for p in root.rglob("*")}
    return files, installed.registry(APP_KEY)


def pkgtool(*args) -> subprocess.CompletedProcess:
    return subprocess.run([harness.PKGTOOL, *map(str, args)], capture_output=True)


def icon_file(sizes) -> bytes:
    """An .ico with one 32-bit bitmap image per size: a gradient, and an opaque AND mask."""
    images = []
    for size in sizes:
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytes((x * 255 // size, y * 255 // size, 128, 255) [i] for y in range(size) for x in range(size)
                       for i in range(4))
        mask = bytes(((size + 31) // 32 * 4) * size)
        images.append(header + pixels + mask)
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return data + b"".join(images)


ICON_SIZES = [16, 32, 48]


class Resources:
    """What pefile reads from a program: resource types, icon group, version strings, checksum."""

    def __init__(self, program: pathlib.Path):
        pe = pefile.PE(str(program))
        self.checksum_matches = pe.OPTIONAL_HEADER.CheckSum == pe.generate_checksum()
        self.named = {}
        self.icon_group = []
        for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name in entry.directory.entries:
                data = name.directory.entries[0].data.struct
                raw = pe.get_data(data.OffsetToData, data.Size)
                if entry.name is not None:
                    self.named[(str(entry.name), str(name.name))] = raw
                elif entry.id == pefile.RESOURCE_TYPE["RT_GROUP_ICON"]:
                    count = struct.unpack_from("<H", raw, 4)[0]
                    self.icon_group = [raw[6 + 14 * i] for i in range(count)]
        self.version = {}
        for info in getattr(pe, "FileInfo", [[]])[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    self.version.update({k.decode(): v.decode() for k, v in table.entries.items()})
        self.fixed_version = None
        if hasattr(pe, "VS_FIXEDFILEINFO"):
            fixed = pe.VS_FIXEDFILEINFO[0]
            self.fixed_version = (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                                  fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)


class Signing(harness.E2ETestCase):
    def check_signed_installs_the_same(self, program: pathlib.Path):
        signer = Signer(self.work / "keys")
        signed = signer.sign(program, self.work / "signed")
        self.assertGreater(signed.stat().st_size, program.stat().st_size)
        verified = signer.verify(signed)
        self.assertEqual(verified.returncode, 0, verified.stdout.decode(errors="replace"))

        unsigned_install = self.install(program)
        self.assertEqual(unsigned_install.exit_code, 0, unsigned_install.output)
        signed_install = self.install(signed)
        self.assertEqual(signed_install.exit_code, 0, signed_install.output)
        files, values = installed_state(signed_install)
        self.assertIn("数据/data.bin", files)
        self.assertEqual(values.get("InstallDir"), ("REG_SZ", "C:\\Signed App"))
        self.assertEqual(installed_state(signed_install), installed_state(unsigned_install))
        return signed

    def test_signed_appended_installer_installs_what_the_unsigned_one_installs(self):
        pkg = self.package()
        sample_package(pkg)
        program = pkg.build()
        self.assertEqual(program.stat().st_size % 8, 0, "signing would pad between trailer and table")
        signed = self.check_signed_installs_the_same(program)

        verified = pkgtool("verify", signed)
        self.assertEqual(verified.returncode, 0, verified.stderr.decode(errors="replace"))
        self.assertIn("signature: present", verified.stdout.decode())
        self.assertIn("signature: none", pkgtool("verify", program).stdout.decode())
        dumped = pkgtool("dump", signed)
        self.assertEqual(dumped.returncode, 0, dumped.stderr.decode(errors="replace"))

    def test_unaligned_installer_of_another_builder_installs_also_when_signed(self):
        pkg = self.package()
        sample_package(pkg)
        bare = pkg.build(stub=False)
        signer = Signer(self.work / "keys")
        unsigned_state = None
        # Signing pads 3 zero bytes before the table; with 5, the 96 bytes before the table also
        # start with a Marker that is not 0 (the real trailer's Method byte).
        for padding in (3, 5):
            with self.subTest(padding=padding):
                program = other_builder.relay(bare, pathlib.Path(harness.SETUP),
                                              self.work / f"other-{padding}" / "setup.exe", 8 - padding)
                signed = signer.sign(program, self.work / f"signed-{padding}")
                self.assertEqual(signer.verify(signed).returncode, 0)
                with open(signed, "rb") as f:
                    f.seek(program.stat().st_size)
                    self.assertEqual(f.read(padding), bytes(padding), "the signing tool's padding")

                if unsigned_state is None:
                    unsigned_install = self.install(program)
                    self.assertEqual(unsigned_install.exit_code, 0, unsigned_install.output)
                    unsigned_state = installed_state(unsigned_install)
                    self.assertIn("数据/data.bin", unsigned_state[0])
                signed_install = self.install(signed)
                self.assertEqual(signed_install.exit_code, 0, signed_install.output)
                self.assertEqual(installed_state(signed_install), unsigned_state)

                verified = pkgtool("verify", signed)
                self.assertEqual(verified.returncode, 0, verified.stderr.decode(errors="replace"))
                self.assertIn(f"the package ending {padding} zero bytes before it", verified.stdout.decode())
                extracted = self.work / f"extracted-{padding}"
                result = pkgtool("extract", signed, extracted)
                self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
                self.assertEqual(sorted(p.read_bytes() for p in extracted.rglob("*") if p.is_file()),
                                 sorted(data for data in unsigned_state[0].values() if data is not None))

    def test_resource_form_from_pkgtool_installs_also_when_signed(self):
        pkg = self.package()
        sample_package(pkg)
        program = pkg.build(resource=True)
        verified = pkgtool("verify", program)
        self.assertEqual(verified.returncode, 0, verified.stderr.decode(errors="replace"))
        self.assertIn('"Form": "resource"', pkgtool("dump", program).stdout.decode())
        self.check_signed_installs_the_same(program)

    def test_disc_set_with_a_signed_setup_installs_what_the_unsigned_one_installs(self):
        pkg = self.package()
        sample_package(pkg)
        program = pkg.build(disc=True)
        self.check_signed_installs_the_same(program)

    def test_every_form_shows_the_icon_and_version_information_and_the_uninstaller_keeps_its_own(self):
        pkg = self.package()
        test_silent_install.sample_package(pkg)
        (pkg.dir / "app.ico").write_bytes(icon_file(ICON_SIZES))
        pkg.manifest["Installer"] = {"Icon": str(pkg.dir / "app.ico"), "FileVersion": "3.1.4.1",
                                     "LegalCopyright": "版权所有 2026 示例公司"}
        settings = {s["Key"]: s["Value"] for s in pkg.manifest["Settings"] if s["Section"] == ""}
        forms = {"appended": pkg.build(), "resource": pkg.build(resource=True), "disc": pkg.build(disc=True)}
        for form, program in forms.items():
            with self.subTest(form=form):
                resources = Resources(program)
                self.assertTrue(resources.checksum_matches)
                self.assertEqual(resources.icon_group, ICON_SIZES)
                self.assertEqual(resources.fixed_version, (3, 1, 4, 1))
                self.assertEqual(resources.version["FileVersion"], "3.1.4.1")
                self.assertEqual(resources.version["LegalCopyright"], "版权所有 2026 示例公司")
                self.assertEqual(resources.version["ProductName"], settings["产品名称"])
                self.assertEqual(resources.version["ProductVersion"], settings.get("产品版本号", ""))
                self.assertEqual(("RCDATA", "MEDIA") in resources.named, form == "resource")
            if form == "resource":
                verified = pkgtool("verify", program)
                self.assertEqual(verified.returncode, 0, verified.stderr.decode(errors="replace"))

        installed = self.install(forms["resource"])
        self.assertEqual(installed.exit_code, 0, installed.output)
        uninstaller = installed.host(test_silent_install.APP + "\\卸载 示例软件.exe")
        self.assertEqual(uninstaller.read_bytes(), pkg.uninstaller_image)
        self.assertNotEqual(Resources(uninstaller).icon_group, ICON_SIZES)

        # Without an icon of its own the installer keeps the stub's, every size of it (a width of
        # 0 is 256).
        plain = self.package("plain")
        test_silent_install.sample_package(plain)
        self.assertEqual(Resources(plain.build()).icon_group, [16, 20, 24, 32, 40, 48, 64, 0])

    def test_a_stub_that_is_already_signed_is_refused(self):
        pkg = self.package()
        sample_package(pkg)
        signer = Signer(self.work / "keys")
        (self.work / "stub").mkdir()
        shutil.copy(harness.SETUP, self.work / "stub" / "setup.exe")
        signed_stub = signer.sign(self.work / "stub" / "setup.exe", self.work / "signed-stub")
        manifest = pkg.dir / "manifest.json"
        pkg.build()  # writes the manifest
        result = pkgtool("build", manifest, "-o", self.work / "out.exe", "--stub", signed_stub, "--resource",
                         "--modules-dir", harness.MODULES)
        self.assertEqual(result.returncode, 5, result.stderr.decode(errors="replace"))
        self.assertIn("code-signed", result.stderr.decode())
        self.assertFalse((self.work / "out.exe").exists())


if __name__ == "__main__":
    unittest.main()
