#!/usr/bin/python3
"""Reads the header settings of the linked Windows executable with pefile.

Usage: check_pe_headers.py <exe>
"""

import sys
import unittest

import pefile

EXECUTABLE = sys.argv[1]
del sys.argv[1:2]

IMAGE_FILE_MACHINE_AMD64 = 0x8664
PE32_PLUS = 0x20B
IMAGE_SUBSYSTEM_WINDOWS_CUI = 3
DIRECTORY = pefile.DIRECTORY_ENTRY


class Headers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXECUTABLE)
        cls.file = cls.pe.FILE_HEADER
        cls.optional = cls.pe.OPTIONAL_HEADER

    def directory(self, name):
        entry = self.optional.DATA_DIRECTORY[DIRECTORY[name]]
        return entry.VirtualAddress, entry.Size

    def test_64_bit_executable_image_that_takes_large_addresses(self):
        self.assertEqual(self.file.Machine, IMAGE_FILE_MACHINE_AMD64)
        self.assertEqual(self.optional.Magic, PE32_PLUS)
        flags = self.file.Characteristics
        self.assertTrue(flags & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_EXECUTABLE_IMAGE"])
        self.assertTrue(flags & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_LARGE_ADDRESS_AWARE"])
        self.assertFalse(flags & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"])

    def test_console_subsystem_6_0(self):
        self.assertEqual(self.optional.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI)
        self.assertEqual((self.optional.MajorSubsystemVersion, self.optional.MinorSubsystemVersion), (6, 0))

    def test_aslr_with_high_entropy_no_execute_and_terminal_server_aware(self):
        flags = self.optional.DllCharacteristics
        for name in ("IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA", "IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE",
                     "IMAGE_DLLCHARACTERISTICS_NX_COMPAT", "IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE"):
            with self.subTest(name):
                self.assertTrue(flags & pefile.DLL_CHARACTERISTICS[name])
        # Without relocations the loader cannot move the image, whatever the flag says.
        self.assertGreater(self.directory("IMAGE_DIRECTORY_ENTRY_BASERELOC")[1], 0)

    def test_main_thread_stack_reserves_1_mib_and_commits_4_kib(self):
        self.assertEqual(self.optional.SizeOfStackReserve, 1024 * 1024)
        self.assertEqual(self.optional.SizeOfStackCommit, 4 * 1024)

    def test_no_exports_no_delayed_imports_no_certificate_nothing_appended(self):
        for name in ("IMAGE_DIRECTORY_ENTRY_EXPORT", "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT",
                     "IMAGE_DIRECTORY_ENTRY_SECURITY"):
            with self.subTest(name):
                self.assertEqual(self.directory(name), (0, 0))
        self.assertIsNone(self.pe.get_overlay_data_start_offset())

    def test_needs_no_mingw_runtime_dll(self):
        imported = {entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertIn("webview2loader.dll", imported)
        for name in imported:
            with self.subTest(name):
                self.assertFalse(name.startswith(("libstdc++", "libgcc", "libwinpthread")), name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
