#!/usr/bin/python3
"""Checks the 32-bit plug-in without running it: an i386 DLL with the single
export xFilter, importing only DLLs that come with Windows, carrying the PIPL
resource 16000 (language 1033) with the expected bytes and ProductVersion
3.11.1.67 in block 040904b0."""
import struct
import sys

import pefile

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "gdiplus.dll", "advapi32.dll", "comctl32.dll",
    "comdlg32.dll", "version.dll", "msvcrt.dll", "shell32.dll", "ole32.dll", "oleaut32.dll",
    "shlwapi.dll", "ntdll.dll",
}
PRODUCT_VERSION = "3.11.1.67"


def four_cc(text):
    # Stored as a little-endian number, so the bytes appear reversed in the file.
    return text[::-1].encode("ascii")


def pascal(text):
    data = bytes([len(text)]) + text.encode("ascii") + b"\0"
    return data + b"\0" * (-len(data) % 4)


def padded(text, size):
    return text.encode("ascii").ljust(size, b"\0")


def expected_pipl():
    props = [
        ("kind", four_cc("VFlt")),
        ("name", pascal("Kronex")),
        ("eMNA", pascal("Kronex")),
        ("catg", pascal("Video")),
        ("ePVR", struct.pack("<HH", 2, 3)),
        ("eSVR", struct.pack("<I", 3)),
        ("eVER", struct.pack("<I", 0x00300000)),
        ("aFLT", struct.pack("<IIIHHI", 1, 2, 0, 12, 1, 1) + padded("Kronex", 48)),
        ("aPAR", padded("dummy", 32) + struct.pack("<III", 1, 2, 0)
         + struct.pack("<dddd", 0.0, 720.0, 0.0, 720.0) + struct.pack("<II", 8, 2) + bytes(16)),
    ]
    blob = struct.pack("<HII", 1, 0, len(props))
    for key, data in props:
        blob += four_cc("8BIM") + four_cc(key) + struct.pack("<II", 0, len(data)) + data
    return blob


def find_resource(pe, type_name, res_id):
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.name is None or str(entry.name) != type_name:
            continue
        for ident in entry.directory.entries:
            if ident.id != res_id:
                continue
            for lang in ident.directory.entries:
                yield lang.id, pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)


def main(path):
    errors = []
    pe = pefile.PE(path)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]:
        errors.append("not an i386 image")
    if not pe.is_dll():
        errors.append("not a DLL")

    exports = []
    if hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        exports = [e.name.decode() if e.name else f"#{e.ordinal}" for e in pe.DIRECTORY_ENTRY_EXPORT.symbols]
    if exports != ["xFilter"]:
        errors.append(f"exports {exports}, expected only xFilter")

    imports = sorted(i.dll.decode().lower() for i in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    foreign = [name for name in imports if name not in SYSTEM_DLLS]
    if foreign:
        errors.append(f"imports DLLs that are not part of Windows: {foreign}")

    pipl = list(find_resource(pe, "PIPL", 16000))
    if [lang for lang, _ in pipl] != [1033]:
        errors.append(f"PIPL 16000 languages {[lang for lang, _ in pipl]}, expected [1033]")
    elif pipl[0][1] != expected_pipl():
        errors.append("PIPL 16000 bytes differ from the property list")

    version = None
    for file_info in getattr(pe, "FileInfo", []):
        for info in file_info:
            for table in getattr(info, "StringTable", []):
                if table.LangID.decode().lower() == "040904b0":
                    version = table.entries.get(b"ProductVersion", b"").decode()
    if version != PRODUCT_VERSION:
        errors.append(f"ProductVersion in 040904b0 is {version!r}, expected {PRODUCT_VERSION!r}")

    for error in errors:
        print(f"{path}: {error}")
    if not errors:
        print(f"{path}: i386 DLL, export xFilter, imports {', '.join(imports)}, PIPL and version block as expected")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
