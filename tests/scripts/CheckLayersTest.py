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


# The stamping tool's tree: folders by layer and the program on top, with an
# include into the plug-in's tree, which is no part of the tool's layering.
TOOL = {
    "tools/stamp/util/Text.h": [],
    "tools/stamp/dv/Clock.h": ["tools/stamp/util/Text.h", "plugin/dv/Reader.h"],
    "tools/stamp/output/Rules.cpp": ["tools/stamp/dv/Clock.h"],
    "tools/stamp/run/Run.cpp": ["tools/stamp/output/Rules.h", "tools/stamp/util/Text.h"],
    "tools/stamp/output/Rules.h": [],
    "tools/stamp/StampMain.cpp": ["tools/stamp/run/Run.h"],
    "tools/stamp/run/Run.h": [],
}


def write_tree(root, files):
    for path, includes in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as source:
            source.write("#pragma once\n#include <windows.h>\n")
            source.writelines('#include "%s"\n' % target for target in includes)


def run(changes, tree="plugin", base=SOUND):
    files = {path: list(includes) for path, includes in base.items()}
    files.update(changes)
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        return check_layers.check(root, tree)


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

    def test_tool_tree_has_its_own_layers_with_the_program_on_top(self):
        lines, faults = run({}, "tools/stamp", TOOL)
        self.assertEqual(faults, [])
        self.assertEqual([line.split() for line in lines], [
            ["util"],
            ["dv", "->", "util"],
            ["output", "->", "dv"],
            ["run", "->", "util,", "output"],
            [".", "->", "run"],
        ])
        cases = [
            ("a layer includes the program's",
             {"tools/stamp/output/Rules.cpp": ["tools/stamp/dv/Clock.h", "tools/stamp/run/Run.h"]},
             ["back up: output -> run (tools/stamp/output/Rules.cpp:4 includes tools/stamp/run/Run)",
              "circle of folders among output, run, such as output -> run -> output",
              "circle of files among tools/stamp/output/Rules, tools/stamp/run/Run, such as "
              "tools/stamp/output/Rules -> tools/stamp/run/Run -> tools/stamp/output/Rules"]),
            ("a folder of the plug-in's layers is none of the tool's",
             {"tools/stamp/caption/Text.h": ["tools/stamp/util/Text.h"]},
             ["tools/stamp/caption is in no layer"]),
            ("the program's own folder is the top",
             {"tools/stamp/util/Text.h": ["tools/stamp/StampMain.h"], "tools/stamp/StampMain.h": []},
             ["back up: util -> . (tools/stamp/util/Text.h:3 includes tools/stamp/StampMain)",
              "circle of folders among ., dv, output, run, util, such as . -> run -> util -> .",
              "circle of files among tools/stamp/StampMain, tools/stamp/dv/Clock, tools/stamp/output/Rules, "
              "tools/stamp/run/Run, tools/stamp/util/Text, such as "
              "tools/stamp/StampMain -> tools/stamp/run/Run -> tools/stamp/util/Text -> tools/stamp/StampMain"]),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                self.assertEqual(run(changes, "tools/stamp", TOOL)[1], expected)

    def test_failure_sets_the_exit_status(self):
        with tempfile.TemporaryDirectory() as root, contextlib.redirect_stdout(io.StringIO()):
            write_tree(root, SOUND)
            self.assertEqual(check_layers.main(["check_layers.py", root]), 0)
            write_tree(root, {"plugin/dv/Reader.h": ["plugin/host/Entry.h"], "plugin/host/Entry.h": []})
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)
        # A fault in the tool's tree alone fails the check too.
        with tempfile.TemporaryDirectory() as root, contextlib.redirect_stdout(io.StringIO()):
            write_tree(root, SOUND)
            write_tree(root, TOOL)
            self.assertEqual(check_layers.main(["check_layers.py", root]), 0)
            write_tree(root, {"tools/stamp/util/Text.h": ["tools/stamp/run/Run.h"]})
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)


if __name__ == "__main__":
    unittest.main()
