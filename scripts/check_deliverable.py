#!/usr/bin/python3
"""Checks the 32-bit deliverables without running them.

Both must load on Windows XP SP3, where the hosts ran: each imports only the
functions on its list below, every one exported by that DLL on XP SP3 or earlier.

fl-Kronex.prm (either language): an i386 DLL with the single export xFilter,
carrying the PIPL resource 16000 (language 1033) with the expected bytes,
ProductVersion 3.11.1.67 in block 040904b0, the settings dialog 101 and about
box 109 with their Russian twins 116 and 114, the hand cursor 111 and the about
picture 110.

KronexSetup.exe: an i386 GUI program whose manifest asks for administrator
rights, common controls 6 and DPI awareness, with version block 1.0.3.4, pages
129-136, strings 131-155, header bitmap 133 (49 x 49, 24-bit), icon 132 (16, 32,
48, 256), licence texts "TXT" 134 and 135, and "DATA" 136 a valid zip archive of
entries 01 to 18.

    check_deliverable.py FILE...
"""
import io
import struct
import sys
import zipfile

import pefile


def names(text):
    return frozenset(text.split())


def merged(*lists):
    result = {}
    for imports in lists:
        for dll, functions in imports.items():
            result[dll] = result.get(dll, frozenset()) | functions
    return result


# What the compiler's start-up code and static run-time libraries (win32 thread
# model) import in both deliverables, and the C run-time functions of both.
RUNTIME_IMPORTS = {
    # Windows 2000 or earlier.
    "kernel32.dll": names("""
        CreateSemaphoreW DeleteCriticalSection EnterCriticalSection FreeLibrary GetCurrentThreadId
        GetModuleHandleA GetModuleHandleW GetStartupInfoW InitializeCriticalSection IsDBCSLeadByteEx
        LeaveCriticalSection LoadLibraryA LoadLibraryW ReleaseSemaphore SetLastError
        SetUnhandledExceptionFilter Sleep TlsAlloc TlsFree TlsGetValue TlsSetValue VirtualProtect
        VirtualQuery WaitForSingleObject WideCharToMultiByte"""),
    # The C run-time that comes with Windows: msvcrt.dll of Windows 2000, or of XP
    # (7.0.2600), which added the 64-bit time functions _localtime64 and _mktime64.
    "msvcrt.dll": names("""
        __mb_cur_max __p__commode __p__fmode __p__wcmdln __set_app_type __setusermatherr
        __wgetmainargs __winitenv _amsg_exit _cexit _close _errno _filelengthi64 _fileno _initterm
        _iob _localtime64 _lock _mktime64 _onexit _read _unlock abort atoi calloc exit fclose
        ferror fflush fgetpos fopen fprintf fputc fputs fputwc fread free fseek fsetpos ftell
        fwprintf fwrite localeconv malloc memchr memcmp memcpy memmove memset realloc setlocale
        signal strchr strcmp strcpy strerror strlen strncmp strrchr strtol strtoul vfprintf wcscmp
        wcslen wcstoul"""),
}

