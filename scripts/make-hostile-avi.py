#!/usr/bin/env python3
"""Writes DV AVI files of 8 GiB whose headers claim far more than any real file
holds, sparse (a few KB on disk), as regression cases for the reader's cost on
hostile sizes:
  huge-header-list.avi  the header list claims 4 GiB
  huge-legacy-index.avi the "idx1" chunk claims 4 GiB and the main header
                        counts 4 billion frames
With --image, each file is also written as a sparse image for the native fuzz
target (a u32 hole, a u16 length and the data, per piece)."""
import os
import struct
import sys

FILE_SIZE = 8 << 30


def chunk(fourcc, data):
    return fourcc + struct.pack("<I", len(data)) + data


def header_list(list_size=None, total_frames=3):
    avih = chunk(b"avih", struct.pack("<14I", 40000, 0, 0, 0, total_frames, 0, 1, 0, 720, 576, 0, 0, 0, 0))
    strh = chunk(b"strh", b"vids" + b"dvsd" + struct.pack("<12I", 0, 0, 0, 1, 25, 0, 3, 144000, 0, 0, 0, 0))
    strf = chunk(b"strf", struct.pack("<IiiHH4sIiiII", 40, 720, 576, 1, 24, b"dvsd", 144000, 0, 0, 0, 0))
    strl = b"LIST" + struct.pack("<I", 4 + len(strh) + len(strf)) + b"strl" + strh + strf
    body = b"hdrl" + avih + strl
    return b"LIST" + struct.pack("<I", list_size if list_size is not None else len(body)) + body


def pieces(name):
    riff = b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + b"AVI "
    if name == "huge-header-list.avi":
        return [(0, riff + header_list(list_size=0xFFFFFF00))]
    hdrl = header_list(total_frames=0xFFFFFFFF)
    movi = b"LIST" + struct.pack("<I", 4) + b"movi"
    idx1 = b"idx1" + struct.pack("<I", 0xFFFFFFF0)
    return [(0, riff + hdrl + movi + idx1)]


def write_file(path, parts):
    with open(path, "wb") as out:
        for offset, data in parts:
            out.seek(offset)
            out.write(data)
        out.truncate(FILE_SIZE)


def write_image(path, parts):
    image = bytearray()
    position = 0
    for offset, data in parts:
        image += struct.pack("<IH", offset - position, len(data)) + data
        position = offset + len(data)
    hole = FILE_SIZE - position
    while hole > 0:
        step = min(hole, 0xFFFFFFFF)
        image += struct.pack("<IH", step, 0)
        hole -= step
    with open(path, "wb") as out:
        out.write(image)


def main():
    args = sys.argv[1:]
    image_dir = None
    if len(args) == 3 and args[0] == "--image":
        image_dir, args = args[1], args[2:]
    if len(args) != 1:
        sys.exit("usage: make-hostile-avi.py [--image <image folder>] <folder>")
    os.makedirs(args[0], exist_ok=True)
    for name in ("huge-header-list.avi", "huge-legacy-index.avi"):
        path = os.path.join(args[0], name)
        if not os.path.exists(path) or os.path.getsize(path) != FILE_SIZE:
            write_file(path, pieces(name))
        if image_dir:
            write_image(os.path.join(image_dir, name.replace(".avi", ".image")), pieces(name))


main()
