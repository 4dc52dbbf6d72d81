#!/usr/bin/env python3
"""Checks that a compiled HTML Help file holds the given entries.

usage: check_chm.py FILE.chm NAME...   (names as stored, e.g. /Kronex.htm)

Reads the file's directory (the ITSP header and its PMGL listing chunks) and
prints each entry; fails when a name is missing or has no content.
"""
import struct
import sys


def encint(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos


def directory_entries(data):
    if data[:4] != b"ITSF":
        raise ValueError("not a compiled HTML Help file")
    directory_offset, directory_length = struct.unpack_from("<QQ", data, 0x48)
    itsp = data[directory_offset:directory_offset + directory_length]
    if itsp[:4] != b"ITSP":
        raise ValueError("no ITSP directory header")
    header_length, = struct.unpack_from("<I", itsp, 8)
    chunk_size, = struct.unpack_from("<I", itsp, 0x10)
    entries = {}
    for start in range(header_length, len(itsp) - chunk_size + 1, chunk_size):
        chunk = itsp[start:start + chunk_size]
        if chunk[:4] != b"PMGL":
            continue
        free_space, = struct.unpack_from("<I", chunk, 4)
        pos, end = 0x14, chunk_size - free_space
        while pos < end:
            name_length, pos = encint(chunk, pos)
            name = chunk[pos:pos + name_length].decode("utf-8")
            pos += name_length
            section, pos = encint(chunk, pos)
            offset, pos = encint(chunk, pos)
            length, pos = encint(chunk, pos)
            entries[name] = (section, offset, length)
    return entries


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as chm:
        entries = directory_entries(chm.read())
    missing = []
    for name in sys.argv[2:]:
        if name in entries and entries[name][2] > 0:
            print("%s: %d bytes" % (name, entries[name][2]))
        else:
            missing.append(name)
    if missing:
        print("missing or empty: " + ", ".join(missing), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