PLUGIN_IMPORTS = merged(RUNTIME_IMPORTS, {
    # Windows 2000 or earlier (GetFileSizeEx, IsDBCSLeadByteEx and
    # InitializeCriticalSectionAndSpinCount since 2000, the rest since NT 4).
    "kernel32.dll": names("""
        CloseHandle CompareFileTime CreateFileA DeleteCriticalSection EnterCriticalSection
        ExpandEnvironmentStringsA FindResourceA GetACP GetDateFormatA GetDateFormatW GetFileAttributesExA
        GetFileSize GetFileSizeEx GetFileTime GetLastError GetLocaleInfoA GetModuleFileNameA
        GetProcAddress GetSystemDirectoryA GetTimeFormatA GetTimeFormatW InitializeCriticalSectionAndSpinCount
        LeaveCriticalSection LoadLibraryA LoadResource LockResource MulDiv MultiByteToWideChar
        ReadFile SetFilePointer SetLastError WideCharToMultiByte lstrcpynA"""),
    # Windows NT 4 or earlier.
    "user32.dll": names("""
        CheckDlgButton CreateDialogIndirectParamA DestroyWindow DialogBoxParamA EnableWindow
        EndDialog GetClientRect GetCursorPos GetDC GetDlgCtrlID GetDlgItem GetDlgItemTextA
        GetParent GetWindowLongA GetWindowRect InvalidateRect IsDlgButtonChecked LoadCursorA
        LoadImageA LoadStringW MapWindowPoints MessageBoxA MessageBoxW ReleaseDC
        SendDlgItemMessageA SendMessageA SetCursor SetDlgItemInt SetDlgItemTextA SetWindowLongA
        SetWindowPos SetWindowTextA UpdateWindow"""),
    "gdi32.dll": names("""
        BitBlt CreateBitmap CreateCompatibleDC CreateFontIndirectA CreatePen CreateSolidBrush
        DeleteDC DeleteObject GetDIBits GetDeviceCaps Polyline Rectangle SelectObject SetBkMode
        SetDIBits SetStretchBltMode SetTextAlign SetTextColor StretchBlt TextOutA"""),
    # GDI+ 1.0, which Windows XP brought: its flat interface.
    "gdiplus.dll": names("""
        GdipAddPathString GdipClonePath GdipCreateFontFromLogfontA GdipCreateFromHDC
        GdipCreateMatrix GdipCreatePath GdipCreatePen1 GdipCreateSolidFill GdipCreateStringFormat
        GdipDeleteBrush GdipDeleteFont GdipDeleteFontFamily GdipDeleteGraphics GdipDeleteMatrix
        GdipDeletePath GdipDeletePen GdipDeleteStringFormat GdipDrawPath GdipFillPath
        GdipFillRectangleI GdipGetEmHeight GdipGetFamily GdipGetFontSize GdipGetFontStyle
        GdipGetLineSpacing GdipGetPathWorldBounds GdipGetPathWorldBoundsI GdipGetPointCount
        GdipGetVisibleClipBounds GdipResetClip GdipRotateMatrix GdipSetClipPath
        GdipSetSmoothingMode GdipSetStringFormatAlign GdipTransformPath GdipTranslateMatrix
        GdipTranslateWorldTransform GdipWindingModeOutline GdiplusShutdown GdiplusStartup"""),
    # Windows NT 4 or earlier (InitCommonControlsEx: common controls 4.70).
    "advapi32.dll": names("RegCloseKey RegCreateKeyExA RegDeleteValueA RegOpenKeyExA RegQueryValueExA RegSetValueExA"),
    "comctl32.dll": names("InitCommonControlsEx"),
    "comdlg32.dll": names("ChooseColorA ChooseFontA"),
    "version.dll": names("GetFileVersionInfoA GetFileVersionInfoSizeA VerQueryValueA"),
})

INSTALLER_IMPORTS = merged(RUNTIME_IMPORTS, {
    # Windows 2000 or earlier.
    "kernel32.dll": names("""
        CloseHandle CreateDirectoryW CreateFileW DeleteFileW DosDateTimeToFileTime FindResourceW
        GetCurrentProcess GetFileType GetLastError GetLocaleInfoW GetModuleFileNameW
        GetModuleHandleW GetProcAddress GetTempFileNameW GetVersion GlobalAlloc GlobalFree
        LoadResource LockResource MoveFileExW MulDiv MultiByteToWideChar SetFileAttributesW
        SetFileTime SizeofResource WriteFile"""),
    # Windows 2000 or earlier (CheckTokenMembership since 2000).
    "advapi32.dll": names("AllocateAndInitializeSid CheckTokenMembership FreeSid RegCloseKey RegOpenKeyExW RegQueryValueExW"),
    # Windows NT 4 or earlier.
    "user32.dll": names("""
        DestroyIcon GetDC GetDlgItem GetParent GetWindowLongW GetWindowTextLengthW GetWindowTextW
        KillTimer LoadImageW LoadStringW MessageBoxW PostMessageW ReleaseDC SendMessageW SetTimer
        SetWindowLongW SetWindowTextW"""),
    "gdi32.dll": names("CreateFontW CreateSolidBrush DeleteObject GetDeviceCaps SetBkColor"),
    "comctl32.dll": names("InitCommonControlsEx PropertySheetW"),
})

PRODUCT_VERSION = "3.11.1.67"


def import_errors(pe, allowed):
    """Every import, delay-loaded ones too, that is not on the deliverable's list."""
    errors = []
    tables = getattr(pe, "DIRECTORY_ENTRY_IMPORT", []) + getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])
    for table in tables:
        dll = table.dll.decode().lower()
        for function in table.imports:
            name = function.name.decode() if function.name else f"#{function.ordinal}"
            if name not in allowed.get(dll, ()):
                errors.append(f"imports {dll} {name}, which is not on its list of imports checked against Windows XP SP3")
    return errors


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


