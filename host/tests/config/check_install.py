#!/usr/bin/python3
"""Installs the build into a temporary prefix and checks what lands where.

Usage: check_install.py <cmake> <build dir> linux|windows
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CMAKE, BUILD_DIR, PLATFORM = sys.argv[1:4]
del sys.argv[1:4]


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.prefix = Path(cls.tmp.name)
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", str(cls.prefix)],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()


class LinuxInstall(Installed):
    def test_executable_lands_in_bin(self):
        exe = self.prefix / "bin" / "tarvesk-lindvor"
        self.assertTrue(exe.is_file())
        self.assertTrue(os.access(exe, os.X_OK))

    def test_desktop_entry_is_valid_and_names_the_app(self):
        entry = self.prefix / "share" / "applications" / "tarvesk-lindvor.desktop"
        result = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")
        lines = entry.read_text(encoding="utf-8").splitlines()
        for expected in ("Name=Tarvesk Lindvor", "Exec=tarvesk-lindvor", "Icon=tarvesk-lindvor", "Type=Application"):
            self.assertIn(expected, lines)

    def test_hicolor_icons_have_their_sizes(self):
        for size in (16, 32, 48, 64, 128, 256):
            with self.subTest(size=size):
                png = (self.prefix / "share" / "icons" / "hicolor" / f"{size}x{size}" / "apps"
                       / "tarvesk-lindvor.png").read_bytes()
                self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack_from(">II", png, 16), (size, size))


class WindowsInstall(Installed):
    def test_a_folder_with_the_executable_and_the_loader_only(self):
        self.assertEqual(sorted(p.name for p in self.prefix.iterdir()),
                         ["WebView2Loader.dll", "tarvesk-lindvor.exe"])
        self.assertEqual((self.prefix / "tarvesk-lindvor.exe").read_bytes()[:2], b"MZ")
        self.assertEqual((self.prefix / "WebView2Loader.dll").read_bytes()[:2], b"MZ")


def load_tests(loader, tests, pattern):
    return loader.loadTestsFromTestCase(LinuxInstall if PLATFORM == "linux" else WindowsInstall)


if __name__ == "__main__":
    unittest.main(verbosity=2)
