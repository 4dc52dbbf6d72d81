#!/usr/bin/python3
"""End-to-end tests of kronex-stamp's lossless outputs (--copy, --soft, --name)
through its Linux wrapper, on two small generated tapes that every case shares.

usage: stamp-copy-test.py BUILD_DIR   (ctest passes the 64-bit build folder)
"""
import hashlib
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The stamping tool's tests hold the wrapper call and the tape builders.
_found = importlib.util.spec_from_file_location("stamp_tool_test", os.path.join(HERE, "stamp-tool-test.py"))
tool = importlib.util.module_from_spec(_found)
_found.loader.exec_module(tool)
stamp, probe, streams, leftovers = tool.stamp, tool.probe, tool.streams, tool.leftovers
# A Wine prefix of their own: these tests draw the caption from the registry's
# defaults, which the stamping tool's tests beside them change.
tool.PREFIX = os.path.join(tool.BUILD, "stamp-copy-test-wine")
os.environ["KRONEX_WINEPREFIX"] = tool.PREFIX

PAL_FRAME, NTSC_FRAME = 144000, 120000


def bcd(value):
    return (value // 10) << 4 | value % 10


def set_recording_day(data, frame, frame_size, day, month):
    """Moves a frame's recording date (its date packs, flag bits kept) to another day of 2002."""
    for offset in tool.pack_offsets(frame_size):
        at = frame * frame_size + offset
        if data[at] == 0x62:
            data[at + 2] = data[at + 2] & 0xC0 | bcd(day)
            data[at + 3] = data[at + 3] & 0xE0 | bcd(month)


def video_packets(path):
    """The MD5 of every video packet, as the container holds it (no decoding)."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "framemd5", "-"],
                         capture_output=True, text=True, check=True).stdout
    return [line.split(",")[-1].strip() for line in out.splitlines() if not line.startswith("#")]


def tags(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags", "-of",
                             "default=noprint_wrappers=1:nokey=0", path], capture_output=True, text=True, check=True)
    return dict(line[4:].split("=", 1) for line in result.stdout.splitlines() if line.startswith("TAG:"))


def packet_times(path, streams):
    """The presentation times of the packets of the streams chosen ("v", "s"), as ffprobe prints them."""
    return subprocess.run(["ffprobe", "-v", "error", "-select_streams", streams, "-show_entries", "packet=pts_time",
                           "-of", "csv=p=0", path], capture_output=True, text=True, check=True).stdout.split()


def subtitle_track(path):
    """Codec and default flag of each subtitle track, as "codec,flag"."""
    return subprocess.run(["ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
                           "stream=codec_name:stream_disposition=default", "-of", "csv=p=0", path],
                          capture_output=True, text=True, check=True).stdout.split()


def dialogue(path):
    """The subtitle track's events as (start, end, text) from ffmpeg's own ASS reading."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:s", "-c:s", "ass", "-f", "ass", "-"],
                         capture_output=True, text=True, check=True).stdout
    events = []
    for line in out.splitlines():
        if line.startswith("Dialogue:"):
            fields = line.split(",", 9)
            events.append((fields[1], fields[2], fields[9].split("}")[-1]))
    return events


def ass_events(path, *options):
    """The text of each event as ffmpeg reads the file into ASS, the way a player hands it to libass."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path] + list(options) + ["-f", "ass", "-"],
                         capture_output=True, text=True, check=True).stdout
    return [line.split(",", 9)[9] for line in out.splitlines() if line.startswith("Dialogue:")]


def libass_shows(text):
    """What libass draws of an event's text: override blocks hidden, its escapes read, word joiners unseen."""
    escapes = {"N": "\n", "n": "\n", "h": "\xa0", "{": "{", "}": "}"}
    shown, i = "", 0
    while i < len(text):
        if text[i] == "{" and "}" in text[i + 1:]:
            i = text.index("}", i + 1) + 1
        elif text[i] == "\\" and text[i + 1:i + 2] in escapes:
            shown += escapes[text[i + 1]]
            i += 2
        else:
            shown += text[i]
            i += 1
    return shown.replace("\u2060", "")


class StampCopyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        tool.prepare()  # the samples, and the caption as a new filter instance draws it
        cls.work = tempfile.mkdtemp(prefix="stamp-copy-test-")
        # PAL: a recording with a three-frame dropout, a second recording whose
        # clock jumps a year on, tape without a clock.
        with open(os.path.join(tool.SAMPLES, "pal.dv"), "rb") as f:
            first = bytearray(f.read())
        tool.blank_recording_dates(first, range(20, 23), PAL_FRAME)
        cls.second = os.path.join(cls.work, "second.dv")
        second = tool.make_dv(cls.second, 1, "2003-08-15T14:00:00Z")
        unclocked = bytearray(second[:20 * PAL_FRAME])
        tool.blank_recording_dates(unclocked, range(20), PAL_FRAME)
        cls.pal = os.path.join(cls.work, "tape.dv")
        with open(cls.pal, "wb") as f:
            f.write(first + second + unclocked)
        # NTSC: cut where frame times are no whole milliseconds (20 frames are
        # 0.667333... s): twenty frames without a clock part two stretches.
        with open(os.path.join(tool.SAMPLES, "ntsc.dv"), "rb") as f:
            ntsc = bytearray(f.read())
        tool.blank_recording_dates(ntsc, range(20, 40), NTSC_FRAME)
        cls.ntsc = os.path.join(cls.work, "ntsc-tape.dv")
        with open(cls.ntsc, "wb") as f:
            f.write(ntsc)
        cls.pal_avi, cls.ntsc_avi = cls.pal[:-3] + ".avi", cls.ntsc[:-3] + ".avi"
        for raw, avi in ((cls.pal, cls.pal_avi), (cls.ntsc, cls.ntsc_avi)):
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", raw, "-c", "copy", avi], check=True)

    @classmethod
    def tearDownClass(cls):
        tool.wine_reg("delete", tool.SETTINGS_KEY, "/f")
        shutil.rmtree(cls.work, ignore_errors=True)

    def folder(self, name):
        path = os.path.join(self.work, name)
        os.mkdir(path)
        return path

    def run_ok(self, *args):
        result = stamp(*args)  # quiet: no line for each output, the summary only
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_raw_dv_pieces_joined_are_the_source(self):
        # From a raw tape, from its AVI twin (the index), and from QuickTime
        # through the AVI copy (NTSC DV there is tagged "dvc ").
        quicktime = os.path.join(self.work, "ntsc-tape.mov")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", self.ntsc, "-c", "copy", quicktime], check=True)
        cases = [(self.pal, self.pal, 95), (self.pal_avi, self.pal, 95), (quicktime, self.ntsc, 59)]
        for tape, raw, frames in cases:
            with self.subTest(tape=os.path.basename(tape)):
                out = self.folder("raw-" + os.path.basename(tape))
                result = self.run_ok("--split-shots", "--copy", tape, "-o", out, "--format", "dv")
                names = sorted(os.listdir(out))
                stem = os.path.splitext(os.path.basename(tape))[0]
                self.assertEqual(names, ["%s-00%d.dv" % (stem, n) for n in (1, 2, 3)])
                self.assertIn("  copied   %s -> %s/%s .. %s/%s (3 shots), %d frames\n"
                              % (tape, out, names[0], out, names[-1], frames), result.stderr)
                joined = b""
                for name in names:
                    with open(os.path.join(out, name), "rb") as f:
                        joined += f.read()
                with open(raw, "rb") as f:
                    self.assertTrue(joined == f.read(), "the pieces differ from the source")

    def test_raw_dv_with_a_short_stretch_splits_in_step_and_joins(self):
        # The three-shot tape, broken off inside frame 60 (in shot 2) and going
        # on with frame 61, plus bytes of no frame and a cut last frame.
        with open(self.pal, "rb") as f:
            tape = f.read()
        broken = (tape[:60 * PAL_FRAME + 70000] + tape[61 * PAL_FRAME:90 * PAL_FRAME] + b"x" * 4000 +
                  tape[90 * PAL_FRAME:] + tape[:1000])
        source = os.path.join(self.work, "broken.dv")
        with open(source, "wb") as f:
            f.write(broken)
        out = self.folder("broken-pieces")
        result = stamp("--split-shots", "--copy", source, "-o", out, "--format", "dv")
        self.assertEqual(result.returncode, 0, result.stderr)
        for warning in ("bytes 8640000 to 8709999 of %s hold a frame cut short (70000 of 144000 bytes), "
                        "between frames 59 and 60" % source,
                        "bytes 12886000 to 12889999 of %s (4000 bytes) hold no whole DV frame, "
                        "between frames 88 and 89" % source,
                        "the last frame of %s is incomplete (1000 of 144000 bytes)" % source):
            self.assertIn("kronex-stamp: warning: %s; the raw DV copy keeps it as it is\n" % warning, result.stderr)
        # The shots fall where the tape's clock says: frame 60 of the source is no frame.
        self.assertIn("  copied   %s -> %s/broken-001.dv .. %s/broken-003.dv (3 shots), 94 frames\n"
                      % (source, out, out), result.stderr)
        joined = b""
        for name in sorted(os.listdir(out)):
            with open(os.path.join(out, name), "rb") as f:
                joined += f.read()
        self.assertTrue(joined == broken, "the pieces differ from the source")
        # Each piece starts with its own first frame: shot 2 with the source's frame 50.
        with open(os.path.join(out, "broken-002.dv"), "rb") as f:
            self.assertTrue(f.read(PAL_FRAME) == tape[50 * PAL_FRAME:51 * PAL_FRAME])
        # Into a container the stretches are left out, and every frame is a
        # whole frame of the tape, in step: the source's frames but 60.
        whole = [tape[n * PAL_FRAME:(n + 1) * PAL_FRAME] for n in range(95) if n != 60]
        expected = [hashlib.md5(f).hexdigest() for f in whole]
        for name, args in (("broken.mkv", ["--copy"]), ("broken-shots.avi", ["--copy", "--split-shots"])):
            with self.subTest(output=name):
                output = os.path.join(self.work, name)
                result = stamp(*args, source, output)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("between frames 59 and 60; it is left out\n", result.stderr)
                pieces = sorted(n for n in os.listdir(self.work) if n.startswith(name[:-4]) and n.endswith(name[-4:]))
                packets = [p for piece in pieces for p in video_packets(os.path.join(self.work, piece))]
                self.assertEqual(packets, expected)
        self.assertEqual(leftovers(self.work), [])

    def test_copies_hold_the_source_frames_and_audio(self):
        # The pieces' video packets, one after another, are the source's; each
        # piece's audio lasts as long as its video, to an audio packet.
        cases = [(self.pal, "mkv", [50, 25, 20]), (self.ntsc_avi, "avi", [20, 20, 19]),
                 (self.ntsc, "mov", [20, 20, 19])]
        for tape, extension, frames in cases:
            with self.subTest(tape=os.path.basename(tape), output=extension):
                out = self.folder("copy-%s-%s" % (os.path.basename(tape), extension))
                self.run_ok("--split-shots", "--copy", tape, "-o", out, "--format", extension)
                pieces = [os.path.join(out, name) for name in sorted(os.listdir(out))]
                packets = [video_packets(p) for p in pieces]
                self.assertEqual([len(p) for p in packets], frames)
                self.assertEqual(sum(packets, []), video_packets(tape))
                rate = 25 if tape == self.pal else 30000 / 1001
                for piece, count in zip(pieces, frames):
                    info = json.loads(subprocess.run(
                        ["ffprobe", "-v", "error", "-show_entries", "stream=codec_type:format=duration", "-of", "json",
                         piece], capture_output=True, text=True, check=True).stdout)
                    self.assertEqual(len(streams(info, "audio")), 1)
                    self.assertAlmostEqual(float(info["format"]["duration"]), count / rate, delta=0.025)

    def test_more_shots_than_one_ffmpeg_run_takes(self):
        # Forty one-frame recordings, a day apart.
        with open(os.path.join(tool.SAMPLES, "pal.dv"), "rb") as f:
            data = bytearray(f.read(40 * PAL_FRAME))
        for frame in range(40):
            set_recording_day(data, frame, PAL_FRAME, 1 + frame % 28, 1 + frame // 28)
        tape = os.path.join(self.work, "days.dv")
        with open(tape, "wb") as f:
            f.write(data)
        out = self.folder("days")
        result = self.run_ok("--split-shots", "--copy", "--name", "%m-%d", tape, "-o", out)
        self.assertIn("(40 shots), 40 frames", result.stderr)
        names = ["%02d-%02d.mkv" % (1 + frame // 28, 1 + frame % 28) for frame in range(40)]
        self.assertEqual(sorted(os.listdir(out)), names)
        listing = os.path.join(self.work, "days.txt")
        with open(listing, "w") as f:
            f.writelines("file '%s'\n" % os.path.join(out, name) for name in names)
        joined = subprocess.run(["ffmpeg", "-v", "error", "-f", "concat", "-safe", "0", "-i", listing, "-map", "0:v",
                                 "-c", "copy", "-f", "rawvideo", "-"], capture_output=True, check=True).stdout
        self.assertTrue(joined == bytes(data), "the pieces differ from the source")

    def test_names_that_clash_sort_in_tape_order(self):
        """Recordings that the pattern names alike get suffixes as wide as the group's last, so
        that listed by name they are in tape order and join into the tape; a second run into the
        folder takes the next row of numbers."""
        # Eleven one-frame recordings a day apart: all of them "2002" by year.
        with open(os.path.join(tool.SAMPLES, "pal.dv"), "rb") as f:
            data = bytearray(f.read(11 * PAL_FRAME))
        for frame in range(11):
            set_recording_day(data, frame, PAL_FRAME, 1 + frame, 5)
        tape = os.path.join(self.work, "year.dv")
        with open(tape, "wb") as f:
            f.write(data)
        out = self.folder("year")
        cases = [(range(1, 12), "2002-01.dv", "2002-11.dv"), (range(12, 23), "2002-12.dv", "2002-22.dv")]
        for numbers, first, last in cases:
            with self.subTest(first=first):
                result = self.run_ok("--split-shots", "--copy", "--name", "%Y", tape, "-o", out, "--format", "dv")
                self.assertIn("-> %s/%s .. %s/%s (11 shots), 11 frames" % (out, first, out, last), result.stderr)
                names = ["2002-%02d.dv" % n for n in numbers]
                self.assertEqual([n for n in sorted(os.listdir(out)) if n in names], names)
                joined = b""
                for name in names:
                    with open(os.path.join(out, name), "rb") as f:
                        joined += f.read()
                self.assertTrue(joined == bytes(data), "the pieces differ from the source")

    def test_names_and_month_names_under_a_russian_locale(self):
        """Under a Russian system locale month names are Russian and Cyrillic titles and names are
        drawn; a settings block keeps its title in the locale's code page (1251), as the editor
        reads it. Here, with a Wine prefix of this file's own: the month-name picture goes into
        the stored format list, which the other file's tests expect empty."""
        locales = os.path.join(self.work, "locales")
        os.mkdir(locales)
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8", os.path.join(locales, "ru_RU.UTF-8")],
                       check=True, capture_output=True)
        russian = {"LOCPATH": locales, "KRONEX_LOCALE": "ru_RU.UTF-8"}
        tape = os.path.join(self.work, "Кассета.dv")
        tool.make_dv(tape, 0.08, "2002-05-07T09:03:07Z")
        block, cues = os.path.join(self.work, "russian.bin"), os.path.join(self.work, "Кассета.srt")
        result = stamp("--title", "Отпуск %f\\n", "--date-format", "d MMMM yyyy", "--save-settings", block,
                       "--subtitles", cues, tape, environment=russian)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(cues, encoding="utf-8") as f:
            self.assertEqual(f.read().split("\n")[2:5], ["Отпуск Кассета.dv", "09:03:07", "7 мая 2002"])
        with open(block, "rb") as f:
            title = f.read()[446:446 + 32]
        self.assertEqual(title.rstrip(b"\0"), "Отпуск %f\\n".encode("cp1251"))
        os.remove(cues)
        result = stamp("--settings", block, "--subtitles", cues, tape, environment=russian)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(cues, encoding="utf-8") as f:
            self.assertEqual(f.read().split("\n")[2:5], ["Отпуск Кассета.dv", "09:03:07", "7 мая 2002"])
        # A title the editor's code page cannot hold is not saved into a block for it.
        result = stamp("--title", "磁带", "--save-settings", os.path.join(self.work, "cjk.bin"), "--subtitles",
                       os.path.join(self.work, "cjk.srt"), tape, environment=russian)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot save the title \"磁带\" in %s: the editor reads it in code page 1251"
                      % os.path.join(self.work, "cjk.bin"), result.stderr)

    def test_soft_captions_over_the_source_frames(self):
        out = self.folder("soft")
        self.run_ok("--split-shots", "--soft", self.pal, "-o", out)
        first = os.path.join(out, "tape-001.mkv")
        video = subprocess.run(["ffmpeg", "-v", "error", "-i", first, "-map", "0:v", "-c", "copy", "-f", "rawvideo",
                                "-"], capture_output=True, check=True).stdout
        with open(self.pal, "rb") as f:
            self.assertTrue(video == f.read(50 * PAL_FRAME), "the video differs from the source's frames")
        self.assertEqual(subtitle_track(first), ["ass,1"])
        # The dropout's three frames show no caption.
        self.assertEqual(dialogue(first), [("0:00:00.00", "0:00:00.80", r"09:03:07\N07.05.02"),
                                           ("0:00:00.92", "0:00:01.00", r"09:03:07\N07.05.02"),
                                           ("0:00:01.00", "0:00:02.00", r"09:03:08\N07.05.02")])
        # A shot's captions start with it.
        self.assertEqual(dialogue(os.path.join(out, "tape-002.mkv")),
                         [("0:00:00.00", "0:00:01.00", r"14:00:00\N15.08.03")])
        self.assertEqual(dialogue(os.path.join(out, "tape-003.mkv")), [])

        quicktime = os.path.join(self.work, "soft.mov")
        self.run_ok("--soft", "--mode", "timecode", self.ntsc, quicktime)
        self.assertEqual(subtitle_track(quicktime), ["mov_text,1"])
        self.assertEqual(video_packets(quicktime), video_packets(self.ntsc))
        # QuickTime's text track keeps the lines and the cue of each frame.
        events = dialogue(quicktime)
        self.assertEqual(len(events), len(video_packets(self.ntsc)))
        self.assertEqual(events[0][2], r"TL#00;00;00;00\NCL#00;00;00;00\NTP#10;20;30;12")

        # Split where NTSC frames start off a whole hundredth of a second: each
        # piece's first cue starts with its first frame, a cue to a frame.
        split = self.folder("soft-ntsc")
        self.run_ok("--split-shots", "--soft", "--mode", "timecode", self.ntsc, "-o", split, "--format", "mov")
        for name in sorted(os.listdir(split)):
            with self.subTest(piece=name):
                piece = os.path.join(split, name)
                cues = packet_times(piece, "s")
                self.assertEqual(cues[0], "0.000000")
                self.assertEqual(len(cues), len(video_packets(piece)))
        # Each piece's timecode track starts at its first frame's tape timecode (drop-frame).
        timecodes = [subprocess.run(["ffprobe", "-v", "error", "-select_streams", "d", "-show_entries",
                                     "stream_tags=timecode", "-of", "csv=p=0", os.path.join(split, name)],
                                    capture_output=True, text=True, check=True).stdout.strip()
                     for name in sorted(os.listdir(split))]
        self.assertEqual(timecodes, ["10:20:30;12", "10:20:31;02", "10:20:31;22"])

        # A file whose times start 10 s in: each piece's captions still start
        # with its first frame.
        late = os.path.join(self.work, "late.mkv")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", self.pal, "-c", "copy", "-output_ts_offset", "10", late],
                       check=True)
        split = self.folder("soft-late")
        self.run_ok("--split-shots", "--soft", late, "-o", split)
        for name, text in (("late-001.mkv", r"09:03:07\N07.05.02"), ("late-002.mkv", r"14:00:00\N15.08.03")):
            with self.subTest(piece=name):
                piece = os.path.join(split, name)
                self.assertEqual(packet_times(piece, "s")[0], packet_times(piece, "v")[0],
                                 "first caption and first frame")
                self.assertEqual(dialogue(piece)[0][2], text)

    def test_titles_that_look_like_markup_show_as_they_are(self):
        # Tags, override blocks, ASS escapes and an entity; a line that looks
        # like a cue's times, and a file name with braces under %f.
        tape = os.path.join(self.work, "tape {1}.dv")
        shutil.copy(os.path.join(tool.SAMPLES, "pal.dv"), tape)
        titles = [(r"<b>B</b>{\b1}x\N\h{an8 &amp;\n", "<b>B</b>{\\b1}x\\N\\h{an8 &amp;\n"),
                  (r"0:0:9,0 --> 0:0:20,0\n%f\n", "0:0:9,0 --> 0:0:20,0\ntape {1}.dv\n")]
        for number, (title, caption) in enumerate(titles):
            cues = [caption + "09:03:07\n07.05.02", caption + "09:03:08\n07.05.02"]
            out = self.folder("markup-%d" % number)
            for extension in ("srt", "vtt", "ass"):
                with self.subTest(title=title, subtitles=extension):
                    target = os.path.join(out, "tape." + extension)
                    self.run_ok("--title", title, "--subtitles", target, tape)
                    self.assertEqual([libass_shows(text) for text in ass_events(target)], cues)
                    # Times as written: no caption line re-times the cues.
                    self.assertEqual(packet_times(target, "s"), ["0.000000", "1.000000"])
            with self.subTest(title=title, soft="mkv"):
                matroska = os.path.join(out, "soft.mkv")
                self.run_ok("--soft", "--title", title, tape, matroska)
                self.assertEqual([libass_shows(text) for text in ass_events(matroska, "-map", "0:s", "-c:s", "ass")],
                                 cues)
            with self.subTest(title=title, soft="mov"):
                # QuickTime's text track holds plain text, which ffmpeg hands on line by line.
                quicktime = os.path.join(out, "soft.mov")
                self.run_ok("--soft", "--title", title, tape, quicktime)
                self.assertEqual([text.replace("\\N", "\n").replace("\u2060", "")
                                  for text in ass_events(quicktime, "-map", "0:s", "-c:s", "ass")], cues)

    def test_quicktime_refuses_a_tape_longer_than_its_tracks_hold(self):
        # 64,400 NTSC frames (35 min 48 s): more than a caption track in
        # microseconds holds (64,360); without one the audio allows 12 h 25 min.
        # Refused before any work. Past the sample's frames the file is sparse
        # but for each frame's header and first subcode block, by which the
        # reader finds frames.
        tape = os.path.join(self.work, "long-ntsc.dv")
        shutil.copy(os.path.join(tool.SAMPLES, "ntsc.dv"), tape)
        with open(tape, "r+b") as f:
            start = f.read(160)
            first = os.path.getsize(tape) // NTSC_FRAME
            for frame in range(first, 64400):
                f.seek(frame * NTSC_FRAME)
                f.write(start)
            f.truncate(64400 * NTSC_FRAME)
        out = self.folder("long")
        result = stamp("--soft", tape, os.path.join(out, "long.mov"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("long.mov: QuickTime holds at most 0 h 35 min 47 s of this video with its audio and captions",
                      result.stderr)
        self.assertIn("and this is 0 h 35 min 48 s; .mkv holds it", result.stderr)
        self.assertEqual(os.listdir(out), [])

    def test_names_and_creation_times_from_the_recordings(self):
        out = self.folder("named")
        kept = os.path.join(out, "2002-05-07_09-03-07.mkv")
        with open(kept, "wb") as f:
            f.write(b"an earlier file of that name")
        result = self.run_ok("--split-shots", "--copy", "--name", "%Y-%m-%d_%H-%M-%S", self.pal,
                             self.second, "-o", out)
        # A clash with a file there and with an earlier output of the run gets
        # a suffix; a shot without a date keeps the usual name.
        expected = {"2002-05-07_09-03-07-2.mkv": "2002-05-07T09:03:07.000000Z",
                    "2003-08-15_14-00-00.mkv": "2003-08-15T14:00:00.000000Z",
                    "tape-003.mkv": None,
                    "2003-08-15_14-00-00-2.mkv": "2003-08-15T14:00:00.000000Z"}
        self.assertEqual(sorted(os.listdir(out)), sorted(list(expected) + [os.path.basename(kept)]))
        self.assertIn("  copied   %s -> %s/2002-05-07_09-03-07-2.mkv .. %s/tape-003.mkv (3 shots), 95 frames"
                      % (self.pal, out, out), result.stderr)
        with open(kept, "rb") as f:
            self.assertEqual(f.read(), b"an earlier file of that name")
        for name, recorded in expected.items():
            with self.subTest(output=name):
                self.assertEqual(tags(os.path.join(out, name)).get("creation_time"), recorded)
        # The same tape twice is copied once, named or not; the second is reported.
        for extra, message in ((["--name", "%Y-%m-%d_%H-%M-%S"], "it is an earlier input again; each input is "
                                "copied once"), ([], "is that of an earlier input")):
            with self.subTest(args=extra):
                again = self.folder("again%d" % len(extra))
                result = stamp("--split-shots", "--copy", *extra, self.pal, self.pal, "-o", again)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(len(os.listdir(again)), 3, os.listdir(again))
                self.assertIn("1 of 2 inputs copied, 1 failed", result.stderr)
                self.assertIn(message, result.stderr)
        # With -y the files there are replaced; outputs of the run still make way for each other.
        before = sorted(os.listdir(out))
        self.run_ok("-y", "--split-shots", "--copy", "--name", "%Y-%m-%d_%H-%M-%S", self.pal, self.second, "-o", out)
        self.assertEqual(sorted(os.listdir(out)), before)
        self.assertEqual(tags(kept).get("creation_time"), "2002-05-07T09:03:07.000000Z")
        # Every kind of output is tagged, stamped ones too; AVI's tag is its creation date.
        cases = [([], "stamped.mp4", "creation_time", "2003-08-15T14:00:00.000000Z"),
                 (["--copy"], "copied.avi", "date", "2003-08-15 14:00:00"),
                 (["--soft"], "soft.mov", "creation_time", "2003-08-15T14:00:00.000000Z")]
        for args, output, tag, recorded in cases:
            with self.subTest(output=output):
                target = os.path.join(out, output)
                self.run_ok(*(args + [self.second, target]))
                self.assertEqual(tags(target).get(tag), recorded)

    def test_refusals_leave_nothing(self):
        pal = os.path.join(tool.SAMPLES, "pal.avi")
        never = os.path.join(self.work, "never")
        cases = [
            (["--copy", pal], "out.mp4",
             "MP4 cannot hold DV video without re-encoding it; copies go into .mkv, .avi, .mov or .dv"),
            (["--soft", pal], "out.mp4", "MP4 cannot hold DV video without re-encoding it; --soft writes .mkv or .mov"),
            (["--soft", pal], "out.avi", "AVI cannot hold a subtitle track; --soft writes .mkv or .mov"),
            (["--soft", pal], "out.dv", "Raw DV cannot hold a subtitle track; --soft writes .mkv or .mov"),
            ([pal], "out.mov", "stamped video is encoded into .mp4, .mkv or .avi; .mov takes copies (--copy, --soft)"),
            (["--copy", "--codec", "libx264", pal], "out.mkv", "--copy copies the video as it is"),
            (["--copy", "--mode", "timecode", pal], "out.mkv", "--copy draws no caption"),
            (["--copy", "--name", "%Y", pal], "out.mkv", "--name names the outputs inside -o FOLDER"),
            (["--copy", "--name", "%Y/%m", pal, "-o", never], "out.mkv",
             "--name: a file name cannot hold the character '/'"),
            (["--copy", os.path.join(self.work, "missing.dv")], "out.mkv", "cannot find"),
            (["--soft", os.path.join(tool.ROOT, "README.md")], "out.mkv", "not a media file that ffmpeg can read"),
        ]
        for args, output, message in cases:
            with self.subTest(message=message):
                target = os.path.join(self.work, output)
                result = stamp(*(args + [target]))
                # Only the missing and the unreadable input are no wrong command line.
                self.assertEqual(result.returncode,
                                 1 if message in ("cannot find", "not a media file that ffmpeg can read") else 2)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(target))
                self.assertFalse(os.path.exists(never))
        self.assertEqual(leftovers(self.work), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
