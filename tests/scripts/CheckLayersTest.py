#!/usr/bin/env python3
"""The layering check on small trees: what it accepts and each fault it names."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_layers  # noqa: E402

# A tree that keeps the layers: each file and what it includes.
SOUND = {
    "plugin/shared/Block.h": [],
    "plugin/shared/Block.cpp": ["plugin/shared/Block.h"],
    "plugin/dv/Reader.h": ["plugin/shared/Block.h"],
    "plugin/dv/Reader.cpp": ["plugin/dv/Reader.h", "plugin/shared/Block.h"],
    "plugin/caption/Text.cpp": ["plugin/dv/Reader.h"],
    "plugin/host/Entry.cpp": ["plugin/caption/Text.h", "plugin/shared/Block.h"],
    "plugin/caption/Text.h": [],
    "plugin/resources/resource.h": [],
}


def write_tree(root, files):
    for path, includes in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as source:
            source.write("#pragma once\n#include <windows.h>\n")
            source.writelines('#include "%s"\n' % target for target in includes)


def run(changes):
    files = {path: list(includes) for path, includes in SOUND.items()}
    files.update(changes)
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        return check_layers.check(root)


class CheckLayersTest(unittest.TestCase):
    def test_sound_tree_passes_and_draws_its_graph(self):
        lines, faults = run({})
        self.assertEqual(faults, [])
        self.assertEqual([line.split() for line in lines], [
            ["resources"],
            ["shared"],
            ["dv", "->", "shared"],
            ["caption", "->", "dv"],
            ["host", "->", "shared,", "caption"],
        ])

    def test_each_fault_is_named(self):
        cases = [
            ("include back up",
             {"plugin/shared/Block.cpp": ["plugin/shared/Block.h", "plugin/host/Setup.h"],
              "plugin/host/Setup.h": []},
             ["back up: shared -> host (plugin/shared/Block.cpp:4 includes plugin/host/Setup)",
              "circle of folders among caption, dv, host, shared, such as "
              "caption -> dv -> shared -> host -> caption"]),
            ("two folders in a circle",
             {"plugin/dv/Frame.cpp": ["plugin/caption/Text.h"]},
             ["back up: dv -> caption (plugin/dv/Frame.cpp:3 includes plugin/caption/Text)",
              "circle of folders among caption, dv, such as caption -> dv -> caption"]),
            ("files in a circle inside one folder",
             {"plugin/dv/Reader.cpp": ["plugin/dv/Reader.h", "plugin/dv/Index.h"],
              "plugin/dv/Index.h": [],
              "plugin/dv/Index.cpp": ["plugin/dv/Index.h", "plugin/dv/Cache.h"],
              "plugin/dv/Cache.h": ["plugin/dv/Reader.h"]},
             ["circle of files among plugin/dv/Cache, plugin/dv/Index, plugin/dv/Reader, such as "
              "plugin/dv/Cache -> plugin/dv/Reader -> plugin/dv/Index -> plugin/dv/Cache"]),
            ("folder in no layer",
             {"plugin/extra/Tool.cpp": ["plugin/shared/Block.h"]},
             ["plugin/extra is in no layer"]),
            ("include of a missing folder",
             {"plugin/host/Entry.cpp": ["plugin/gone/Thing.h"]},
             ["missing: plugin/host/Entry.cpp:3 includes plugin/gone/Thing"]),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                self.assertEqual(run(changes)[1], expected)

    def test_failure_sets_the_exit_status(self):
        with tempfile.TemporaryDirectory() as root, contextlib.redirect_stdout(io.StringIO()):
            write_tree(root, SOUND)
            self.assertEqual(check_layers.main(["check_layers.py", root]), 0)
            write_tree(root, {"plugin/dv/Reader.h": ["plugin/host/Entry.h"], "plugin/host/Entry.h": []})
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)


if __name__ == "__main__":
    unittest.main()