def resource_data(pe, type_id, res_id):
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
        data = resource_data(pe, RT_DIALOG, dialog_id)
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
    group = resource_data(pe, RT_GROUP_CURSOR, 111)
    cursor = resource_data(pe, RT_CURSOR, struct.unpack_from("<H", group, 18)[0]) if group else None
    if cursor is None:
        errors.append("cursor 111 is missing")
    else:
        hot_x, hot_y, _size, width, height, _planes, bits = struct.unpack_from("<HHIiiHH", cursor, 0)
        if (hot_x, hot_y, width, height // 2, bits) != (5, 0, 32, 32, 1):
            errors.append(f"cursor 111: hot spot {hot_x},{hot_y}, {width}x{height // 2}, {bits} bit")
    bitmap = resource_data(pe, RT_BITMAP, 110)
    if bitmap is None:
        errors.append("bitmap 110 is missing")
    else:
        _size, width, height, _planes, bits = struct.unpack_from("<IiiHH", bitmap, 0)
        if (width, height, bits) != (230, 176, 8):
            errors.append(f"bitmap 110 is {width}x{height} with {bits} bits, expected 230x176 with 8")


def check_plugin(path):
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
    errors += import_errors(pe, PLUGIN_IMPORTS)

    pipl = list(find_resource(pe, "PIPL", 16000))
    if [lang for lang, _ in pipl] != [1033]:
        errors.append(f"PIPL 16000 languages {[lang for lang, _ in pipl]}, expected [1033]")
    elif pipl[0][1] != expected_pipl():
        errors.append("PIPL 16000 bytes differ from the property list")

    version = version_strings(pe).get("ProductVersion")
    if version != PRODUCT_VERSION:
        errors.append(f"ProductVersion in 040904b0 is {version!r}, expected {PRODUCT_VERSION!r}")

    check_dialogs_and_pictures(pe, errors)

    for error in errors:
        print(f"{path}: {error}")
    if not errors:
        print(f"{path}: i386 DLL, export xFilter, imports of Windows XP from {', '.join(imports)}, PIPL, version block, dialogs, cursor and picture as expected")
    return 1 if errors else 0


def version_strings(pe):
    """The string table of block 040904b0 of the version resource."""
    for file_info in getattr(pe, "FileInfo", []):
        for info in file_info:
            for table in getattr(info, "StringTable", []):
                if table.LangID.decode().lower() == "040904b0":
                    return {k.decode(): v.decode() for k, v in table.entries.items()}
    return {}


def resources_of_type(pe, type_key):
    """{id: bytes} of a resource type given by number or by name."""
    found = {}
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        key = str(entry.name) if entry.name is not None else entry.id
        if key != type_key:
            continue
        for ident in entry.directory.entries:
            for lang in ident.directory.entries:
                found[ident.id] = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
    return found


def string_table(pe):
    """{id: text} from the RT_STRING blocks (16 counted UTF-16 strings each)."""
    strings = {}
    for block, data in resources_of_type(pe, 6).items():
        offset = 0
        for index in range(16):
            (length,) = struct.unpack_from("<H", data, offset)
            offset += 2
            if length:
                strings[(block - 1) * 16 + index] = data[offset:offset + 2 * length].decode("utf-16-le")
            offset += 2 * length
    return strings


INSTALLER_VERSION = "1.0.3.4"
INSTALLER_STRINGS = {
    131: "Kronex Setup",
    132: "Adobe Premiere Pro 1.0",
    133: "Adobe Premiere Pro 1.5, 2.0, CS3",
    134: "Adobe Premiere Pro CS5, CS5.5 (64 bit)",
    135: "Adobe Premiere Elements 2.0, 3.0, 4.0 or 7.0",
    136: "Adobe Premiere Elements 9.0",
    137: "Adobe Premiere Elements 10.0, 11.0 (32 bit)",
    138: "Adobe Premiere Elements 10.0, 11.0 (64 bit)",
    139: "Unable to create folder '%s'.",
    140: "Error #%s.",
    141: "Memory error.",
    145: "Adobe Premiere Application not found!",
    146: "Adobe Premiere Pro CS6 (64 bit)",
    147: "Setup",
    148: "Welcome to the Kronex Setup Wizard",
    149: "Select the language for th plug-in",
    150: "License Agreement",
    151: "Select Installation Folder",
    152: "Confirm Installation",
    153: "Installing Kronex",
    154: "Installation Complete",
    155: "Installation Incomplete",
}


def check_licence(errors, name, data, encoding):
    if not data.endswith(b"\0") or b"\0" in data[:-1]:
        errors.append(f"{name} does not end in its only zero byte")
    text = data[:-1]
    if text.replace(b"\r\n", b"").count(b"\n") or text.replace(b"\r\n", b"").count(b"\r"):
        errors.append(f"{name} has line ends other than CR LF")
    try:
        decoded = text.decode(encoding)
    except UnicodeDecodeError:
        errors.append(f"{name} is not {encoding}")
        return
    if encoding == "cp1251" and not any("\u0400" <= ch <= "\u04ff" for ch in decoded):
        errors.append(f"{name} holds no Cyrillic text")


def check_payload(errors, data):
    try:
        archive = zipfile.ZipFile(io.BytesIO(data))
    except zipfile.BadZipFile as error:
        errors.append(f"DATA 136 is not a zip archive: {error}")
        return
    names = archive.namelist()
    if names != [f"{n:02d}" for n in range(1, 19)]:
        errors.append(f"DATA 136 entries {names}, expected 01 to 18")
    bad = archive.testzip()
    if bad:
        errors.append(f"DATA 136 entry {bad} fails its checksum")
    for info in archive.infolist():
        expected = zipfile.ZIP_STORED if info.filename == "17" else zipfile.ZIP_DEFLATED
        if info.compress_type != expected:
            errors.append(f"DATA 136 entry {info.filename} has method {info.compress_type}, expected {expected}")
        if info.date_time[0] < 1981 or info.is_dir():
            errors.append(f"DATA 136 entry {info.filename} has no stored date or is a folder")
    if "17" in names and not archive.read("17").startswith(b"\x89PNG\r\n\x1a\n"):
        errors.append("DATA 136 entry 17 is not a PNG image")


def check_installer(path):
    errors = []
    pe = pefile.PE(path)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]:
        errors.append("not an i386 image")
    if pe.is_dll() or pe.OPTIONAL_HEADER.Subsystem != pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]:
        errors.append("not a graphical program")
    imports = sorted(i.dll.decode().lower() for i in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    errors += import_errors(pe, INSTALLER_IMPORTS)

    manifest = resources_of_type(pe, 24).get(1, b"").decode("utf-8", "replace")
    for needed in ('level="requireAdministrator"', 'uiAccess="false"', 'name="Microsoft.Windows.Common-Controls"',
                   'version="6.0.0.0"', 'processorArchitecture="x86"', ">true</dpiAware>"):
        if needed not in manifest:
            errors.append(f"manifest 1 lacks {needed}")

    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    packed = (1 << 16 | 0, 3 << 16 | 4)
    if not fixed or (fixed.FileVersionMS, fixed.FileVersionLS) != packed or \
            (fixed.ProductVersionMS, fixed.ProductVersionLS) != packed:
        errors.append("fixed file and product versions are not 1.0.3.4")
    strings = version_strings(pe)
    for key, value in (("FileVersion", INSTALLER_VERSION), ("ProductVersion", INSTALLER_VERSION),
                       ("FileDescription", "Kronex Setup"), ("ProductName", "Kronex Setup"),
                       ("InternalName", "KronexSetup.exe"), ("OriginalFilename", "KronexSetup.exe")):
        if strings.get(key) != value:
            errors.append(f"version {key} is {strings.get(key)!r}, expected {value!r}")

    dialogs = sorted(resources_of_type(pe, 5))
    if dialogs != list(range(129, 137)):
        errors.append(f"dialogs {dialogs}, expected 129 to 136")
    table = string_table(pe)
    if sorted(table) != list(range(131, 156)):
        errors.append(f"strings {sorted(table)}, expected 131 to 155")
    for ident, text in INSTALLER_STRINGS.items():
        if table.get(ident) != text:
            errors.append(f"string {ident} is {table.get(ident)!r}, expected {text!r}")

    header = resources_of_type(pe, 2).get(133, b"")
    if len(header) < 40 or struct.unpack_from("<iiHH", header, 4) != (49, 49, 1, 24):
        errors.append("bitmap 133 is not 49 x 49 with 24 bits per pixel")
    group = resources_of_type(pe, 14).get(132, b"")
    sizes = sorted(group[6 + 14 * i] or 256 for i in range(struct.unpack_from("<H", group, 4)[0])) if group else []
    if sizes != [16, 32, 48, 256]:
        errors.append(f"icon 132 sizes {sizes}, expected 16, 32, 48, 256")

    texts = resources_of_type(pe, "TXT")
    check_licence(errors, "TXT 134", texts.get(134, b""), "ascii")
    check_licence(errors, "TXT 135", texts.get(135, b""), "cp1251")
    check_payload(errors, resources_of_type(pe, "DATA").get(136, b""))

    for error in errors:
        print(f"{path}: {error}")
    if not errors:
        print(f"{path}: i386 GUI program, imports of Windows XP from {', '.join(imports)}, manifest, version 1.0.3.4, pages, strings, "
              "bitmap, icon, licence texts and an 18-entry payload as expected")
    return 1 if errors else 0


def main(paths):
    status = 0
    for path in paths:
        status |= check_installer(path) if path.lower().endswith(".exe") else check_plugin(path)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
