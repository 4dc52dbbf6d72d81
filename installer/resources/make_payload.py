#!/usr/bin/python3
"""Assembles the installer's payload: a zip archive whose entries "01".."18"
are the given files, deflated except those marked stored, each with its
file's modification time as the stored date and time. Also writes a listing
(entry, source as a Wine path, stored DOS date and time) for the tests.

    make_payload.py OUT.zip LISTING.txt 01=PATH 02=PATH ... 17=PATH:stored ...
"""
import os
import sys
import time
import zipfile

ENTRY_COUNT = 18


def wine_path(path):
    # Wine maps the Linux root to drive Z:.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def dos_date_time(date_time):
    year, month, day, hour, minute, second = date_time
    date = ((year - 1980) << 9) | (month << 5) | day
    clock = (hour << 11) | (minute << 5) | (second // 2)
    return (date << 16) | clock


def main(out, listing, arguments):
    entries = {}
    for argument in arguments:
        name, _, rest = argument.partition("=")
        path, _, mode = rest.partition(":")
        entries[name] = (path, mode == "stored")
    expected = [f"{n:02d}" for n in range(1, ENTRY_COUNT + 1)]
    if sorted(entries) != expected:
        sys.exit(f"make_payload: entries {sorted(entries)} differ from {expected}")
    missing = [path for path, _ in entries.values() if not os.path.isfile(path)]
    if missing:
        sys.exit(f"make_payload: missing inputs {missing}")

    lines = []
    with zipfile.ZipFile(out + ".tmp", "w") as archive:
        for name in expected:
            path, stored = entries[name]
            # Zip times are local and start in 1980; an even second is what they can hold.
            date_time = max(time.localtime(os.path.getmtime(path))[:6], (1980, 1, 1, 0, 0, 0))
            info = zipfile.ZipInfo(name, date_time=date_time)
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            info.create_system = 0  # attributes in the MS-DOS form
            info.external_attr = 0x20  # archive bit
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
            lines.append(f"{name} {dos_date_time(info.date_time):08X} {wine_path(path)}")
    os.replace(out + ".tmp", out)
    with open(listing, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
