#!/usr/bin/python3
"""Checks the 32-bit plug-in without running it: an i386 DLL with the single
export xFilter, importing only DLLs that come with Windows, carrying the PIPL
resource 16000 (language 1033) with the expected bytes, ProductVersion
3.11.1.67 in block 040904b0, the settings dialog 101 and about box 109 with
their Russian twins 116 and 114, the hand cursor 111 and the about picture 110."""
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


RT_CURSOR, RT_BITMAP, RT_DIALOG, RT_GROUP_CURSOR = 1, 2, 5, 12
DS_SETFONT, DS_SHELLFONT = 0x40, 0x48
# Dialog id: caption, size in dialog units, controls (id: text, None for any text).
DIALOGS = {
    101: ("Kronex Settings", (457, 250), {1000: None, 1048: None, 1052: None, 1064: None, 1024: "Save as default",
                                          1: "OK", 2: "Cancel", 9: "Help", 20: "About..."}),
    116: ("Kronex Settings", (457, 250), {1000: None, 1048: None, 1052: None, 1064: None,
                                          1024: "Сохранять настройки по уолчанию", 1: "OK", 2: "Отмена",
                                          9: "Справка", 20: "О программе..."}),
    109: ("About Kronex", (349, 122), {1027: "Kronex Video Filter Version 1.00", 1051: None, 1: "OK"}),
    114: (None, (349, 122), {1027: "Видеофильтр Kronex версия 1.00", 1051: None, 1: "OK"}),
}


def resources_of_type(pe, type_id, res_id):
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != type_id:
            continue
        for ident in entry.directory.entries:
            if ident.id == res_id:
                for lang in ident.directory.entries:
                    return pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
    return None


def read_sz_or_ord(data, pos):
    first, = struct.unpack_from("<H", data, pos)
    if first == 0:
        return None, pos + 2
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def parse_dialog(data):
    """Caption, (cx, cy) and {control id: text} of an extended dialog template."""
    version, signature, _help, _ex_style, style, count, _x, _y, cx, cy = struct.unpack_from("<HHIIIHhhhh", data, 0)
    if (version, signature) != (1, 0xFFFF):
        raise ValueError("not an extended dialog template")
    pos = 26
    _menu, pos = read_sz_or_ord(data, pos)
    _class, pos = read_sz_or_ord(data, pos)
    caption, pos = read_sz_or_ord(data, pos)
    if style & DS_SETFONT:
        pos += 6
        _face, pos = read_sz_or_ord(data, pos)
    controls = {}
    for _ in range(count):
        pos = (pos + 3) & ~3
        _help, _ex_style, _style, _x, _y, _cx, _cy, control_id = struct.unpack_from("<IIIhhhhI", data, pos)
        pos += 24
        _class, pos = read_sz_or_ord(data, pos)
        text, pos = read_sz_or_ord(data, pos)
        extra, = struct.unpack_from("<H", data, pos)
        pos += 2 + extra
        controls[control_id] = text
    return caption, (cx, cy), controls


def check_dialogs_and_pictures(pe, errors):
    for dialog_id, (caption, size, controls) in DIALOGS.items():
        data = resources_of_type(pe, RT_DIALOG, dialog_id)
        if data is None:
            errors.append(f"dialog {dialog_id} is missing")
            continue
        shown_caption, shown_size, shown_controls = parse_dialog(data)
        if caption is not None and shown_caption != caption:
            errors.append(f"dialog {dialog_id} caption {shown_caption!r}, expected {caption!r}")
        if shown_size != size:
            errors.append(f"dialog {dialog_id} is {shown_size}, expected {size}")
        for control_id, text in controls.items():
            if control_id not in shown_controls:
                errors.append(f"dialog {dialog_id} lacks control {control_id}")
            elif text is not None and shown_controls[control_id] != text:
                errors.append(f"dialog {dialog_id} control {control_id} reads {shown_controls[control_id]!r}")
    group = resources_of_type(pe, RT_GROUP_CURSOR, 111)
    cursor = resources_of_type(pe, RT_CURSOR, struct.unpack_from("<H", group, 18)[0]) if group else None
    if cursor is None:
        errors.append("cursor 111 is missing")
    else:
        hot_x, hot_y, _size, width, height, _planes, bits = struct.unpack_from("<HHIiiHH", cursor, 0)
        if (hot_x, hot_y, width, height // 2, bits) != (5, 0, 32, 32, 1):
            errors.append(f"cursor 111: hot spot {hot_x},{hot_y}, {width}x{height // 2}, {bits} bit")
    bitmap = resources_of_type(pe, RT_BITMAP, 110)
    if bitmap is None:
        errors.append("bitmap 110 is missing")
    else:
        _size, width, height, _planes, bits = struct.unpack_from("<IiiHH", bitmap, 0)
        if (width, height, bits) != (230, 176, 8):
            errors.append(f"bitmap 110 is {width}x{height} with {bits} bits, expected 230x176 with 8")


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

    check_dialogs_and_pictures(pe, errors)

    for error in errors:
        print(f"{path}: {error}")
    if not errors:
        print(f"{path}: i386 DLL, export xFilter, imports {', '.join(imports)}, PIPL, version block, dialogs, cursor and picture as expected")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
