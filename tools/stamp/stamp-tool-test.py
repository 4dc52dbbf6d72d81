#!/usr/bin/python3
"""End-to-end tests of kronex-stamp through its Linux wrapper (scripts/kronex-stamp):
the real plug-in DLL over the sample DV clips of scripts/make-sample-dv.sh.

usage: stamp-tool-test.py BUILD_DIR [--prepare | TEST_NAME...]
  (ctest passes the 64-bit build folder). Without more arguments it prepares and runs
  every test; --prepare only makes the samples and the tests' Wine prefix, which runs
  of single tests (ctest runs each test as its own entry, in parallel) then share.
"""
import base64
import csv
import io
import json
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import signal
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "win64"))
SAMPLES = os.path.join(BUILD, "samples")
WRAPPER = os.path.join(ROOT, "scripts", "kronex-stamp")
SETTINGS_KEY = r"HKCU\Software\Zelt\Kronex\3.0"
# A copy of the project's Wine prefix: the settings key that these tests write
# and read is theirs alone, so they need not wait for the registry tests.
PREFIX = os.path.join(BUILD, "stamp-test-wine")
os.environ["KRONEX_WINEPREFIX"] = PREFIX
CAPTION_BOX = (30, 420, 300, 540)  # x0, y0, x1, y1 around the default caption of a 720x576 frame


def stamp(*args, quiet=True, environment=None):
    env = dict(os.environ, KRONEX_BUILD_DIR=BUILD, **(environment or {}))
    return subprocess.run([WRAPPER] + (["--quiet"] if quiet else []) + list(args), env=env, capture_output=True,
                          text=True)


def read_chapters(path):
    """Each chapter's start, end and title, as ffprobe reads them."""
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                             "chapter=start_time,end_time:chapter_tags=title", "-of", "csv=p=0", path],
                            capture_output=True, text=True, check=True)
    return [tuple(line.split(",", 2)) for line in result.stdout.splitlines()]


def wine_reg(*args):
    command = 'source "%s/scripts/wine-env.sh" && wine64 reg %s' % (ROOT, " ".join("'%s'" % a for a in args))
    return subprocess.run(["/bin/bash", "-c", command], capture_output=True, text=True)


def probe(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                             "stream=codec_type,r_frame_rate,nb_read_frames,duration:format=duration",
                             "-of", "json", path], capture_output=True, text=True, check=True)
    return json.loads(result.stdout)


def streams(info, kind):
    return [s for s in info["streams"] if s["codec_type"] == kind]


def chunk(fourcc, data):
    return fourcc + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_list(kind, fourcc, body):
    return kind + struct.pack("<I", len(body) + 4) + fourcc + body


def write_type1_avi(dv_path, avi_path, frame_size, width, height, scale, rate):
    """Wraps raw DV frames as a type-1 AVI: one interleaved "iavs" stream, "00dc" chunks, "idx1".
    A cut last frame stays cut: its chunk is as short."""
    with open(dv_path, "rb") as source:
        data = source.read()
    frames = [data[i:i + frame_size] for i in range(0, len(data), frame_size)]
    movi = b"movi"
    index = b""
    for frame in frames:
        index += b"00dc" + struct.pack("<III", 0x10, len(movi), len(frame))
        movi += chunk(b"00dc", frame)
    avih = struct.pack("<IIIIIIIIII16x", 1000000 * scale // rate, frame_size * rate // scale, 0, 0x110,
                       len(frames), 0, 1, frame_size, width, height)
    strh = b"iavs" + b"dvsd" + struct.pack("<IHHIIIIIIiI4h", 0, 0, 0, 0, scale, rate, 0, len(frames),
                                           frame_size, -1, 0, 0, 0, width, height)
    strl = riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", bytes(32)))
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) + strl)
    body = hdrl + b"LIST" + struct.pack("<I", len(movi)) + movi + chunk(b"idx1", index)
    with open(avi_path, "wb") as target:
        target.write(b"RIFF" + struct.pack("<I", len(body) + 4) + b"AVI " + body)


def pack_offsets(frame_size):
    """Offsets in a DV frame of every 5-byte pack of the subcode and VAUX blocks."""
    for sequence in range(0, frame_size, 12000):
        for block in (1, 2):  # six sync blocks of 8 bytes, the pack after a 3-byte ID
            for k in range(6):
                yield sequence + block * 80 + 6 + 8 * k
        for block in (3, 4, 5):  # fifteen packs from byte 3
            for k in range(15):
                yield sequence + block * 80 + 3 + 5 * k


def blank_recording_dates(data, frames, frame_size):
    """Frames as a camcorder leaves them without a clock: no recording date or time packs."""
    for frame in frames:
        for offset in pack_offsets(frame_size):
            at = frame * frame_size + offset
            if data[at] in (0x62, 0x63):
                data[at:at + 5] = b"\xff" * 5


def remove_audio(data, frame_size):
    """Empties the audio source pack of every audio block, so no audio is found."""
    for start in range(0, len(data), 12000):
        for block in range(6, 150, 16):
            at = start + block * 80 + 3
            data[at:at + 5] = b"\xff" * 5


def make_dv(path, seconds, recorded, size="720x576", rate="25"):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=%s:rate=%s" % (size, rate),
                    "-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", str(seconds),
                    "-metadata", "creation_time=" + recorded, "-c:v", "dvvideo", "-pix_fmt", "yuv420p",
                    "-c:a", "pcm_s16le", "-ac", "2", "-f", "dv", path], check=True)
    with open(path, "rb") as f:
        return bytearray(f.read())


def with_columns(dump, values):
    """A --dump listing with the named columns of every frame's row set to the values given."""
    rows = dump.splitlines(keepends=True)
    names = DUMP_HEADER.split(",")
    changed = [rows[0]]
    for row in rows[1:]:
        fields = row.rstrip("\n").split(",")
        for name, value in values.items():
            fields[names.index(name)] = value
        changed.append(",".join(fields) + "\n")
    return "".join(changed)


DUMP_HEADER = ("frame,date,time,timecode,note,iris,shutter,gain,exposure,white_balance,focus,zoom,stabiliser,"
               "concealed_even,concealed_odd,uncorrected,audio_error_samples,sequences_without_audio,marks")

# The recordings on the tape that StampToolTest.recording_tape makes.
TAPE_SHOTS = [
    "shot,first_frame,last_frame,first_date,first_time,last_date,last_time,duration,reason,damaged_frames",
    "1,0,49,2002-05-07,09:03:07,2002-05-07,09:03:08,0:00:02.00,file start,0",
    "2,50,74,2003-08-15,14:00:00,2003-08-15,14:00:00,0:00:01.00,clock jump,0",
    "3,75,94,,,,,0:00:00.80,no date,0",
]


def redate(data, frames, frame_size, day):
    """Moves the recording date of the frames to another day of the same month."""
    for frame in frames:
        for offset in pack_offsets(frame_size):
            at = frame * frame_size + offset
            if data[at] == 0x62:
                data[at + 2] = (data[at + 2] & 0xC0) | (day // 10) << 4 | day % 10


def conceal_on_head(data, frames, frame_size, parity):
    """Marks every video block of the DIF sequences of one head (0: even, 1: odd) of the
    frames as concealed by the deck (status 2)."""
    for frame in frames:
        for sequence in range(parity, frame_size // 12000, 2):
            for block in range(6, 150):
                at = frame * frame_size + sequence * 12000 + block * 80
                if data[at] >> 5 == 4:
                    data[at + 3] = 0x20 | (data[at + 3] & 0x0F)


def put_shutter(data, frames, frame_size, denominator):
    """Writes a consumer shutter pack (0x7F) with the speed 1/denominator into the first free
    VAUX pack of every DIF sequence of the frames."""
    pack = bytes([0x7F, 0xFF, 0xFF, denominator & 0xFF, denominator >> 8 & 0x7F])
    for frame in frames:
        for sequence in range(frame_size // 12000):
            start = frame * frame_size + sequence * 12000
            for block in (3, 4, 5):
                free = [start + block * 80 + 3 + 5 * k for k in range(15)
                        if data[start + block * 80 + 3 + 5 * k] in (0xFF, 0x7F)]
                if free:
                    data[free[0]:free[0] + 5] = pack
                    break


def stamp_without_ffmpeg(folder, *args):
    """The tool with ffmpeg and ffprobe replaced by stand-ins that leave a mark in folder and fail;
    returns the result and whether one of them was started."""
    stubs = os.path.join(folder, "no-ffmpeg")
    os.makedirs(stubs, exist_ok=True)
    mark = os.path.join(stubs, "started")
    for name in ("ffmpeg", "ffprobe"):
        with open(os.path.join(stubs, name), "w") as f:
            f.write("#!/bin/sh\ntouch '%s'\nexit 1\n" % mark)
        os.chmod(os.path.join(stubs, name), 0o755)
    env = dict(os.environ, KRONEX_BUILD_DIR=BUILD, PATH=stubs + os.pathsep + os.environ["PATH"])
    result = subprocess.run([WRAPPER, "--quiet"] + list(args), env=env, capture_output=True, text=True)
    started = os.path.exists(mark)
    if started:
        os.remove(mark)
    return result, started


def write_mpeg4_avi(path):
    """A short AVI file whose video is no DV."""
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t",
                    "0.2", "-c:v", "mpeg4", path], check=True)


def video_md5(path):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-f", "md5", "-"],
                          capture_output=True, text=True, check=True).stdout


def leftovers(folder):
    """Temporary files and copies that a run must not leave."""
    return [n for n in os.listdir(folder) if n.endswith(".partial") or n.endswith(".tmp")]


def partials_of(path):
    """The temporary files of runs writing path: PATH.<the run's own part>.partial."""
    folder, name = os.path.split(path)
    if not os.path.isdir(folder or "."):
        return []
    return [n for n in os.listdir(folder or ".") if n.startswith(name + ".") and n.endswith(".partial")]


def frame_bytes(path, index, pixel_format="rgb24"):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-vf", "select=eq(n\\,%d)" % index,
                           "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", pixel_format, "-"],
                          capture_output=True, check=True).stdout


