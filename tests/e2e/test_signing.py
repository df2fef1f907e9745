"""Installers people can ship: code-signed with osslsigncode (a throwaway certificate made with
openssl), in each of the three forms, install exactly what the unsigned ones install; the
resource form comes from pkgtool alone, no Windows program involved."""
import pathlib
import shutil
import subprocess
import unittest

import harness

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


if __name__ == "__main__":
    unittest.main()
