#!/usr/bin/python3
"""Reads the Windows resources back with pefile: from the linked executable, or from the
compiled resource object linked into a bare PE where no executable is built.

Usage: check_resources.py --executable <exe> <icon.ico>
       check_resources.py <ld> <resource object> <icon.ico>
"""

import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import pefile

SOURCE_ARGS, ICON_FILE = sys.argv[1:3], sys.argv[3]
del sys.argv[1:4]

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
MANIFEST = (
    b' <assembly xmlns="urn:schemas-microsoft-com:asm.v1"  manifestVersion="1.0">  <dependency>'
    b'  <dependentAssembly>  <assemblyIdentity type="win32"  name="Microsoft.Windows.Common-Controls"'
    b'  version="6.0.0.0"  processorArchitecture="*"  publicKeyToken="6595b64144ccf1df"  language="*"  />'
    b'  </dependentAssembly>  </dependency>  </assembly> ')


def load_pe(directory):
    if SOURCE_ARGS[0] == "--executable":
        return pefile.PE(SOURCE_ARGS[1])
    ld, resource_object = SOURCE_ARGS
    exe = Path(directory) / "probe.exe"
    # No code: the entry point is irrelevant, only the resource section is read.
    subprocess.run([ld, "-e", "0", "-o", str(exe), resource_object], check=True)
    return pefile.PE(str(exe))


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as directory:
            cls.pe = load_pe(directory)
        cls.root = cls.pe.DIRECTORY_ENTRY_RESOURCE
        cls.by_type = {t.id: t for t in cls.root.entries}

    def data(self, entry):
        rva, size = entry.data.struct.OffsetToData, entry.data.struct.Size
        return self.pe.get_data(rva, size)

    def entries(self, type_id):
        """{id: bytes} of one type, checking every entry is numeric and in language 1033."""
        out = {}
        for named in self.by_type[type_id].directory.entries:
            self.assertIsNone(named.name)
            languages = named.directory.entries
            self.assertEqual([l.id for l in languages], [1033])
            out[named.id] = self.data(languages[0])
        return out

    def test_four_types_with_numeric_ids_and_a_zero_stamp(self):
        self.assertEqual(sorted(self.by_type), [RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST])
        self.assertTrue(all(t.name is None for t in self.root.entries))
        self.assertEqual(self.root.struct.TimeDateStamp, 0)
        self.assertEqual((self.root.struct.MajorVersion, self.root.struct.MinorVersion), (0, 0))
        self.assertEqual(sorted(self.entries(RT_ICON)), [1, 2, 3, 4, 5, 6])
        self.assertEqual(list(self.entries(RT_GROUP_ICON)), [32512])
        self.assertEqual(list(self.entries(RT_VERSION)), [1])
        self.assertEqual(list(self.entries(RT_MANIFEST)), [1])

    def test_icon_group_lists_six_png_images_of_icon_ico(self):
        icons = self.entries(RT_ICON)
        group = self.entries(RT_GROUP_ICON)[32512]
        self.assertEqual(struct.unpack_from("<HHH", group, 0), (0, 1, 6))
        self.assertEqual(len(group), 6 + 6 * 14)
        ico = Path(ICON_FILE).read_bytes()
        sizes = [16, 32, 48, 64, 128, 256]
        for i, size in enumerate(sizes):
            with self.subTest(size=size):
                width, height, colours, reserved, planes, bits, length, icon_id = struct.unpack_from(
                    "<BBBBHHIH", group, 6 + 14 * i)
                stored = 0 if size == 256 else size
                self.assertEqual((width, height, colours, reserved, planes, bits), (stored, stored, 0, 0, 1, 32))
                self.assertEqual(icon_id, i + 1)
                image = icons[icon_id]
                self.assertEqual(length, len(image))
                self.assertEqual(image[:8], PNG_SIGNATURE)
                ihdr_length, ihdr = struct.unpack_from(">I4s", image, 8)
                self.assertEqual((ihdr_length, ihdr), (13, b"IHDR"))
                # width, height, depth 8, colour type 6 (RGBA), compression, filter, no interlace
                self.assertEqual(struct.unpack_from(">IIBBBBB", image, 16), (size, size, 8, 6, 0, 0, 0))
                self.assertEqual(self.chunk_kinds(image), [b"IHDR", b"IDAT", b"IEND"])
                _, _, _, _, _, _, ico_length, ico_offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
                self.assertEqual(image, ico[ico_offset:ico_offset + ico_length])

    @staticmethod
    def chunk_kinds(png):
        kinds, pos = [], 8
        while pos < len(png):
            length, kind = struct.unpack_from(">I4s", png, pos)
            kinds.append(kind)
            pos += 12 + length
        return sorted(set(kinds), key=kinds.index)

    def test_version_block(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual(fixed.Signature, 0xFEEF04BD)
        self.assertEqual(fixed.StrucVersion, 0x00010000)
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x00000001, 0))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x00000001, 0))
        self.assertEqual((fixed.FileFlagsMask, fixed.FileFlags), (0x3F, 0))
        self.assertEqual(fixed.FileOS, 0x00040004)
        self.assertEqual((fixed.FileType, fixed.FileSubtype), (1, 0))
        self.assertEqual((fixed.FileDateMS, fixed.FileDateLS), (0, 0))

        infos = {info.Key: info for info in self.pe.FileInfo[0]}
        self.assertEqual(sorted(infos), [b"StringFileInfo", b"VarFileInfo"])
        tables = infos[b"StringFileInfo"].StringTable
        self.assertEqual([t.LangID for t in tables], [b"000004b0"])
        self.assertEqual(list(tables[0].entries.items()), [
            (b"CompanyName", b"tarvesk"),
            (b"FileDescription", b"Tarvesk Lindvor"),
            (b"FileVersion", b"0.1.0"),
            (b"ProductName", b"Tarvesk Lindvor"),
            (b"ProductVersion", b"0.1.0"),
        ])
        self.assertEqual([v.entry for v in infos[b"VarFileInfo"].Var], [{b"Translation": "0x0000 0x04b0"}])

    def test_manifest_selects_common_controls_6_only(self):
        manifest = self.entries(RT_MANIFEST)[1]
        self.assertEqual(len(manifest), 334)
        self.assertEqual(manifest, MANIFEST)


if __name__ == "__main__":
    unittest.main(verbosity=2)
