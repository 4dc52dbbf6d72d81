#!/usr/bin/python3
"""End-to-end test of kronex-stamp as installed: the tool's install rules (what
make install runs) into a temporary prefix, then the installed command used from
another folder, with a fresh home and the checkout hidden from it (a private
mount over the checkout), so that nothing of the checkout can be what makes it
work.

usage: install-test.py BUILD_DIR   (ctest passes the 64-bit build folder, built)
"""
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The stamping tool's tests hold the sample paths and the probe.
_found = importlib.util.spec_from_file_location("stamp_tool_test", os.path.join(HERE, "stamp-tool-test.py"))
tool = importlib.util.module_from_spec(_found)
_found.loader.exec_module(tool)
ROOT, BUILD, SAMPLES = tool.ROOT, tool.BUILD, tool.SAMPLES


def can_hide_folders():
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                          capture_output=True).returncode == 0


class InstalledToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="stamp-install-test-")
        if os.path.realpath(cls.work).startswith(os.path.realpath(ROOT) + os.sep):
            raise RuntimeError("the temporary folder %s is inside the checkout" % cls.work)
        cls.prefix = os.path.join(cls.work, "installed")
        cls.home = os.path.join(cls.work, "home")
        cls.here = os.path.join(cls.work, "somewhere")
        os.makedirs(cls.home)
        os.makedirs(cls.here)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix, "--component", "kronex-stamp"],
                       check=True, capture_output=True)
        shutil.copy(os.path.join(SAMPLES, "pal.avi"), cls.here)

    @classmethod
    def tearDownClass(cls):
        # The prefix's server stays a minute after its last program; it goes first.
        prefix = os.path.join(cls.home, ".local", "share", "kronex", "wine")
        if os.path.isdir(prefix):
            for argument in ("-k", "-w"):
                subprocess.run(["/usr/lib/wine/wineserver", argument], env=dict(os.environ, WINEPREFIX=prefix),
                               capture_output=True)
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_installed(self, *args, prefix=None, **env):
        """The installed command by its name, from another folder, in a home of its
        own (a variable given as None is left out); with the checkout hidden where
        this machine allows it."""
        environment = {"HOME": self.home, "PATH": os.path.join(prefix or self.prefix, "bin") + ":/usr/bin:/bin"}
        environment.update(env)
        environment = {name: value for name, value in environment.items() if value is not None}
        command = ["kronex-stamp"] + list(args)
        if can_hide_folders():
            command = ["unshare", "--mount", "--propagation", "private", "/bin/bash", "-c",
                       'mount -t tmpfs none "$1" && shift && exec "$@"', "hide", ROOT] + command
        return subprocess.run(command, cwd=self.here, env=environment, capture_output=True, text=True)

    def test_installed_files_name_no_checkout(self):
        found = []
        for folder, _, files in os.walk(self.prefix):
            for name in files:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    if os.path.realpath(ROOT).encode() in f.read():
                        found.append(os.path.relpath(path, self.prefix))
        self.assertEqual(found, [])
        self.assertTrue(os.path.islink(os.path.join(self.prefix, "bin", "kronex-stamp")))
        self.assertTrue(os.path.isfile(os.path.join(self.prefix, "share", "man", "man1", "kronex-stamp.1")))

    def test_first_run_makes_the_prefix_then_stamps(self):
        if not can_hide_folders():
            self.skipTest("no private mounts here (unshare --mount), so the checkout cannot be hidden")
        prefix = os.path.join(self.home, ".local", "share", "kronex", "wine")
        # The first run's list stays clean CSV: the note about the new prefix goes to the error stream.
        listed = self.run_installed("--dump", "pal.avi")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("creating the Wine prefix in %s" % prefix, listed.stderr)
        rows = listed.stdout.splitlines()
        self.assertEqual(rows[0], tool.DUMP_HEADER)
        self.assertEqual(rows[1].split(",")[:3], ["0", "2002-05-07", "09:03:07"])
        self.assertTrue(os.path.isfile(os.path.join(prefix, ".kronex-ready")))

        stamped = self.run_installed("--quiet", "pal.avi", "stamped.mkv")
        self.assertEqual(stamped.returncode, 0, stamped.stderr)
        self.assertNotIn("creating", stamped.stderr)
        source = tool.probe(os.path.join(self.here, "pal.avi"))
        output = tool.probe(os.path.join(self.here, "stamped.mkv"))
        self.assertEqual(tool.streams(output, "video")[0]["nb_read_frames"],
                         tool.streams(source, "video")[0]["nb_read_frames"])
        self.assertEqual(len(tool.streams(output, "audio")), 1)

        # A prefix moved elsewhere keeps working, with the Wine prefix wherever XDG_DATA_HOME says.
        moved = os.path.join(self.work, "moved")
        shutil.copytree(self.prefix, moved, symlinks=True)
        data = os.path.join(self.work, "data")
        os.makedirs(os.path.join(data, "kronex"))
        os.symlink(prefix, os.path.join(data, "kronex", "wine"))
        shots = self.run_installed("--shots", "pal.avi", prefix=moved, XDG_DATA_HOME=data)
        self.assertEqual(shots.returncode, 0, shots.stderr)
        self.assertNotIn("creating", shots.stderr)
        self.assertEqual(shots.stdout.splitlines()[1], "1,0,49,2002-05-07,09:03:07,2002-05-07,09:03:08,0:00:02.00,file start,0")

    def test_help_and_manual_page_list_the_same_options(self):
        result = self.run_installed("--help")
        self.assertEqual(result.returncode, 0, result.stderr)
        options = re.findall(r"^  (?:-\w, )?(--[\w-]+)", result.stdout, re.M)
        self.assertIn("--overwrite", options)
        page = os.path.join(self.prefix, "share", "man", "man1", "kronex-stamp.1")
        shown = subprocess.run(["man", "-l", page], env=dict(os.environ, MANWIDTH="100"), capture_output=True,
                               text=True)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        for option in options:
            with self.subTest(option=option):
                self.assertRegex(shown.stdout, r"(?m)^ +(-\w, )?%s\b" % re.escape(option))

    def test_where_the_wine_prefix_goes_and_a_foreign_one_is_left_alone(self):
        """Each place is given a folder that Kronex did not make: the tool names the
        place it chose in its refusal and leaves the folder as it was."""
        other_home = os.path.join(self.work, "other-home")
        cases = [
            ({"KRONEX_WINEPREFIX": os.path.join(self.work, "named")}, os.path.join(self.work, "named")),
            ({"XDG_DATA_HOME": os.path.join(self.work, "xdg")}, os.path.join(self.work, "xdg", "kronex", "wine")),
            # A relative XDG_DATA_HOME counts as unset.
            ({"XDG_DATA_HOME": "xdg", "HOME": other_home},
             os.path.join(other_home, ".local", "share", "kronex", "wine")),
        ]
        for env, place in cases:
            with self.subTest(env=env):
                os.makedirs(place)
                with open(os.path.join(place, "system.reg"), "w") as f:
                    f.write("WINE REGISTRY Version 2\n")
                result = self.run_installed("--dump", "pal.avi", **env)
                self.assertEqual(result.returncode, 1)
                self.assertIn("%s is not a Wine prefix that Kronex made" % place, result.stderr)
                self.assertEqual(os.listdir(place), ["system.reg"])
        result = self.run_installed("--dump", "pal.avi", HOME=None)
        self.assertEqual(result.returncode, 1)
        self.assertIn("neither HOME nor XDG_DATA_HOME is set", result.stderr)

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