def planes(data, width, height, block_width, block_height):
    """The Y, U and V planes of a raw planar frame as (plane, width, height, block width, block height)."""
    chroma_width, chroma_height = -(-width // block_width), -(-height // block_height)
    luma, chroma = width * height, chroma_width * chroma_height
    assert len(data) == luma + 2 * chroma, len(data)
    return [(data[:luma], width, height, 1, 1),
            (data[luma:luma + chroma], chroma_width, chroma_height, block_width, block_height),
            (data[luma + chroma:], chroma_width, chroma_height, block_width, block_height)]


def far_from_caption(data, width, height, block_width, block_height):
    """Every sample of the top half and of the right half of the frame (the caption sits bottom left)."""
    out = bytearray()
    for plane, plane_width, plane_height, sx, sy in planes(data, width, height, block_width, block_height):
        for row in range(plane_height):
            line = plane[row * plane_width:(row + 1) * plane_width]
            out += line if row * sy < height // 2 else line[(width // 2) // sx:]
    return bytes(out)


def differences(first, second, width):
    """Per pixel the largest channel difference, as (x, y, difference) for differing pixels."""
    out = []
    for i in range(0, min(len(first), len(second)), 3):
        d = max(abs(first[i] - second[i]), abs(first[i + 1] - second[i + 1]), abs(first[i + 2] - second[i + 2]))
        if d:
            out.append(((i // 3) % width, (i // 3) // width, d))
    return out


def prepare():
    """The sample clips, and the project's prefix copied without a settings key: its files
    (700 MB) once for each Wine installation, its registry afresh for each run."""
    subprocess.run(["/bin/bash", os.path.join(ROOT, "scripts", "make-sample-dv.sh"), SAMPLES], check=True)
    source = os.path.join(ROOT, ".wine")

    def installed_wine(prefix):
        try:
            with open(os.path.join(prefix, ".update-timestamp")) as f:
                return f.read()
        except OSError:
            return None

    # The last run's server would save its registry over the fresh one.
    subprocess.run(["/bin/bash", "-c", 'source "%s/scripts/wine-env.sh" && wineserver -k; wineserver -w' % ROOT],
                   capture_output=True)
    if installed_wine(PREFIX) is None or installed_wine(PREFIX) != installed_wine(source):
        shutil.rmtree(PREFIX, ignore_errors=True)
        # Tests that run beside this one make and remove files in the prefix's
        # Temp folders while it is copied: those are left behind, the folders kept.
        shutil.copytree(source, PREFIX, symlinks=True,
                        ignore=lambda folder, names: names if os.path.basename(folder) == "Temp" else [])
    else:
        for name in ("system.reg", "user.reg", "userdef.reg"):
            shutil.copy2(os.path.join(source, name), os.path.join(PREFIX, name))
    wine_reg("delete", SETTINGS_KEY, "/f")  # a new filter instance gets the built-in defaults


class StampToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="stamp-test-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def assertStamped(self, source, output, args=()):
        result = stamp(*args, source, output)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(partials_of(output), [])
        return probe(output)

    def test_keeps_frames_rate_and_audio(self):
        for sample, output, args in [("pal.avi", "pal.mkv", []), ("ntsc.avi", "ntsc.avi", ["--mode", "timecode"]),
                                     ("pal.avi", "pal.mp4", [])]:
            with self.subTest(sample=sample, output=output):
                source = probe(os.path.join(SAMPLES, sample))
                stamped = self.assertStamped(os.path.join(SAMPLES, sample), self.path(output), args)
                video, = streams(stamped, "video")
                source_video, = streams(source, "video")
                self.assertEqual(video["nb_read_frames"], source_video["nb_read_frames"])
                self.assertEqual(video["r_frame_rate"], source_video["r_frame_rate"])
                audio = streams(stamped, "audio")
                self.assertEqual(len(audio), 1)
                # In sync: the audio lasts as long as the source's (AAC may add one frame of padding).
                self.assertAlmostEqual(float(stamped["format"]["duration"]), float(source["format"]["duration"]),
                                       delta=0.05)

    def test_type1_file(self):
        type1 = self.path("pal-type1.avi")
        write_type1_avi(os.path.join(SAMPLES, "pal.dv"), type1, 144000, 720, 576, 1, 25)
        source = probe(os.path.join(SAMPLES, "pal.avi"))
        stamped = self.assertStamped(type1, self.path("type1.mkv"))
        self.assertEqual(streams(stamped, "video")[0]["nb_read_frames"],
                         streams(source, "video")[0]["nb_read_frames"])
        self.assertEqual(len(streams(stamped, "audio")), 1)
        result = stamp("--dump", type1)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("0,2002-05-07,09:03:07,10:20:30:12,", result.stdout)

    def test_only_the_caption_changes(self):
        source = os.path.join(SAMPLES, "pal.avi")
        # The same road without a visible caption shows what the conversions alone do.
        self.assertStamped(source, self.path("clear.mkv"), ["--transparency", "100"])
        self.assertStamped(source, self.path("caption.mkv"))
        for index in (0, 30):
            with self.subTest(frame=index):
                clear = frame_bytes(self.path("clear.mkv"), index)
                caption = frame_bytes(self.path("caption.mkv"), index)
                changed = differences(clear, caption, 720)
                self.assertGreater(len(changed), 500)
                x0, y0, x1, y1 = CAPTION_BOX
                outside = [p for p in changed if not (x0 <= p[0] < x1 and y0 <= p[1] < y1)]
                self.assertEqual(outside, [])
                # A frame the caption leaves alone is the source's, byte for byte.
                self.assertEqual(frame_bytes(source, index, "yuv420p"),
                                 frame_bytes(self.path("clear.mkv"), index, "yuv420p"))

    def test_pixels_away_from_the_caption_are_the_sources(self):
        # DV's own chroma layouts go through without a conversion by ffmpeg:
        # only the blocks the caption touches are written.
        for sample, pixel_format, width, height, block in [("pal.avi", "yuv420p", 720, 576, (2, 2)),
                                                           ("ntsc.avi", "yuv411p", 720, 480, (4, 1))]:
            source = os.path.join(SAMPLES, sample)
            output = self.path("exact-" + sample + ".mkv")
            self.assertStamped(source, output)
            for index in (0, 30):
                with self.subTest(sample=sample, frame=index):
                    decoded = frame_bytes(source, index, pixel_format)
                    stamped = frame_bytes(output, index, pixel_format)
                    self.assertEqual(far_from_caption(stamped, width, height, *block),
                                     far_from_caption(decoded, width, height, *block))
                    source_luma = planes(decoded, width, height, *block)[0][0]
                    stamped_luma = planes(stamped, width, height, *block)[0][0]
                    changed = [i for i in range(len(source_luma)) if source_luma[i] != stamped_luma[i]]
                    self.assertGreater(len(changed), 500)  # the caption itself

    def test_dump_lists_the_recording_times(self):
        cases = [("pal.avi", 25, "10:20:30:12", "10:20:31:12"), ("ntsc.avi", 30, "10;20;30;12", "10;20;31;12")]
        for sample, second, first_timecode, later_timecode in cases:
            with self.subTest(sample=sample):
                result = stamp("--dump", os.path.join(SAMPLES, sample))
                self.assertEqual(result.returncode, 0, result.stderr)
                rows = list(csv.DictReader(io.StringIO(result.stdout)))
                frames = streams(probe(os.path.join(SAMPLES, sample)), "video")[0]["nb_read_frames"]
                self.assertEqual(len(rows), int(frames))
                self.assertEqual((rows[0]["date"], rows[0]["time"], rows[0]["timecode"]),
                                 ("2002-05-07", "09:03:07", first_timecode))
                self.assertEqual(rows[second]["timecode"], later_timecode)
                # The camcorder's clock runs with the frames: one second later, and no jump.
                self.assertIn(rows[second]["time"], ("09:03:08",))
                self.assertEqual([r["note"] for r in rows if r["note"]], [])

    def test_dump_into_a_file(self):
        result = stamp("--dump", os.path.join(SAMPLES, "pal.avi"), self.path("pal.csv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("pal.csv")) as listing:
            self.assertEqual(listing.readline().strip(), DUMP_HEADER)

    def test_dump_dates_no_frame_without_a_legacy_index_row(self):
        """A legacy index kept for fewer frames than the stream counts (dwTotalFrames 0, or 1
        in a file whose byte 4 GiB - 1 starts another frame): the frames past its rows are
        unreadable, never dated."""
        with open(os.path.join(SAMPLES, "pal.avi"), "rb") as f:
            source = f.read()
        with open(os.path.join(SAMPLES, "pal.dv"), "rb") as f:
            f.seek(10 * 144000)
            other_frame = f.read(144000)
        total_frames = source.find(b"avih") + 8 + 16
        for name, rows, frame_at_4gib in [("no-rows.avi", 0, False), ("one-row-past-4gib.avi", 1, True)]:
            with self.subTest(name=name):
                data = bytearray(source)
                struct.pack_into("<I", data, total_frames, rows)
                with open(self.path(name), "wb") as f:
                    f.write(data)
                    if frame_at_4gib:
                        f.seek(0xFFFFFFFF)
                        f.write(other_frame + bytes(16))
                result = stamp("--dump", self.path(name))
                self.assertEqual(result.returncode, 0, result.stderr)
                dump = list(csv.DictReader(io.StringIO(result.stdout)))
                self.assertEqual(len(dump), 50)
                self.assertEqual([r["date"] for r in dump[:rows]], ["2002-05-07"] * rows)
                self.assertEqual({(r["date"], r["note"]) for r in dump[rows:]}, {("", "unreadable frame")})
                os.remove(self.path(name))

    def test_settings_block_round_trip(self):
        source = os.path.join(SAMPLES, "pal.avi")
        first, second = self.path("first.kxs"), self.path("second.kxs")
        self.assertStamped(source, self.path("a.mkv"),
                           ["--mode", "timecode", "--transparency", "40", "--save-settings", first])
        self.assertStamped(source, self.path("b.mkv"), ["--settings", first, "--save-settings", second])
        with open(first, "rb") as a, open(second, "rb") as b:
            block = a.read()
            self.assertEqual(len(block), 506)
            self.assertEqual(block, b.read())
        self.assertEqual(int.from_bytes(block[302:306], "little"), 1)  # mode
        self.assertEqual(int.from_bytes(block[14:18], "little"), 40)  # transp

    def test_new_picture_goes_into_the_format_list(self):
        block = self.path("picture.kxs")
        self.assertStamped(os.path.join(SAMPLES, "pal.avi"), self.path("picture.mkv"),
                           ["--date-format", "yyyy-MM-dd", "--save-settings", block])
        with open(block, "rb") as saved:
            self.assertEqual(int.from_bytes(saved.read()[390:394], "little"), 2)  # dateformat: first own slot
        self.assertIn("yyyy-MM-dd", wine_reg("query", SETTINGS_KEY, "/v", "df02").stdout)

    def test_edit_settings_in_the_dialog(self):
        # The wrapper's headless display stands in for the user's desktop; a
        # second program on it plays the user.
        subprocess.run([os.path.join(ROOT, "scripts", "wine-run.sh"), "cmd.exe", "/c", "exit"],
                       env={k: v for k, v in os.environ.items() if k != "DISPLAY"}, capture_output=True)
        env = dict(os.environ, KRONEX_BUILD_DIR=BUILD, DISPLAY=":99")
        block = self.path("edited.kxs")
        tool = subprocess.Popen([WRAPPER, "--quiet", "--edit-settings", "--save-settings", block,
                                 os.path.join(SAMPLES, "pal.avi"), self.path("edited.mkv")],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        user = subprocess.run([os.path.join(ROOT, "scripts", "wine-run.sh"),
                               os.path.join(BUILD, "SettingsDialogUser.exe"), "1"],
                              env=env, capture_output=True, text=True, timeout=120)
        _, errors = tool.communicate(timeout=300)
        self.assertEqual(user.returncode, 0, user.stderr)
        self.assertEqual(tool.returncode, 0, errors)
        # The preview showed the clip's first frame, not a black picture.
        self.assertGreater(float(user.stdout.split()[-1]), 0.5)
        with open(block, "rb") as saved:
            self.assertEqual(int.from_bytes(saved.read()[482:486], "little", signed=True), 1)  # showduration
        # OK with "Save as default" cleared stores its state and no defaults.
        self.assertIn("0x0", wine_reg("query", SETTINGS_KEY, "/v", "sad").stdout)
        self.assertNotIn("showduration", wine_reg("query", SETTINGS_KEY).stdout)
        video, = streams(probe(self.path("edited.mkv")), "video")
        source_video, = streams(probe(os.path.join(SAMPLES, "pal.avi")), "video")
        self.assertEqual(video["nb_read_frames"], source_video["nb_read_frames"])

    def test_edit_settings_needs_a_display(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["KRONEX_BUILD_DIR"] = BUILD
        target = self.path("nodisplay.mkv")
        result = subprocess.run([WRAPPER, "--edit-settings", os.path.join(SAMPLES, "pal.avi"), target],
                                env=env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no display is set", result.stderr)
        self.assertFalse(os.path.exists(target))

    def test_raw_dv_and_other_containers_like_their_avi_twins(self):
        pal_dv = os.path.join(SAMPLES, "pal.dv")
        quicktime = self.path("pal.mov")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", pal_dv, "-c", "copy", quicktime], check=True)
        with open(pal_dv, "rb") as f:
            data = bytearray(f.read())
        remove_audio(data, 144000)
        mute = self.path("mute.dv")
        with open(mute, "wb") as f:
            f.write(data)
        # The mute copy differs from its twin's dump in one column only: no DIF sequence of its
        # frames (12 each) keeps an audio source pack.
        cases = [(pal_dv, "pal.avi", 1, {}), (os.path.join(SAMPLES, "ntsc.dv"), "ntsc.avi", 1, {}),
                 (quicktime, "pal.avi", 1, {}), (mute, "pal.avi", 0, {"sequences_without_audio": "12"})]
        twins = {}  # each twin stamped, decoded and dumped once: its video's MD5 and its dump
        for source, twin, audio_streams, differing in cases:
            with self.subTest(source=os.path.basename(source)):
                if twin not in twins:
                    made = self.path("twin-" + twin + ".mkv")
                    self.assertStamped(os.path.join(SAMPLES, twin), made)
                    twins[twin] = (video_md5(made), stamp("--dump", os.path.join(SAMPLES, twin)).stdout)
                twin_md5, twin_dump = twins[twin]
                folder = self.path("wrapped-" + os.path.basename(source))
                os.mkdir(folder)
                output = os.path.join(folder, "stamped.mkv")
                stamped = self.assertStamped(source, output)
                self.assertEqual(os.listdir(folder), ["stamped.mkv"])  # the AVI copy is gone
                self.assertEqual(video_md5(output), twin_md5)  # the same frames, the same captions
                self.assertEqual(len(streams(stamped, "audio")), audio_streams)
                dump = stamp("--dump", source)
                self.assertEqual(dump.returncode, 0, dump.stderr)
                self.assertEqual(dump.stdout, with_columns(twin_dump, differing))
                self.assertEqual("50 frames without audio" in dump.stderr, bool(differing), dump.stderr)

    def test_many_inputs_go_on_past_a_failure(self):
        not_dv = self.path("batch-mpeg4.avi")
        write_mpeg4_avi(not_dv)
        tapes = self.path("tapes")
        os.mkdir(tapes)
        shutil.copy(os.path.join(SAMPLES, "ntsc.dv"), tapes)
        with open(os.path.join(tapes, "notes.txt"), "w") as f:
            f.write("tape 2: garden, May 2002\n")  # not DV: a folder's other files are left out, and listed
        out = self.path("batch-out")
        inputs = [os.path.join(SAMPLES, "pal.avi"), not_dv, tapes, os.path.join(SAMPLES, "pal.dv")]
        result = stamp(*inputs, "-o", out, "--format", "mkv")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(sorted(os.listdir(out)), ["ntsc.mkv", "pal.mkv"])
        summary = result.stderr[result.stderr.index("summary:"):].splitlines()
        self.assertEqual(summary[0], "summary: 2 of 4 inputs stamped, 2 failed")
        self.assertRegex(summary[1], r"^  stamped  .*pal\.avi -> .*batch-out/pal\.mkv, 50 frames$")
        self.assertRegex(summary[2], r"^  FAILED   .*batch-mpeg4\.avi is an AVI file with MPEG-4 part 2 video, not DV$")
        ntsc_frames = streams(probe(os.path.join(SAMPLES, "ntsc.avi")), "video")[0]["nb_read_frames"]
        self.assertRegex(summary[3], r"^  stamped  .*tapes/ntsc\.dv -> .*batch-out/ntsc\.mkv, %s frames$" % ntsc_frames)
        self.assertRegex(summary[4], r"^  FAILED   .*pal\.dv: its output .*pal\.mkv is that of an earlier input")
        self.assertRegex(summary[5], r"^  skipped  .*tapes/notes\.txt is not a media file that ffmpeg can read$")
        self.assertEqual(len(summary), 6)
        self.assertEqual(streams(probe(os.path.join(out, "ntsc.mkv")), "video")[0]["nb_read_frames"], ntsc_frames)
        self.assertEqual(leftovers(tapes) + leftovers(out), [])

        # The same run again leaves what it made alone, input by input, and says so.
        made = {name: os.stat(os.path.join(out, name)).st_mtime_ns for name in os.listdir(out)}
        result = stamp(*inputs, "-o", out, "--format", "mkv")
        self.assertEqual(result.returncode, 1, result.stderr)
        summary = result.stderr[result.stderr.index("summary:"):].splitlines()
        self.assertEqual(summary[0], "summary: 0 of 4 inputs stamped, 2 failed, 2 skipped")
        self.assertRegex(summary[1], r"^  skipped  .*pal\.avi: .*batch-out/pal\.mkv exists; -y to replace$")
        self.assertRegex(summary[3], r"^  skipped  .*tapes/ntsc\.dv: .*batch-out/ntsc\.mkv exists; -y to replace$")
        self.assertEqual({name: os.stat(os.path.join(out, name)).st_mtime_ns for name in os.listdir(out)}, made)

        result = stamp(os.path.join(SAMPLES, "pal.avi"), tapes, "-o", out)  # mp4 by default; all stamped: 0
        self.assertEqual(result.returncode, 0, result.stderr)  # files left out of a folder are no failure
        self.assertIn("summary: 2 of 2 inputs stamped\n", result.stderr)
        self.assertEqual(sorted(os.listdir(out)), ["ntsc.mkv", "ntsc.mp4", "pal.mkv", "pal.mp4"])

    def test_inputs_side_by_side_come_out_as_one_after_another(self):
        folder = self.path("side-by-side")
        os.mkdir(folder)
        tapes = []
        for number in range(1, 5):
            tape = os.path.join(folder, "tape%d.dv" % number)
            make_dv(tape, 0.4 + 0.2 * number, "2002-05-0%dT09:03:07Z" % number)
            tapes.append(tape)
        garbage = os.path.join(folder, "garbage.dv")
        with open(garbage, "wb") as f:
            f.write(b"not DV at all")
        again = os.path.join(folder, "again")
        os.mkdir(again)
        shutil.copy(tapes[0], again)  # its output would be tape1.mkv too
        inputs = [tapes[0], garbage, tapes[1], tapes[2], os.path.join(again, "tape1.dv"), tapes[3]]
        # One settings dialog at a time: refused as a wrong command line, before any window opens.
        designed = os.path.join(folder, "designed.mkv")
        refused = subprocess.run([WRAPPER, "-j", "2", "--edit-settings", tapes[0], designed], capture_output=True,
                                 text=True, env=dict(os.environ, KRONEX_BUILD_DIR=BUILD, DISPLAY=":99"))
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn("--edit-settings opens one settings dialog, for one input at a time", refused.stderr)
        self.assertFalse(os.path.exists(designed))
        said = {}
        for jobs in ("1", "3"):
            out = os.path.join(folder, "out" + jobs)
            os.mkdir(out)
            with open(os.path.join(out, "tape3.mkv"), "wb") as f:
                f.write(b"kept")
            result = stamp("-j", jobs, *inputs, "-o", out, "--format", "mkv", quiet=False)
            self.assertEqual(result.returncode, 1, result.stderr)
            said[jobs] = result.stderr.replace(out, "OUT")
            self.assertEqual(sorted(os.listdir(out)), ["tape1.mkv", "tape2.mkv", "tape3.mkv", "tape4.mkv"])
            with open(os.path.join(out, "tape3.mkv"), "rb") as f:
                self.assertEqual(f.read(), b"kept")
        summary = said["3"][said["3"].index("summary:"):].splitlines()
        self.assertEqual(summary[0], "summary: 3 of 6 inputs stamped, 2 failed, 1 skipped")
        self.assertRegex(summary[1], r"^  stamped  .*/tape1\.dv -> OUT/tape1\.mkv, 15 frames$")
        self.assertRegex(summary[2], r"^  FAILED   .*garbage\.dv is not a media file that ffmpeg can read$")
        self.assertRegex(summary[3], r"^  stamped  .*/tape2\.dv -> OUT/tape2\.mkv, 20 frames$")
        self.assertRegex(summary[4], r"^  skipped  .*/tape3\.dv: OUT/tape3\.mkv exists; -y to replace$")
        self.assertRegex(summary[5], r"^  FAILED   .*again/tape1\.dv: its output OUT/tape1\.mkv is that of an earlier")
        self.assertRegex(summary[6], r"^  stamped  .*/tape4\.dv -> OUT/tape4\.mkv, 30 frames$")
        # Every line as one after another gives it, in the same order: messages, summary.
        self.assertEqual(said["3"], said["1"])
        for name in ("tape1.mkv", "tape2.mkv", "tape4.mkv"):
            with self.subTest(output=name):
                first, second = (os.path.join(folder, out, name) for out in ("out1", "out3"))
                self.assertEqual(video_md5(second), video_md5(first))
                audio = [subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"],
                                        capture_output=True, text=True, check=True).stdout for path in (first, second)]
                self.assertEqual(audio[1], audio[0])
        self.assertEqual(leftovers(folder) + leftovers(os.path.join(folder, "out3")), [])

    def test_interrupted_side_by_side_stops_every_input(self):
        folder = self.path("side-by-side-stopped")
        os.mkdir(folder)
        long_tapes = [os.path.join(folder, "long%d.dv" % number) for number in range(1, 4)]
        for tape in long_tapes:
            make_dv(tape, 12, "2002-05-07T09:03:07Z")
        writing = os.path.join(folder, "out")  # made by the run
        env = dict(os.environ, KRONEX_BUILD_DIR=BUILD)
        with tempfile.TemporaryFile(mode="w+") as errors:
            # A script's background job: SIGINT ignored when it starts, its group interrupted.
            run = subprocess.Popen([WRAPPER, "--quiet", "-j", "3"] + long_tapes +
                                   [os.path.join(SAMPLES, "pal.avi"), "-o", writing, "--format", "mkv"],
                                   env=env, start_new_session=True,
                                   preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_IGN),
                                   stdout=subprocess.DEVNULL, stderr=errors)
            for _ in range(600):
                if all(partials_of(os.path.join(writing, "long%d.mkv" % n)) for n in range(1, 4)):
                    break
                time.sleep(0.1)
            self.assertEqual(len([n for n in os.listdir(writing) if n.endswith(".partial")]), 3, os.listdir(writing))
            os.killpg(run.pid, signal.SIGINT)
            self.assertEqual(run.wait(timeout=60), 130)
            errors.seek(0)
            said = errors.read()
        self.assertIn("kronex-stamp: interrupted\n", said)
        summary = said[said.index("summary:"):].splitlines()
        self.assertEqual(summary[0], "summary: 0 of 4 inputs stamped, 4 stopped")
        for line, tape in zip(summary[1:4], long_tapes):
            self.assertEqual(line, "  stopped  %s: interrupted" % tape)
        self.assertRegex(summary[4], r"^  stopped  .*pal\.avi: not begun$")
        self.assertEqual(sorted(os.listdir(folder)), ["long1.dv", "long2.dv", "long3.dv"])

    def recording_tape(self):
        """A PAL tape, made once: a first recording with a short dropout (frames 20 to 22),
        a second recording on another day, then tape without a clock."""
        tape = self.path("tape.dv")
        if not os.path.exists(tape):
            with open(os.path.join(SAMPLES, "pal.dv"), "rb") as f:
                first = bytearray(f.read())
            blank_recording_dates(first, range(20, 23), 144000)
            second = make_dv(self.path("second.dv"), 1, "2003-08-15T14:00:00Z")
            unclocked = bytearray(second[:20 * 144000])
            blank_recording_dates(unclocked, range(20), 144000)
            with open(tape + ".tmp", "wb") as f:
                f.write(first + second + unclocked)
            os.rename(tape + ".tmp", tape)
        return tape

    def test_outputs_of_several_recordings_carry_a_chapter_each(self):
        tape = self.recording_tape()
        chapters = [("0.000000", "2.000000", "2002-05-07 09:03:07"), ("2.000000", "3.000000", "2003-08-15 14:00:00"),
                    ("3.000000", "3.800000", "no recording date")]
        cases = [([], ".mkv", chapters), ([], ".mp4", chapters), (["--copy"], ".mov", chapters),
                 (["--soft"], ".mkv", chapters), (["--copy"], ".avi", [])]
        for options, extension, expected in cases:
            with self.subTest(options=options, extension=extension):
                output = self.path("chapters%s%s" % ("".join(options), extension))
                result = stamp(*options, tape, output)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read_chapters(output), expected)
        # A split's pieces hold one recording each, and no chapters.
        out = self.path("chapters-split")
        result = stamp("--split-shots", "--copy", tape, "-o", out, "--format", "mkv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(os.listdir(out)), 3)
        for name in sorted(os.listdir(out)):
            with self.subTest(piece=name):
                self.assertEqual(read_chapters(os.path.join(out, name)), [])

    def test_shots_are_listed_and_split(self):
        tape = self.recording_tape()
        result = stamp("--shots", tape)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), TAPE_SHOTS)
        rows = list(csv.DictReader(io.StringIO(stamp("--dump", tape).stdout)))
        self.assertEqual([r["note"] for r in rows[19:24]], ["", "no recording date", "no recording date",
                                                            "no recording date", ""])
        self.assertEqual(rows[50]["note"], "clock jump")

        out = self.path("shots-out")
        result = stamp("--split-shots", tape, "-o", out, "--format", "mkv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(out)), ["tape-001.mkv", "tape-002.mkv", "tape-003.mkv"])
        for name, frames, seconds in [("tape-001.mkv", "50", 2.0), ("tape-002.mkv", "25", 1.0),
                                      ("tape-003.mkv", "20", 0.8)]:
            with self.subTest(shot=name):
                info = probe(os.path.join(out, name))
                self.assertEqual(streams(info, "video")[0]["nb_read_frames"], frames)
                self.assertEqual(len(streams(info, "audio")), 1)
                self.assertAlmostEqual(float(info["format"]["duration"]), seconds, delta=0.03)
        # Each shot is stamped as its own clip: the second as the recording alone.
        self.assertStamped(self.path("second.dv"), self.path("second.mkv"))
        self.assertEqual(video_md5(os.path.join(out, "tape-002.mkv")), video_md5(self.path("second.mkv")))

    def report_tape(self):
        """The recording tape with a damaged stretch on head A (frames 30 to 34) and the
        shutter changed from 1/100 to 1/250 at frame 25, inside the first recording."""
        tape = self.path("report-tape.dv")
        if not os.path.exists(tape):
            with open(self.recording_tape(), "rb") as f:
                data = bytearray(f.read())
            conceal_on_head(data, range(30, 35), 144000, 0)
            put_shutter(data, range(0, 25), 144000, 100)
            put_shutter(data, range(25, 95), 144000, 250)
            with open(tape + ".tmp", "wb") as f:
                f.write(data)
            os.rename(tape + ".tmp", tape)
        return tape

    def assertSelfContained(self, html):
        """Every picture inside the page, every link to a place on it or a page beside it."""
        self.assertNotRegex(html, r"(?i)<script|<link|@import|url\(|https?:|file:")
        for source in re.findall(r'src="([^"]*)"', html):
            self.assertTrue(source.startswith("data:image/jpeg;base64,"), source[:40])

    def test_report_page_of_a_tape(self):
        tape = self.report_tape()
        page = self.path("report.html")
        result = stamp("--report", page, tape, quiet=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "wrote the report of 3 recordings into %s\n" % page)
        with open(page, encoding="utf-8") as f:
            html = f.read()
        self.assertSelfContained(html)
        cards = re.findall(r'<article class="recording" id="recording-\d">(.*?)</article>', html, re.S)
        facts = [dict(re.findall(r"<dt>(.*?)</dt><dd>(.*?)</dd>", card)) for card in cards]
        # The recordings, times and frames as --shots lists them.
        self.assertEqual([(f["Frames"], f["Recorded"]) for f in facts], [
            ("0 to 49", "2002-05-07 09:03:07 to 09:03:08"),
            ("50 to 74", "2003-08-15 14:00:00 to 14:00:00"),
            ("75 to 94", "no recording date")])
        self.assertEqual([f["Time code"] for f in facts],
                         ["10:20:30:12 to 10:20:32:11", "00:00:00:00 to 00:00:00:24", "00:00:00:00 to 00:00:00:19"])
        self.assertEqual([f["Starts"] for f in facts],
                         ["starts the tape", "the recording clock jumps", "no recording date"])
        self.assertEqual(facts[0]["Camera"], '1/100<ul class="changes"><li>frame 25, +0:00:01.00, 10:20:31:12: '
                                             '1/250</li></ul>')
        self.assertIn("head A: 5 frames", facts[0]["Damage"])
        self.assertEqual([f["Damage"] for f in facts[1:]], ["none", "none"])
        # The damaged stretch is on head A's row alone, at its frames.
        rows = dict(re.findall(r'<svg class="damage (head-a|head-b|audio)"[^>]*>(.*?)</svg>', html))
        self.assertEqual(re.findall(r'<rect x="(\d+)" y="\d+" width="(\d+)"', rows["head-a"]), [("30", "5")])
        self.assertNotIn("<title>", rows["head-b"] + rows["audio"])
        # Each recording's first and middle frame, real JPEG pictures of 320x240.
        pictures = re.findall(r'<img src="data:image/jpeg;base64,([A-Za-z0-9+/=]+)" alt="(\w+) frame, frame (\d+)',
                              html)
        self.assertEqual([(kind, int(frame)) for _, kind, frame in pictures],
                         [("First", 0), ("Middle", 24), ("First", 50), ("Middle", 62), ("First", 75), ("Middle", 84)])
        for i, (data, _, frame) in enumerate(pictures):
            picture = self.path("picture%d.jpg" % i)
            with open(picture, "wb") as f:
                f.write(base64.b64decode(data))
            info = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                                              "-of", "json", picture], capture_output=True, text=True,
                                             check=True).stdout)
            self.assertEqual(info["streams"][0], {"codec_name": "mjpeg", "width": 320, "height": 240})
        # Each picture is its own frame: the first and the middle one differ.
        self.assertTrue(pictures[0][0] != pictures[1][0], "the first and middle pictures are the same")
        # The browser's picture of the page made by the tool is the README's.
        if shutil.which("chromium"):
            shot = os.path.join(BUILD, "report-page.png")
            profile = tempfile.mkdtemp(prefix="profile-", dir=self.work)
            subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                            "--no-first-run", "--disable-extensions", "--user-data-dir=" + profile,
                            "--host-resolver-rules=MAP * ~NOTFOUND", "--window-size=1200,1500",
                            "--screenshot=" + shot, "file://" + page], capture_output=True, check=True, timeout=120)
            self.assertGreater(os.path.getsize(shot), 10000)

    def test_report_beside_lists_and_runs_and_for_a_folder(self):
        tape = self.report_tape()
        for args, page in [(["--shots"], "with-shots.html"), (["--dump"], "with-dump.html")]:
            with self.subTest(args=args):
                result = stamp(*args, "--report", self.path(page), tape)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.splitlines()[0], (TAPE_SHOTS if args == ["--shots"] else
                                                                 [DUMP_HEADER])[0])
                with open(self.path(page), encoding="utf-8") as f:
                    self.assertEqual(len(re.findall(r'<article class="recording"', f.read())), 3)
        result = stamp("--copy", "--report", self.path("copied.html"), tape, self.path("copied.dv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(self.path("copied.html")))
        # -o: a page beside each input's output and the index of the tapes.
        folder = self.path("shelf")
        result = stamp("--copy", "--report", "index.html", tape, os.path.join(SAMPLES, "ntsc.dv"), "-o", folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(folder)), ["index.html", "ntsc.html", "ntsc.mkv", "report-tape.html",
                                                      "report-tape.mkv"])
        with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
            index = f.read()
        self.assertSelfContained(index)
        self.assertEqual(list(dict.fromkeys(re.findall(r'<a href="([^"]+)">', index))), ["report-tape.html", "ntsc.html"])
        with open(os.path.join(folder, "ntsc.html"), encoding="utf-8") as f:
            self.assertIn("NTSC (525/60), 29.97 frames/s", f.read())

    def test_report_errors_leave_nothing(self):
        tape = self.report_tape()
        # Wrong command lines.
        for args, message in [
                (["--report", "page.txt", tape], "--report writes an HTML page: name it .html, not page.txt"),
                (["--report", "r.html", "--split-shots", tape],
                 "--split-shots goes with an output file or -o FOLDER; --report alone reads the tape"),
                (["--report", "sub/index.html", tape, "-o", self.path("o")],
                 "with -o, --report names the index page inside %s: give a file name such as index.html, not "
                 "sub/index.html" % self.path("o"))]:
            with self.subTest(args=args):
                result = stamp(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr, "kronex-stamp: " + message + "\n")
        # An existing page stays without -y, before any work; with -y it is replaced.
        page = self.path("kept.html")
        with open(page, "w") as f:
            f.write("mine")
        result = stamp("--report", page, tape)
        self.assertEqual(result.returncode, 1)
        self.assertIn(page, result.stderr)
        self.assertIn("-y", result.stderr)
        self.assertEqual(open(page).read(), "mine")
        self.assertEqual(stamp("-y", "--report", page, tape).returncode, 0)
        self.assertIn("<article", open(page).read())
        # Beside a run that fails (an encoder ffmpeg does not know) no page appears.
        failing = self.path("failing.html")
        result = stamp("--codec", "no-such-codec", "--report", failing, tape, self.path("failing.mkv"))
        self.assertEqual(result.returncode, 1)
        self.assertFalse(os.path.exists(failing))
        self.assertEqual(leftovers(self.work), [])

    def test_lists_read_raw_dv_and_avi_without_ffmpeg(self):
        tape = self.recording_tape()
        twin = self.path("tape.avi")
        if not os.path.exists(twin):
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", tape, "-c", "copy", twin], check=True)
        before = sorted(os.listdir(self.work))
        dumps = []
        for source in (tape, twin):
            with self.subTest(source=os.path.basename(source)):
                shots, started = stamp_without_ffmpeg(self.work, "--shots", source)
                self.assertFalse(started)
                self.assertEqual(shots.returncode, 0, shots.stderr)
                self.assertEqual(shots.stdout.splitlines(), TAPE_SHOTS)
                dump, started = stamp_without_ffmpeg(self.work, "--dump", source)
                self.assertFalse(started)
                self.assertEqual(dump.returncode, 0, dump.stderr)
                dumps.append(dump.stdout)
        self.assertEqual(dumps[0], dumps[1])
        rows = list(csv.DictReader(io.StringIO(dumps[0])))
        self.assertEqual(len(rows), 95)
        self.assertEqual((rows[0]["date"], rows[0]["time"], rows[0]["timecode"]),
                         ("2002-05-07", "09:03:07", "10:20:30:12"))
        # No copy of the input was made anywhere near it.
        self.assertEqual(sorted(n for n in os.listdir(self.work) if n != "no-ffmpeg"), before)

    def test_subtitles_of_a_tape(self):
        # NTSC: a dropout (frames 10 to 12), the clock's next second at frame 30, the
        # date moved a day on from frame 40, no clock from frame 50.
        with open(os.path.join(SAMPLES, "ntsc.dv"), "rb") as f:
            ntsc = bytearray(f.read())
        blank_recording_dates(ntsc, range(10, 13), 120000)
        redate(ntsc, range(40, 50), 120000, 8)
        blank_recording_dates(ntsc, range(50, len(ntsc) // 120000), 120000)
        ntsc_tape = self.path("ntsc-tape.dv")
        with open(ntsc_tape, "wb") as f:
            f.write(ntsc)
        cases = [
            (self.recording_tape(), [
                ("00:00:00,000 --> 00:00:00,800", "09:03:07\n07.05.02"),
                ("00:00:00,920 --> 00:00:01,000", "09:03:07\n07.05.02"),
                ("00:00:01,000 --> 00:00:02,000", "09:03:08\n07.05.02"),
                ("00:00:02,000 --> 00:00:03,000", "14:00:00\n15.08.03"),
            ]),
            # 1001/30 ms a frame, rounded down.
            (ntsc_tape, [
                ("00:00:00,000 --> 00:00:00,333", "09:03:07\n07.05.02"),
                ("00:00:00,433 --> 00:00:01,001", "09:03:07\n07.05.02"),
                ("00:00:01,001 --> 00:00:01,334", "09:03:08\n07.05.02"),
                ("00:00:01,334 --> 00:00:01,668", "09:03:08\n08.05.02"),
            ]),
        ]
        for source, cues in cases:
            with self.subTest(source=os.path.basename(source)):
                target = source + ".srt"
                result, started = stamp_without_ffmpeg(self.work, "--subtitles", target, source)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertFalse(started)
                with open(target, encoding="utf-8") as f:
                    self.assertEqual(f.read(), "".join("%d\n%s\n%s\n\n" % (i + 1, times, text)
                                                       for i, (times, text) in enumerate(cues)))

    def test_subtitles_ass_carries_the_look(self):
        target = self.path("look.ass")
        result = stamp("--font-style", "bold-italic", "--color", "FFFF00", "--transparency", "40",
                       "--outline", "112233", "--shadow", "445566", "--align", "right", "--angle", "30",
                       "--position", "0.5,0.1", "--subtitles", target, os.path.join(SAMPLES, "pal.dv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(target, encoding="utf-8") as f:
            script = f.read()
        lines = script.splitlines()
        self.assertIn("PlayResX: 720", lines)
        self.assertIn("PlayResY: 576", lines)
        names = [n.strip() for n in next(l for l in lines if l.startswith("Format: Name,"))[8:].split(",")]
        style = dict(zip(names, next(l for l in lines if l.startswith("Style: "))[7:].split(",")))
        # Alpha 153 for 40 % (the shadow's half of it), colours as BBGGRR.
        expected = {"Fontname": "Arial", "PrimaryColour": "&H6600FFFF", "OutlineColour": "&H66332211",
                    "BackColour": "&HB3665544", "Bold": "-1", "Italic": "-1", "Angle": "-30", "BorderStyle": "1",
                    "Outline": "1", "Alignment": "9"}
        self.assertEqual({k: style[k] for k in expected}, expected)
        self.assertAlmostEqual(float(style["Fontsize"]), 43, delta=0.7)  # 24 pt at 576 rows: 43-pixel cells
        self.assertAlmostEqual(float(style["Shadow"]), 3.85, delta=0.1)  # a tenth of the em size
        dialogues = [l for l in lines if l.startswith("Dialogue: ")]
        self.assertEqual(dialogues[0],
                         "Dialogue: 0,0:00:00.00,0:00:01.00,Kronex,,0,0,0,,{\\pos(360,57.6)}09:03:07\\N07.05.02")
        self.assertEqual(len(dialogues), 2)

    def test_subtitles_beside_stamping(self):
        # The settings that stamp the clip make the cues: one a frame in timecode mode.
        source = os.path.join(SAMPLES, "pal.avi")
        target = self.path("beside.vtt")
        self.assertStamped(source, self.path("beside.mkv"), ["--mode", "timecode", "--timecodes", "clip",
                                                             "--timecode-form", "frames", "--title", "%f\\n",
                                                             "--subtitles", target])
        with open(target, encoding="utf-8") as f:
            cues = f.read().split("\n\n")
        self.assertEqual(cues[0], "WEBVTT")
        self.assertEqual(cues[1], "00:00:00.000 --> 00:00:00.040\npal.avi\nCL#0")
        self.assertEqual(cues[50], "00:00:01.960 --> 00:00:02.000\npal.avi\nCL#49")
        self.assertEqual(cues[51:], [""])

    def test_a_caption_cut_by_a_long_name_is_named_once(self):
        # The plug-in draws 127 characters of a caption, its title first: "%f\\n"
        # with a name of 115 characters leaves room for 11 of the date and time.
        tape = self.recording_tape()
        long_name = self.path("n" * 112 + ".dv")
        short_name = self.path("short.dv")
        for copy in (long_name, short_name):
            shutil.copy(tape, copy)
        note = ("kronex-stamp: warning: %s: the caption of frame 0 has 133 characters, of which the plug-in draws "
                "the first 127: the title takes 116 of them and cuts the date and time \"09:03:07 07.05.02\" to "
                "\"09:03:07 07\"; use a shorter title (--title) or a shorter name for the file that its %%f shows\n")
        runs = [
            ("stamped", lambda source, out: ["--subtitles", out + ".srt", source, out + ".mkv"]),
            ("subtitles", lambda source, out: ["--subtitles", out + ".srt", source]),
            ("soft track", lambda source, out: ["--soft", source, out + ".mkv"]),
            # Both dated shots are cut; the input is named once.
            ("stamped shots", lambda source, out: ["--split-shots", source, "-o", out]),
            ("soft shots", lambda source, out: ["--split-shots", "--soft", source, "-o", out]),
        ]
        for source in (long_name, short_name):
            for about, args in runs:
                with self.subTest(name=os.path.basename(source)[:8], run=about):
                    out = self.path("cut-" + about.replace(" ", "-") + "-" + str(len(source)))
                    result = stamp("--title", "%f\\n", *args(source, out))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    warnings = [line + "\n" for line in result.stderr.splitlines() if "warning:" in line]
                    self.assertEqual(warnings, [note % source] if source == long_name else [])
                    if about != "subtitles" and about != "stamped":
                        continue
                    with open(out + ".srt", encoding="utf-8") as f:
                        cue = f.read().split("\n\n")[0].split("\n", 2)[2]
                    # The cue shows what the picture shows.
                    name = os.path.basename(source)
                    self.assertEqual(cue, name + ("\n09:03:07\n07" if source == long_name else "\n09:03:07\n07.05.02"))
        # Inputs side by side: the warning is the long name's own message, written with its other lines
        # before the next input's.
        for about, args in [("stamped", []), ("soft", ["--soft"])]:
            with self.subTest(run="batch with -j 2, " + about):
                result = stamp("--title", "%f\\n", "-j", "2", *args, long_name, short_name, "-o",
                               self.path("cut-batch-" + about), quiet=False)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stderr.splitlines(True)
                self.assertEqual([line for line in lines if "warning:" in line], [note % long_name])
                short_lines = [i for i, line in enumerate(lines) if "/short." in line]
                self.assertTrue(short_lines, result.stderr)
                self.assertLess(lines.index(note % long_name), short_lines[0], result.stderr)

    def test_subtitles_errors_leave_nothing(self):
        pal = os.path.join(SAMPLES, "pal.dv")
        not_dv = self.path("subtitles-mpeg4.avi")
        write_mpeg4_avi(not_dv)
        garbage = self.path("subtitles-garbage.avi")
        with open(garbage, "wb") as f:
            f.write(b"RIFF but not really an AVI file")
        named_like_output = self.path("tape-named.srt")  # a raw DV stream whatever its name
        shutil.copy(pal, named_like_output)
        existing = self.path("existing.srt")
        with open(existing, "w") as f:
            f.write("the only copy of a subtitle file\n")
        kept = {path: open(path, "rb").read() for path in (named_like_output, existing)}
        cases = [
            (["--subtitles", "{target}", self.path("missing.dv")], "a.srt", "cannot find"),
            (["--subtitles", "{target}", not_dv], "b.srt", "AVI file with MPEG-4 part 2 video, not DV"),
            (["--subtitles", "{target}", garbage], "c.vtt", "not a media file that ffmpeg can read"),
            (["--subtitles", "{target}", pal], "d.txt", "cannot tell the subtitle type"),
            (["--subtitles", "{target}", pal], "no/such/folder/e.ass", "cannot write"),
            (["--subtitles", "{target}", pal, "-o", self.path("never")], "f.srt",
             "--subtitles writes the caption of one"),
            (["--dump", "--subtitles", "{target}", pal], "g.srt", "--dump lists"),
            (["--subtitles", "{target}", named_like_output], "tape-named.srt", "it is an input of this run"),
            (["-y", "--subtitles", "{target}", named_like_output], "tape-named.srt", "it is an input of this run"),
            (["--subtitles", "{target}", pal], "existing.srt", "existing.srt exists; -y to replace"),
        ]
        for args, output, message in cases:
            with self.subTest(message=message, args=args):
                target = self.path(output)
                result = stamp(*[target if a == "{target}" else a for a in args])
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertEqual(os.path.exists(target), target in kept)
                self.assertEqual(partials_of(target), [])
        for path, data in kept.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, path)
        # Asked with -y, the subtitles replace the file that is there.
        result = stamp("-y", "--subtitles", existing, pal)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(existing) as f:
            self.assertTrue(f.read().startswith("1\n00:00:00,000 --> 00:00:01,000\n"))

    def test_interrupted_run_says_so_and_leaves_nothing(self):
        long_clip = self.path("long.dv")
        make_dv(long_clip, 12, "2002-05-07T09:03:07Z")
        env = dict(os.environ, KRONEX_BUILD_DIR=BUILD)
        # Ctrl-C on a terminal reaches the whole group. A script's background job
        # starts with SIGINT ignored; kill -INT of its group stops it all the same.
        cases = [("from a terminal", signal.SIG_DFL, False), ("a script's job", signal.SIG_IGN, True)]
        for name, disposition, batch in cases:
            with self.subTest(name):
                folder = self.path("interrupted-%s" % batch)
                os.mkdir(folder)
                if batch:
                    writing = os.path.join(folder, "out")  # made by the run
                    # One after another, so that the second input is not begun.
                    args = ["-j", "1", long_clip, os.path.join(SAMPLES, "pal.avi"), "-o", writing, "--format", "mkv"]
                else:
                    writing = folder
                    args = [long_clip, os.path.join(folder, "long.mkv")]
                # Wine's own processes may keep a pipe open; a file does not wait for them.
                with tempfile.TemporaryFile(mode="w+") as errors:
                    run = subprocess.Popen([WRAPPER, "--quiet"] + args, env=env, start_new_session=True,
                                           preexec_fn=lambda: signal.signal(signal.SIGINT, disposition),
                                           stdout=subprocess.DEVNULL, stderr=errors)
                    for _ in range(600):
                        if partials_of(os.path.join(writing, "long.mkv")):
                            break
                        time.sleep(0.1)
                    # Stopped while the output and the AVI copy are being written.
                    self.assertEqual(len(leftovers(writing)), 2, os.listdir(writing))
                    os.killpg(run.pid, signal.SIGINT)
                    self.assertEqual(run.wait(timeout=60), 130)
                    errors.seek(0)
                    said = errors.read()
                self.assertIn("kronex-stamp: interrupted\n", said)
                if batch:
                    summary = said[said.index("summary:"):].splitlines()
                    self.assertEqual(summary[0], "summary: 0 of 2 inputs stamped, 2 stopped")
                    self.assertRegex(summary[1], r"^  stopped  .*long\.dv: interrupted$")
                    self.assertRegex(summary[2], r"^  stopped  .*pal\.avi: not begun$")
                self.assertEqual(os.listdir(folder), [])

    def test_nothing_is_replaced_unasked(self):
        folder = self.path("keep")
        os.mkdir(folder)
        tape, other, clip, block = (os.path.join(folder, name) for name in ("tape.dv", "other.dv", "clip.mkv",
                                                                             "look.kxs"))
        make_dv(tape, 0.12, "2002-05-07T09:03:07Z")  # three frames
        shutil.copy(tape, other)
        with open(clip, "wb") as f:
            f.write(b"the only copy of a clip")
        with open(block, "wb") as f:
            f.write(bytes(506))
        link = os.path.join(folder, "link.dv")
        os.symlink(tape, link)
        new = os.path.join(folder, "new.mkv")
        kept = {path: open(path, "rb").read() for path in (tape, other, clip, block)}
        # Each stops with one message before any work.
        cases = [
            (["--shots", tape, other], other + " exists; -y to replace"),
            ([tape, clip], clip + " exists; -y to replace"),
            (["--save-settings", block, tape, new], block + " exists; -y to replace"),
            (["-y", "--shots", tape, tape], "cannot write %s: it is an input of this run" % tape),
            (["-y", "--dump", tape, link], "cannot write %s: it is an input of this run" % link),
            (["-y", "--settings", block, "--save-settings", block, tape, new],
             "cannot write %s: it is an input of this run" % block),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = stamp(*args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "kronex-stamp: %s\n" % message)
        for path, data in kept.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, path)
        self.assertEqual(sorted(os.listdir(folder)), ["clip.mkv", "link.dv", "look.kxs", "other.dv", "tape.dv"])

        # Asked with -y, an output replaces the file that is there.
        result = stamp("-y", "--shots", tape, other)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(other) as f:
            self.assertTrue(f.read().startswith("shot,first_frame"))
        result = stamp("--overwrite", tape, clip)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(streams(probe(clip), "video")[0]["nb_read_frames"], "3")

    def test_two_runs_writing_one_output_never_share_it(self):
        pal, ntsc = os.path.join(SAMPLES, "pal.dv"), os.path.join(SAMPLES, "ntsc.dv")
        heights = {pal: 576, ntsc: 480}
        env = dict(os.environ, KRONEX_BUILD_DIR=BUILD)
        for replace in (False, True):
            with self.subTest(replace=replace):
                folder = self.path("side-by-side-%s" % replace)
                os.mkdir(folder)
                output = os.path.join(folder, "out.mp4")
                args = ["-y"] if replace else []
                runs = {source: subprocess.Popen([WRAPPER, "--quiet"] + args + [source, output], env=env,
                                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                        for source in (pal, ntsc)}
                said = {source: run.communicate(timeout=120)[1] for source, run in runs.items()}
                codes = {source: run.returncode for source, run in runs.items()}
                self.assertEqual(os.listdir(folder), ["out.mp4"])
                video = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                        "stream=height,nb_read_frames", "-select_streams", "v", "-of", "json",
                                        output], capture_output=True, text=True, check=True)
                found = json.loads(video.stdout)["streams"][0]
                self.assertEqual(found["nb_read_frames"], "50" if found["height"] == 576 else "59")
                if replace:
                    self.assertEqual(list(codes.values()), [0, 0], said)
                    continue
                # One run writes the file; the other says the name is taken, however late it was taken.
                winner = [source for source, code in codes.items() if code == 0]
                self.assertEqual(len(winner), 1, said)
                self.assertEqual(found["height"], heights[winner[0]])
                loser = pal if winner[0] == ntsc else ntsc
                self.assertEqual(codes[loser], 1)
                self.assertRegex(said[loser], r"^kronex-stamp: %s (exists; -y to replace|appeared while this run "
                                 r"wrote it \(another run\?\); it is left as it is and this run's output is "
                                 r"discarded; -y to replace it)\n$" % output)

    def test_outputs_that_cannot_be_written_say_why(self):
        pal, pal_dv = os.path.join(SAMPLES, "pal.avi"), os.path.join(SAMPLES, "pal.dv")
        plain = self.path("a-file")
        with open(plain, "w") as f:
            f.write("not a folder\n")
        deep = self.path("d" * 230)
        os.mkdir(deep)
        cases = [
            ([pal, os.path.join(plain, "out.mkv")], "cannot write %s/out.mkv: %s is a file, not a folder"
             % (plain, plain)),
            ([pal_dv, os.path.join(deep, "out.mkv")], "the AVI copy of %s beside the output would have a path "
             "longer than the plug-in's 259 characters; write the output into a shorter folder" % pal_dv),
        ]
        for args, message in cases:
            with self.subTest(message=message):
                result = stamp(*args)
                self.assertEqual((result.returncode, result.stderr), (1, "kronex-stamp: %s\n" % message))
        self.assertEqual(os.listdir(deep), [])

    def test_a_full_or_read_only_disk_leaves_no_piece(self):
        """On small file systems of their own (mounting needs root)."""
        tape = self.recording_tape()  # 95 frames, three recordings: pieces of 50, 25 and 20 frames
        tape_avi = self.path("tape.avi")  # stamped without an AVI copy beside the output
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", tape, "-c", "copy", tape_avi], check=True)
        full, closed = self.path("small-disk"), self.path("read-only-disk")
        for folder, options in ((full, "size=9m"), (closed, "ro,size=1m")):
            os.mkdir(folder)
            mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder], capture_output=True)
            if mounted.returncode != 0:
                self.skipTest("cannot mount a small file system here: %s" % mounted.stderr.decode().strip())
            self.addCleanup(subprocess.run, ["umount", folder])
        # The first piece (7.2 MB) fits, the second does not.
        cases = [
            (["--copy", "--split-shots", tape, "-o", full, "--format", "dv"],
             "%s: shot 2 of 3: cannot write %s/tape-002.dv: no space left on the device" % (tape, full)),
            (["--split-shots", "--codec", "rawvideo", tape_avi, "-o", full, "--format", "avi"],
             "%s: shot 1 of 3: cannot write %s/tape-001.avi: no space left on the device (ffmpeg's exit code"
             % (tape_avi, full)),
            (["--copy", tape, "-o", closed], "%s: cannot write %s/tape.mkv: no permission to write in the folder %s"
             % (tape, closed, closed)),
        ]
        for args, message in cases:
            with self.subTest(message=message):
                result = stamp(*args)
                self.assertEqual(result.returncode, 1)
                self.assertIn("\nkronex-stamp: " + message, "\n" + result.stderr)  # ffmpeg's own lines may come first
                self.assertIn("summary: 0 of 1 inputs", result.stderr)
                self.assertEqual(os.listdir(full), [])
        # A second run after room is made does not skip the input.
        subprocess.run(["mount", "-o", "remount,size=20m", full], check=True)
        result = stamp("--copy", "--split-shots", tape, "-o", full, "--format", "dv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(full)), ["tape-001.dv", "tape-002.dv", "tape-003.dv"])

    def test_output_is_out_before_the_tool_returns(self):
        """What the tool writes last reaches a pipe or terminal that it shares with the commands after it
        before they write: on a terminal Wine writes through a console process of its own, and ffmpeg's
        children inherit the bridge's error stream."""
        pal = os.path.join(SAMPLES, "pal.dv")
        runs = [
            ("list", ["--shots", pal], "stdout", "1,0,49,2002-05-07,09:03:07,2002-05-07,09:03:08,0:00:02.00"),
            ("subtitles", ["--subtitles", self.path("order.srt"), pal], "stderr", "wrote 2 captions into"),
            ("stamped", [pal, self.path("order.mkv")], "stderr", "stamped 50 frames into"),
        ]
        # Where the two streams go: a terminal, or one pipe that the commands after the tool share.
        places = [("one pipe", "pipe", "pipe"), ("list to a pipe", "pipe", "terminal"),
                  ("terminal", "terminal", "terminal")]
        env = dict(os.environ, KRONEX_BUILD_DIR=BUILD)
        for about, args, stream, last_line in runs:
            for where, stdout_place, stderr_place in places:
                with self.subTest(run=about, streams=where):
                    master, terminal = os.openpty()
                    reading, writing = os.pipe()
                    ends = {"terminal": terminal, "pipe": writing}
                    line = " ".join("'%s'" % a for a in [WRAPPER, "-y"] + args) + "; echo AFTER; echo AFTER >&2"
                    process = subprocess.Popen(["/bin/bash", "-c", line], env=env, stdin=terminal,
                                               stdout=ends[stdout_place], stderr=ends[stderr_place])
                    os.close(terminal)
                    os.close(writing)
                    texts = {master: b"", reading: b""}
                    open_ends = [master, reading]
                    while open_ends:
                        ready, _, _ = select.select(open_ends, [], [], 120)
                        self.assertTrue(ready, "the run did not end")
                        for end in ready:
                            try:
                                data = os.read(end, 65536)
                            except OSError:  # a terminal whose last user has gone
                                data = b""
                            if data:
                                texts[end] += data
                            else:
                                open_ends.remove(end)
                    self.assertEqual(process.wait(), 0)
                    os.close(master)
                    os.close(reading)
                    place = stdout_place if stream == "stdout" else stderr_place
                    text = texts[master if place == "terminal" else reading].decode("utf-8", "replace")
                    self.assertIn(last_line, text)
                    self.assertLess(text.index(last_line), text.index("AFTER"), text)

    def test_a_list_whose_reader_has_gone_ends_quietly(self):
        reading, writing = os.pipe()
        os.close(reading)
        env = dict(os.environ, KRONEX_BUILD_DIR=BUILD)
        try:
            result = subprocess.run([WRAPPER, "--dump", os.path.join(SAMPLES, "pal.dv")], env=env, stdout=writing,
                                    stderr=subprocess.PIPE, text=True, timeout=120)
        finally:
            os.close(writing)
        self.assertEqual((result.returncode, result.stderr), (141, ""))

    def test_names_are_exact_and_windows_names_only(self):
        """On Linux Case.mp4 and case.mp4 are two files, and " * ? < > | are name characters,
        while the Windows side finds names in any letter case and cannot name those characters:
        nothing is taken for another file, and nothing is said to exist that does not."""
        folder = self.path("names")
        os.mkdir(folder)
        tape, star = os.path.join(folder, "case.dv"), os.path.join(folder, "star*.dv")
        make_dv(tape, 0.08, "2002-05-07T09:03:07Z")  # two frames
        shutil.copy(tape, star)
        back = os.path.join(folder, "back\\slash.dv")
        shutil.copy(tape, back)
        out = os.path.join(folder, "out")
        os.mkdir(out)
        twins = {os.path.join(out, name): name.encode() for name in ("Case.mp4", "CASE.csv", "TAPE4.mkv")}
        for path, data in twins.items():
            with open(path, "wb") as f:
                f.write(data)
        shutil.copy(tape, os.path.join(folder, "tape4.dv"))
        unnameable = "its name has the character '%s', which no Windows program can name (the plug-in reads " \
                     "and writes on the Windows side)"
        cases = [
            (["--dump", folder + "/CASE.dv"], "cannot find %s/CASE.dv (there is case.dv, in other letter case)"
             % folder),
            (["--dump", tape, out.upper() + "/case.csv"], "cannot write %s/case.csv: the folder %s does not exist"
             % (out.upper(), out.upper())),
            (["--shots", star], "cannot read %s: %s" % (star, unnameable % "*")),
            (["--dump", tape, out + '/a"b.csv'], "cannot write %s/a\"b.csv: %s" % (out, unnameable % '"')),
            ([tape, out + "/what?.mkv"], "cannot write %s/what?.mkv: %s" % (out, unnameable % "?")),
            (["--subtitles", out + "/a|b.srt", tape], "cannot write %s/a|b.srt: %s" % (out, unnameable % "|")),
            # On Linux \ is a name character, which the Windows side takes for a separator.
            (["--dump", back], "cannot read %s: %s" % (back, unnameable % "\\")),
            ([tape, out + "/a\\b.mkv"], "cannot write %s/a\\b.mkv: %s" % (out, unnameable % "\\")),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = stamp(*args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "kronex-stamp: %s\n" % message)
        # Beside a file whose name differs only in letter case, an output is written under its own
        # name, with and without -y, alone and in a batch, and the other file stays as it was.
        for args in (["-y", tape, out + "/case.mp4"], ["--dump", tape, out + "/case.csv"],
                     ["--copy", folder + "/tape4.dv", "-o", out]):
            with self.subTest(args=args):
                result = stamp(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotIn("exists", result.stderr)
        for path, data in twins.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, path)
        self.assertEqual(streams(probe(out + "/case.mp4"), "video")[0]["nb_read_frames"], "2")
        self.assertEqual(sorted(os.listdir(out)),
                         ["CASE.csv", "Case.mp4", "TAPE4.mkv", "case.csv", "case.mp4", "tape4.mkv"])
        os.remove(out + "/case.csv")
        # The exact names are found and written as given; with both names there, -y replaces
        # the one named and leaves its twin alone.
        result = stamp("--dump", tape, out + "/Tape.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(out)),
                         ["CASE.csv", "Case.mp4", "TAPE4.mkv", "Tape.csv", "case.mp4", "tape4.mkv"])
        with open(out + "/case.csv", "wb") as f:
            f.write(b"to be replaced")
        result = stamp("-y", "--dump", tape, out + "/case.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out + "/case.csv") as f:
            self.assertTrue(f.read().startswith("frame,date"))
        with open(out + "/CASE.csv", "rb") as f:
            self.assertEqual(f.read(), b"CASE.csv")

    def test_names_outside_the_code_page(self):
        """Names in any script, whatever the system's code page: read, stamped, split and named,
        and %f shows them as they are, in the burned-in caption and in the cues."""
        folder = self.path("scripts")
        os.mkdir(folder)
        raw = os.path.join(folder, "raw.dv")
        make_dv(raw, 0.12, "2002-05-07T09:03:07Z")  # three frames
        blank = self.path("scripts-blank.mkv")
        result = stamp("--title", "?????????.dv", raw, blank)  # the name as a lossy code page would draw it
        self.assertEqual(result.returncode, 0, result.stderr)
        for name in ("Отпуск 2002.avi", "日本の旅.avi", "Кассета.dv", "磁带.dv", "tape🎞.dv"):
            with self.subTest(name=name):
                tape = os.path.join(folder, name)
                stem = os.path.splitext(name)[0]
                if name.endswith(".avi"):
                    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", raw, "-c", "copy", tape], check=True)
                else:
                    shutil.copy(raw, tape)
                result = stamp("--dump", tape)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.splitlines()[1:2], ["0,2002-05-07,09:03:07,00:00:00:00,,,,,,,,,,0,0,0,0,0,"])
                cues = os.path.join(folder, stem + ".srt")
                result = stamp("--title", "%f\\n", "--subtitles", cues, tape)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(cues, encoding="utf-8") as f:
                    self.assertEqual(f.read().split("\n")[2:5], [name, "09:03:07", "07.05.02"])
                stamped = os.path.join(folder, stem + ".mkv")
                result = stamp("--title", "%f", tape, stamped)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(streams(probe(stamped), "video")[0]["nb_read_frames"], "3")
                self.assertNotEqual(frame_bytes(stamped, 0), frame_bytes(blank, 0))
                out = os.path.join(folder, stem + "-pieces")
                result = stamp("--copy", "--split-shots", tape, "-o", out, "--format", "dv")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(os.listdir(out), [stem + "-001.dv"])

    def test_a_cut_last_frame_is_left_out(self):
        with open(os.path.join(SAMPLES, "pal.dv"), "rb") as f:
            pal = f.read()
        frame = 144000

        def cut(name, size):
            path = self.path(name)
            with open(path, "wb") as f:
                f.write(pal[:size])
            return path

        one_and_a_half = cut("cut-1.5.dv", frame * 3 // 2)
        result = stamp(one_and_a_half, self.path("cut.mkv"), quiet=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("kronex-stamp: warning: the last frame of %s is incomplete (72000 of 144000 bytes); "
                      "it is left out\n" % one_and_a_half, result.stderr)
        self.assertIn("stamped 1 frame into %s\n" % self.path("cut.mkv"), result.stderr)
        self.assertEqual(streams(probe(self.path("cut.mkv")), "video")[0]["nb_read_frames"], "1")

        # Raw, or in an AVI whose last chunk holds half a frame: the frame is
        # listed with a note and nothing read from it.
        two_and_a_half = cut("cut-2.5.dv", frame * 5 // 2)
        type1 = self.path("cut-type1.avi")
        write_type1_avi(two_and_a_half, type1, frame, 720, 576, 1, 25)
        for source in (two_and_a_half, type1):
            with self.subTest(source=os.path.basename(source)):
                result = stamp("--dump", source)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("warning: the last frame of %s is incomplete" % source, result.stderr)
                rows = list(csv.DictReader(io.StringIO(result.stdout)))
                self.assertEqual(len(rows), 3)
                self.assertEqual(rows[1]["timecode"], "10:20:30:13")
                self.assertEqual(rows[2], dict({c: "" for c in DUMP_HEADER.split(",")}, frame="2",
                                               note="incomplete frame: 72000 of 144000 bytes"))

        third = cut("cut-third.dv", frame // 3)
        result = stamp("--dump", third)
        self.assertEqual(result.returncode, 1)
        self.assertIn("%s holds no whole DV frame (only 48000 of 144000 bytes)" % third, result.stderr)
        self.assertEqual(result.stdout, "")

    def test_raw_dv_with_a_short_or_foreign_stretch_is_read_in_step(self):
        with open(os.path.join(SAMPLES, "pal.dv"), "rb") as f:
            pal = f.read()
        with open(os.path.join(SAMPLES, "ntsc.dv"), "rb") as f:
            ntsc = f.read()
        frame = 144000
        cases = [
            # A capture that broke off inside its second frame, then a whole one.
            ("broke-off.dv", pal[:frame * 3 // 2] + pal, 51,
             "bytes 144000 to 215999 of %s hold a frame cut short (72000 of 144000 bytes), between frames 0 and 1"),
            ("pal-then-ntsc.dv", pal + ntsc, 50,
             "bytes 7200000 to 14279999 of %s hold 59 frames of 525/60 DV in a 625/50 tape, "
             "after the last frame (49)"),
        ]
        for name, data, frames, warning in cases:
            with self.subTest(source=name):
                source = self.path(name)
                with open(source, "wb") as f:
                    f.write(data)
                dump = stamp("--dump", source)
                self.assertEqual(dump.returncode, 0, dump.stderr)
                self.assertEqual(dump.stderr, "kronex-stamp: warning: " + warning % source + "\n")
                rows = list(csv.DictReader(io.StringIO(dump.stdout)))
                self.assertEqual(len(rows), frames)
                # Every frame after the stretch is a frame of the tape, in step.
                self.assertEqual([r["timecode"] for r in rows[-3:]], ["10:20:32:09", "10:20:32:10", "10:20:32:11"])
                output = self.path(name + ".mkv")
                result = stamp(source, output, quiet=False)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("kronex-stamp: warning: " + warning % source + "; it is left out\n", result.stderr)
                self.assertIn("stamped %d frames into %s\n" % (frames, output), result.stderr)
                self.assertEqual(streams(probe(output), "video")[0]["nb_read_frames"], str(frames))
                # The last frame's picture is the tape's last frame, not one rolled by half (lossless FFV1).
                last = "yuv420p"
                self.assertEqual(far_from_caption(frame_bytes(output, frames - 1, last), 720, 576, 2, 2),
                                 far_from_caption(frame_bytes(os.path.join(SAMPLES, "pal.dv"), 49, last),
                                                  720, 576, 2, 2))

    def test_damaged_frames_are_named_in_the_tools_words(self):
        data = bytearray(open(os.path.join(SAMPLES, "pal.dv"), "rb").read())
        frame = 144000
        noise = bytes((i * 73 + 11) % 256 for i in range(76))
        for number in (10, 11, 12, 30):
            for sequence in range(12):
                for block in range(6, 150):
                    at = number * frame + sequence * 12000 + block * 80
                    if data[at] >> 5 == 4:  # video blocks: concealed status, data lost
                        data[at + 3] = 0x70 | (data[at + 3] & 0x0F)
                        data[at + 4:at + 80] = noise
        source = self.path("dropouts.dv")
        with open(source, "wb") as f:
            f.write(data)
        warning = ("kronex-stamp: warning: frames 10 to 12 and 30 of %s (4 frames) hold damaged video blocks, "
                   "4 of them with errors that the deck left in" % source)
        # Stamping and both kinds of copy end with the same line.
        cases = [([], "stamped 50 frames into %s"), (["--copy"], "copied 50 frames into %s"),
                 (["--soft"], "copied 50 frames with the caption as subtitles into %s")]
        for options, done in cases:
            with self.subTest(options=options):
                output = self.path("dropouts%s.mkv" % "".join(options))
                result = stamp(*options, source, output, quiet=False)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.splitlines(), [done % output, warning])

    def camera_tape(self):
        """The PAL sample with what a camcorder and a deck leave in it: camera packs on
        every frame (and packs of nothing but "no information" codes on frame 40),
        concealed video blocks on the even DIF sequences of frames 5 to 7, four audio
        error samples in frame 8 and a start marker on frame 30 inside a running clock."""
        with open(os.path.join(SAMPLES, "pal.dv"), "rb") as f:
            data = bytearray(f.read())
        frame = 144000
        camera = [bytes([0x70, 0x05, 0x03, 0x1F, 0xE5]),  # F1.5, auto exposure, gain 3, auto WB, MF 2.5 m
                  bytes([0x71, 0xFF, 0x7F, 0x60, 0xFF]),  # stabiliser on, 48 mm, no electronic zoom
                  bytes([0x7F, 0xFF, 0xFF, 0x64, 0x00])]  # 1/100 s
        hostile = [bytes([pack, 0xFF, 0xFF, 0xFF, 0xFF]) for pack in (0x70, 0x71, 0x7F)]
        for number in range(len(data) // frame):
            free = [at for at in pack_offsets(frame)
                    if 6 * 12000 + 3 * 80 <= at < 7 * 12000 and data[number * frame + at] == 0xFF]
            for pack, at in zip(hostile if number == 40 else camera, free):
                data[number * frame + at:number * frame + at + 5] = pack
        for number in (5, 6, 7):
            for sequence in range(0, 12, 2):
                for block in range(6, 150):
                    at = number * frame + sequence * 12000 + block * 80
                    if data[at] >> 5 == 4:
                        data[at + 3] = 0x20 | (data[at + 3] & 0x0F)
        audio = 8 * frame + 22 * 80 + 8  # the second audio block of the first sequence
        data[audio:audio + 8] = b"\x80\x00" * 4
        marked = 0
        for at in pack_offsets(frame):
            if data[30 * frame + at] == 0x61:  # the VAUX source control pack: REC ST set by a cleared bit
                data[30 * frame + at + 2] &= 0x7F
                marked += 1
        self.assertGreater(marked, 0)
        source = self.path("camera.dv")
        with open(source, "wb") as f:
            f.write(data)
        return source

    def test_camera_codes_in_the_cues(self):
        # The title's camera codes expand from each frame's packs as on the picture;
        # a frame whose packs hold only "no information" codes shows nothing for them.
        source = self.camera_tape()
        srt = self.path("camera.srt")
        result = stamp("--title", "%a %s %e|", "--subtitles", srt, source)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(srt, encoding="utf-8") as f:
            cues = [block.splitlines() for block in f.read().strip().split("\n\n")]
        titles = [cue[2].split("|")[0] for cue in cues]
        self.assertIn("F1.5 1/100 AE auto", titles)
        self.assertIn("  ", titles)

    def test_dump_and_shots_show_camera_damage_and_marks(self):
        source = self.camera_tape()
        result = stamp("--dump", source, quiet=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.DictReader(io.StringIO(result.stdout)))
        self.assertEqual(len(rows), 50)
        camera = ["iris", "shutter", "gain", "exposure", "white_balance", "focus", "zoom", "stabiliser"]
        damage = ["concealed_even", "concealed_odd", "uncorrected", "audio_error_samples",
                  "sequences_without_audio"]
        # The present columns first, as they were.
        self.assertEqual(list(rows[0])[:5], ["frame", "date", "time", "timecode", "note"])
        self.assertEqual([rows[0][c] for c in camera],
                         ["F1.5", "1/100", "gain 3", "AE auto", "WB auto", "MF 2.5m", "48mm", "IS on"])
        # "No information" codes show nothing, not a made-up value; the one-bit
        # focus mode and stabiliser switch have no such code and say what the bit does.
        self.assertEqual([rows[40][c] for c in camera], ["", "", "", "", "", "MF", "", "IS off"])
        clean = ["0"] * len(damage)
        expected = {0: clean, 5: ["810", "0", "0", "0", "0"], 7: ["810", "0", "0", "0", "0"],
                    8: ["0", "0", "0", "4", "0"], 9: clean}
        for number, counts in expected.items():
            with self.subTest(frame=number):
                self.assertEqual([rows[number][c] for c in damage], counts)
        self.assertEqual([r["frame"] for r in rows if r["marks"]], ["30"])
        self.assertEqual(rows[30]["marks"], "start")
        self.assertEqual(rows[30]["note"], "")  # the clock runs on
        self.assertEqual(result.stderr.splitlines(), [
            "kronex-stamp: warning: frames 5 to 7 of %s (3 frames) hold damaged video blocks, 3 of them on one "
            "head; 1 frame with audio error samples" % source])

        result = stamp("--shots", source)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[1:], [
            "1,0,29,2002-05-07,09:03:07,2002-05-07,09:03:08,0:00:01.20,file start,4",
            "2,30,49,2002-05-07,09:03:08,2002-05-07,09:03:08,0:00:00.80,start marker,0"])
        out = self.path("marked-shots")
        result = stamp("--split-shots", "--copy", source, "-o", out, "--format", "dv")
        self.assertEqual(result.returncode, 0, result.stderr)
        # --split-shots follows the same shots.
        self.assertEqual([os.path.getsize(os.path.join(out, name)) // 144000 for name in sorted(os.listdir(out))],
                         [30, 20])

    def test_dump_lists_no_timecode_where_a_frame_has_none(self):
        data = bytearray(open(os.path.join(SAMPLES, "pal.dv"), "rb").read())
        frame = 144000
        for at in (frame * 1 + offset for offset in pack_offsets(frame)):
            if data[at] == 0x13:
                data[at:at + 5] = b"\xff" * 5  # frame 1 loses its time code packs
        blank_recording_dates(data, [2], frame)
        for at in (frame * 2 + offset for offset in pack_offsets(frame)):
            if data[at] == 0x13:
                data[at:at + 5] = b"\xff" * 5  # frame 2 is blank tape: neither
        source = self.path("no-timecode.dv")
        with open(source, "wb") as f:
            f.write(data)
        result = stamp("--dump", source)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.DictReader(io.StringIO(result.stdout)))
        self.assertEqual(rows[0]["timecode"], "10:20:30:12")
        self.assertEqual((rows[1]["date"], rows[1]["timecode"], rows[1]["note"]),
                         ("2002-05-07", "", "no time code"))
        self.assertEqual((rows[2]["date"], rows[2]["timecode"], rows[2]["note"]),
                         ("", "", "no recording date; no time code"))
        self.assertEqual((rows[3]["timecode"], rows[3]["note"]), ("10:20:30:15", ""))

    def test_professional_dv_is_refused_by_name(self):
        made = {}
        for name, size, rate, pixels in (("dvcpro50", "720x576", "25", "yuv422p"),
                                         ("dvcprohd", "1280x1080", "30000/1001", "yuv422p")):
            made[name] = self.path(name + ".dv")
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=%s:rate=%s" % (size, rate),
                            "-t", "0.12", "-c:v", "dvvideo", "-pix_fmt", pixels, "-f", "dv", made[name]], check=True)
        in_avi = self.path("dvcpro50.avi")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", made["dvcpro50"], "-c", "copy", in_avi], check=True)
        cases = [(made["dvcpro50"], "DVCPRO50"), (made["dvcprohd"], "DVCPRO HD"), (in_avi, "DVCPRO50")]
        for source, kind in cases:
            for args in (["--dump", source], ["--shots", source], [source, self.path("x.mp4")]):
                with self.subTest(args=args):
                    result = stamp(*args)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr, "kronex-stamp: %s holds %s video, which the plug-in does not "
                                                    "read (only DV and DVCPRO)\n" % (source, kind))

    def test_temporary_copy_is_refused_where_it_has_no_room(self):
        small = self.path("small-disk")
        os.makedirs(small, exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", small], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no small file system can be mounted here: " + mounted.stderr.decode())
        try:
            source = os.path.join(SAMPLES, "pal.dv")
            result = stamp(source, os.path.join(small, "out.mp4"))
            self.assertEqual(result.returncode, 1)
            self.assertRegex(result.stderr, r"^kronex-stamp: %s: no space left on %s for the temporary AVI copy: "
                                            r"it needs about 8\.\d MB, and 2\.\d MB are free; --temp DIR puts it "
                                            r"elsewhere\n$" % (re.escape(source), re.escape(small)))
            self.assertEqual(os.listdir(small), [])
            elsewhere = self.path("temporaries")
            os.makedirs(elsewhere, exist_ok=True)
            result = stamp("--temp", elsewhere, source, os.path.join(small, "out.mp4"))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(os.listdir(small), ["out.mp4"])
            self.assertEqual(os.listdir(elsewhere), [])
            missing = self.path("no-such-folder")
            result = stamp("--temp", missing, source, os.path.join(small, "again.mp4"))
            self.assertEqual(result.returncode, 1)
            self.assertIn("there is no folder %s for the temporary AVI copy" % missing, result.stderr)
        finally:
            subprocess.run(["umount", small], check=True)

    def test_errors_leave_no_output(self):
        pal = os.path.join(SAMPLES, "pal.avi")
        not_dv = self.path("mpeg4.avi")
        write_mpeg4_avi(not_dv)
        not_dv_mkv = self.path("mpeg4.mkv")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", not_dv, "-c", "copy", not_dv_mkv], check=True)
        garbage = self.path("garbage.avi")
        with open(garbage, "wb") as f:
            f.write(b"RIFF but not really an AVI file")
        settings = self.path("short.kxs")
        with open(settings, "wb") as f:
            f.write(bytes(100))
        no_dv = self.path("no-dv")
        os.mkdir(no_dv)
        with open(os.path.join(no_dv, "notes.txt"), "w") as f:
            f.write("nothing to stamp here\n")
        cases = [
            ([self.path("missing.avi")], "out1.mkv", "cannot find"),
            ([not_dv_mkv], "out2.mkv", "Matroska / WebM with MPEG-4 part 2 video, not DV"),
            ([not_dv], "out3.mkv", "AVI file with MPEG-4 part 2 video, not DV"),
            ([garbage], "out4.mkv", "not a media file that ffmpeg can read"),
            (["--frobnicate", pal], "out5.mkv", "unknown option --frobnicate"),
            (["--angle", "200", pal], "out6.mkv", "--angle"),
            ([pal], "out7.xyz", "cannot tell the output type"),
            ([pal], "no/such/folder/out8.mkv", "cannot write"),
            (["--settings", settings, pal], "out9.mkv", "not a settings block"),
            (["--codec", "no-such-encoder", pal], "out10.mkv", "ffmpeg stopped taking frames"),
            (["--format", "mkv", pal], "out11.mp4", "--format goes with -o"),
            (["-o", self.path("never"), "--format", "webm", pal], "out12.mkv", "--format takes mp4, mkv, avi"),
            (["--shots", pal, "-o", self.path("never")], "out13.csv", "--shots takes an input file"),
            # Named as typed, before anything is made for the AVI copy beside it.
            ([os.path.join(SAMPLES, "pal.dv")], "no/such/folder/out14.mkv",
             "cannot write %s: the folder %s does not exist" % (self.path("no/such/folder/out14.mkv"),
                                                                self.path("no/such/folder"))),
            # The output folder is made for the run and goes again with nothing in it.
            ([no_dv, "-o"], "out15", "the folder %s holds no DV files" % no_dv),
            (["-j", "0", "-o", self.path("never"), pal], "out16", "--jobs takes a count of inputs from 1 to 64, not 0"),
            (["--jobs", "3", pal], "out17.mkv", "-j works on several inputs at a time: give them with -o FOLDER"),
        ]
        # A wrong command line, an output type included, exits with 2 as --help says; the rest with 1.
        usage = {"unknown option --frobnicate", "--angle", "cannot tell the output type", "--format goes with -o",
                 "--format takes mp4, mkv, avi", "--shots takes an input file",
                 "--jobs takes a count of inputs from 1 to 64, not 0",
                 "-j works on several inputs at a time: give them with -o FOLDER"}
        for args, output, message in cases:
            with self.subTest(message=message):
                target = self.path(output)
                result = stamp(*(args + [target]))
                self.assertEqual(result.returncode, 2 if message in usage else 1)
                self.assertIn(message, result.stderr)
                self.assertNotIn("Z:\\", result.stderr)  # paths as the user knows them
                self.assertFalse(os.path.exists(target))
                self.assertEqual(partials_of(target), [])


if __name__ == "__main__":
    names = sys.argv[2:]
    if names in ([], ["--prepare"]):
        prepare()
    if names != ["--prepare"]:
        unittest.main(argv=sys.argv[:1] + ["StampToolTest." + name for name in names], verbosity=2)
