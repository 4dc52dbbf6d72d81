#!/usr/bin/python3
"""Turns a UTF-8 text of the tree into the bytes a licence resource holds:
the given code page, lines ended by CR LF, a zero byte at the end.

    encode_text.py IN.txt CODEPAGE OUT
"""
import sys


def main(source, encoding, out):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    lines = text.replace("\r\n", "\n").split("\n")
    data = "\r\n".join(lines).encode(encoding) + b"\0"
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(*sys.argv[1:4])
