#!/usr/bin/python3
"""Tests of the stamping tool's process bridge (process-bridge.py) on its own:
which programs it starts and which temporaries it takes and removes."""
import ctypes
import errno
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("process_bridge", os.path.join(HERE, "process-bridge.py"))
process_bridge = importlib.util.module_from_spec(spec)
spec.loader.exec_module(process_bridge)


class ProcessBridgeTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="bridge-test-")
        self.own = os.path.join(self.work, "bridge")
        self.outputs = os.path.join(self.work, "outputs")
        self.elsewhere = os.path.join(self.work, "elsewhere")
        for folder in (self.own, self.outputs, self.elsewhere):
            os.mkdir(folder)
        self.existing = os.path.join(self.outputs, "tape.avi")
        with open(self.existing, "wb") as f:
            f.write(b"the user's footage")
        # As the wrapper passes the tool's command line: an input and an output.
        self.bridge = process_bridge.Bridge(self.own, [self.existing, "--mode", "timecode",
                                                       os.path.join(self.outputs, "tape.mp4")])

    def tearDown(self):
        self.bridge.clean_up()
        shutil.rmtree(self.work, ignore_errors=True)

    def ask(self, request):
        # Requests arrive as JSON lines; decode one the same way.
        return self.bridge.serve(json.loads(json.dumps(request)))

    def start(self, *argv):
        reply = self.ask(["spawn", "read"] + list(argv))
        self.assertTrue(reply.startswith("ok "), reply)
        child = reply[3:]
        self.assertEqual(self.ask(["opened", child]), "ok")
        return child

    def exit_of(self, child):
        """The reply to polls of a child once it is no longer running."""
        ends = time.monotonic() + 20
        while time.monotonic() < ends:
            reply = self.ask(["poll", child])
            if reply != "running":
                return reply
            time.sleep(0.01)
        self.fail("child %s still running" % child)

    def test_starts_only_ffmpeg_and_ffprobe(self):
        refused = [
            ["spawn", "read", "sh", "-c", "touch %s/x" % self.work],
            ["spawn", "read", "/usr/bin/ffmpeg", "-version"],
            ["spawn", "read", "ffmpeg; touch x", "-version"],
            ["spawn", "read", "./ffmpeg", "-version"],
            ["spawn", "read", "python3", "-c", "print(1)"],
            ["spawn", "both", "ffmpeg", "-version"],
            ["spawn", "read"],
            ["spawn", "read", "ffmpeg", 7],
            ["spawn", "read", "ffmpeg", "a\0b"],
            {"spawn": "ffmpeg"},
            "spawn read ffmpeg",
            ["poll", "1"],
            ["wait", "1"],
            ["opened", "1"],
            [],
        ]
        for request in refused:
            with self.subTest(request=request):
                self.assertTrue(self.ask(request).startswith("error"))
        self.assertEqual(self.bridge.children, {})
        self.assertFalse(os.path.exists(os.path.join(self.work, "x")))

        child = self.start("ffprobe", "-version")
        with open(os.path.join(self.own, "p" + child), "rb") as stream:
            self.assertIn(b"ffprobe version", stream.read())
        self.assertEqual(self.exit_of(child), "exit 0")

    def test_a_running_child_keeps_no_request_waiting(self):
        # A child that runs until ended: polling it answers at once, and the
        # other jobs' requests (a stat, another child from start to end) go on.
        running = self.start("ffmpeg", "-f", "lavfi", "-i", "testsrc", "-f", "null", "-")
        began = time.monotonic()
        self.assertEqual(self.ask(["poll", running]), "running")
        self.assertEqual(self.ask(["stat", self.existing]), "file")
        # child, its stream's end, the reply once it has ended
        cases = [
            (("ffprobe", "-version"), "ffprobe version", "exit 0"),
            (("ffprobe", "-loglevel", "quiet", os.path.join(self.elsewhere, "missing.avi")), "", "exit 1"),
        ]
        for argv, output, reply in cases:
            with self.subTest(argv=argv):
                child = self.start(*argv)
                with open(os.path.join(self.own, "p" + child), "rb") as stream:
                    self.assertIn(output.encode(), stream.read())
                self.assertEqual(self.exit_of(child), reply)
                self.assertEqual(self.ask(["poll", child]), reply)  # asked again, the same answer
        self.assertEqual(self.ask(["poll", running]), "running")
        self.assertLess(time.monotonic() - began, 10)
        self.assertEqual(self.ask(["kill", running]), "ok")
        self.assertEqual(self.exit_of(running), "exit 137")

    def test_an_interrupt_ends_the_children_and_reaches_the_tool(self):
        # A child that would run until ended, and a stand-in for the tool under Wine.
        child = self.start("ffmpeg", "-f", "lavfi", "-i", "testsrc", "-f", "null", "-")
        tool = subprocess.Popen(["sleep", "60"])
        self.bridge.interrupt(signal.SIGTERM, tool)
        self.assertEqual(tool.wait(timeout=10), -signal.SIGINT)  # as Ctrl-C, which Wine passes on
        self.assertEqual(self.exit_of(child), "exit 137")
        self.assertTrue(self.ask(["spawn", "read", "ffprobe", "-version"]).startswith("error"))
        self.assertEqual(self.bridge.interrupted, signal.SIGTERM)
        self.assertFalse(self.bridge.wind_up_over())  # the tool has time to wind up
        self.bridge.interrupt(signal.SIGINT)  # a second interrupt leaves it none
        self.assertTrue(self.bridge.wind_up_over())
        self.assertEqual(self.bridge.interrupted, signal.SIGTERM)

    def test_takes_only_new_temporaries_beside_the_output(self):
        wrap = os.path.join(self.outputs, "kronex-1-1.tmp")
        cases = [
            (["temporary", "file", os.path.join(self.outputs, "tape.mp4.partial")], True),
            (["temporary", "folder", wrap], True),
            (["temporary", "file", os.path.join(wrap, "tape.dv")], True),
            (["temporary", "file", os.path.join(self.own, "list.csv.partial")], True),
            (["temporary", "file", self.existing], False),  # exists: the user's
            (["temporary", "file", self.outputs], False),
            (["temporary", "file", os.path.join(self.elsewhere, "x.partial")], False),
            (["temporary", "file", os.path.join(self.outputs, "..", "elsewhere", "x")], False),
            (["temporary", "file", "tape.mp4.partial"], False),
            (["temporary", "file", "/etc/passwd"], False),
            (["temporary", "thing", os.path.join(self.outputs, "y")], False),
            (["temporary", os.path.join(self.outputs, "z")], False),
        ]
        for request, taken in cases:
            with self.subTest(request=request):
                reply = self.ask(request)
                self.assertEqual(reply == "ok", taken, reply)
        # A link inside the output's folder leads elsewhere: its target folder is not the output's.
        os.symlink(self.elsewhere, os.path.join(self.outputs, "link"))
        self.assertNotEqual(self.ask(["temporary", "file", os.path.join(self.outputs, "link", "x")]), "ok")

        # The tool creates what it registered; someone else adds a file to the
        # copy's folder. Clean-up removes what was registered and nothing else.
        os.mkdir(wrap)
        for name in ("tape.mp4.partial", os.path.join("kronex-1-1.tmp", "tape.dv")):
            with open(os.path.join(self.outputs, name), "wb") as f:
                f.write(b"partial")
        self.bridge.clean_up()
        self.assertEqual(sorted(os.listdir(self.outputs)), ["link", "tape.avi"])
        self.assertTrue(os.path.exists(self.existing))

        bridge = process_bridge.Bridge(self.own, [os.path.join(self.outputs, "out.mp4")])
        self.assertEqual(bridge.serve(["temporary", "folder", wrap]), "ok")
        os.mkdir(wrap)
        with open(os.path.join(wrap, "unregistered"), "wb") as f:
            f.write(b"not the bridge's")
        bridge.clean_up()
        self.assertTrue(os.path.exists(os.path.join(wrap, "unregistered")))

    def test_places_a_temporary_exactly_and_never_over_a_file_unasked(self):
        def temporary(name, data):
            path = os.path.join(self.outputs, name)
            self.assertEqual(self.ask(["temporary", "file", path]), "ok")
            with open(path, "wb") as f:
                f.write(data)
            return path

        def contents(name):
            with open(os.path.join(self.outputs, name), "rb") as f:
                return f.read()

        case_twin = os.path.join(self.outputs, "Case.mp4")
        with open(case_twin, "wb") as f:
            f.write(b"the user's Case.mp4")
        # name to put in place, replace, reply, the file's contents afterwards
        cases = [
            ("tape.mp4", "keep", "ok", b"run 1"),
            ("tape.mp4", "keep", "exists", b"run 1"),  # a second run's output does not replace the first's
            ("tape.mp4", "replace", "ok", b"run 3"),  # -y
            ("case.mp4", "keep", "ok", b"run 4"),  # another name on Linux than Case.mp4
            ("tape.avi", "keep", "exists", b"the user's footage"),
        ]
        for number, (name, mode, reply, after) in enumerate(cases, 1):
            with self.subTest(name=name, mode=mode):
                source = temporary("%s.run%d.partial" % (name, number), b"run %d" % number)
                self.assertEqual(self.ask(["place", source, os.path.join(self.outputs, name), mode]), reply)
                self.assertEqual(contents(name), after)
                self.assertEqual(os.path.exists(source), reply == "exists")
        self.assertEqual(contents("Case.mp4"), b"the user's Case.mp4")

        # Only a registered temporary file, and only into a folder the command line names.
        unregistered = os.path.join(self.outputs, "unregistered")
        with open(unregistered, "wb") as f:
            f.write(b"not the bridge's")
        source = temporary("free.partial", b"x")
        refused = [
            ["place", unregistered, os.path.join(self.outputs, "a.mp4"), "keep"],
            ["place", self.existing, os.path.join(self.outputs, "b.mp4"), "replace"],
            ["place", source, os.path.join(self.elsewhere, "c.mp4"), "keep"],
            ["place", source, os.path.join(self.outputs, "..", "elsewhere", "d.mp4"), "keep"],
            ["place", source, "e.mp4", "keep"],
            ["place", source, self.outputs, "replace"],
            ["place", source, os.path.join(self.outputs, "f.mp4"), "maybe"],
            ["place", source, os.path.join(self.outputs, "g.mp4")],
        ]
        for request in refused:
            with self.subTest(request=request):
                self.assertTrue(self.ask(request).startswith("error"))
        self.assertEqual(sorted(os.listdir(self.elsewhere)), [])
        self.assertTrue(os.path.exists(source) and os.path.exists(unregistered))

    def test_keeps_a_name_that_a_file_system_without_renameat2_has_taken(self):
        free, taken = os.path.join(self.work, "free"), os.path.join(self.work, "taken")
        sources = []
        for name in ("one", "two"):
            sources.append(os.path.join(self.work, name))
            with open(sources[-1], "wb") as f:
                f.write(name.encode())
        with open(taken, "wb") as f:
            f.write(b"there first")
        renameat2 = process_bridge.LIBC.renameat2
        process_bridge.LIBC.renameat2 = lambda *args: (ctypes.set_errno(errno.EINVAL), -1)[1]
        try:
            process_bridge.rename_without_replacing(sources[0], free)
            with self.assertRaises(FileExistsError):
                process_bridge.rename_without_replacing(sources[1], taken)
        finally:
            process_bridge.LIBC.renameat2 = renameat2
        with open(free, "rb") as f:
            self.assertEqual(f.read(), b"one")
        with open(taken, "rb") as f:
            self.assertEqual(f.read(), b"there first")
        self.assertFalse(os.path.exists(sources[0]))
        self.assertTrue(os.path.exists(sources[1]))


    def test_tells_exact_names_inside_the_named_folders(self):
        with open(os.path.join(self.outputs, "Case.mp4"), "wb") as f:
            f.write(b"another file")
        os.symlink(os.path.join(self.outputs, "gone"), os.path.join(self.outputs, "dangling"))
        cases = [
            (self.existing, "file"),
            (os.path.join(self.outputs, "TAPE.avi"), "missing"),  # Wine would find tape.avi
            (os.path.join(self.outputs, "case.mp4"), "missing"),
            (os.path.join(self.outputs, "Case.mp4"), "file"),
            (os.path.join(self.outputs, "dangling"), "file"),  # a name that is taken
            (self.outputs, "folder"),
            (os.path.join(self.outputs, "star*?.mp4"), "missing"),
            (os.path.join(self.elsewhere, "x"), "error"),
            (os.path.join(self.outputs, "..", "elsewhere"), "error"),
            ("tape.avi", "error"),
        ]
        for path, answer in cases:
            with self.subTest(path=path):
                reply = self.ask(["stat", path])
                self.assertEqual(reply.split(" ")[0], answer, reply)
        self.assertTrue(self.ask(["stat"]).startswith("error"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
