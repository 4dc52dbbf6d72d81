#!/usr/bin/python3
"""The tape report page in a real browser: the generated sample tape's page, its
pictures real JPEGs that ffmpeg makes from the PAL sample clip, is loaded by
Debian's Chromium without a network at a desktop's and a phone's width, and the
screenshots are checked: not blank, nothing wider than the phone, the damaged
stretch drawn on head A at its place along the strip and nothing on head B.

usage: report-page-test.py BUILD_DIR
  (ctest passes the 64-bit build folder; the samples are made by make samples).
  The desktop screenshot is kept as BUILD_DIR/report-page-pattern.png; the
  picture in docs/report-page.png is that of the page the tool makes
  (StampToolTest.test_report_page_of_a_tape).
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "win64"))
SAMPLE = os.path.join(BUILD, "samples", "pal.dv")
WRITER = os.path.join(BUILD, "ReportPageWriter.exe")
KEPT = os.path.join(BUILD, "report-page-pattern.png")

FRAMES = 15000  # ten minutes of PAL
# The sample tape's damaged stretch on head A, as tests/support/SampleTapeReport.cpp lays it out.
DAMAGED = (FRAMES // 2, FRAMES // 2 + FRAMES // 50 - 1)
NAME = "Tape 4: summer & autumn 2002"
PICTURES = 6
# Colours of the page's style sheet.
BAND = (0x2f, 0x6d, 0xb5)
HEAD_A = (0xc6, 0x28, 0x28)
HEAD_B = (0xe0, 0x7b, 0x00)
DESKTOP = (1200, 1500)
PHONE = (390, 2400)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def read_ppm(path):
    """(width, height, rows of (r, g, b)) of a screenshot, through ImageMagick."""
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    width, height = int(match.group(1)), int(match.group(2))
    pixels = data[match.end():]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
    return width, height, rows


def columns_of(rows, colour, tolerance=12):
    """The x of every pixel close to colour."""
    return [x for row in rows for x, p in enumerate(row) if all(abs(a - b) <= tolerance for a, b in zip(p, colour))]


class ReportPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for path, what in ((SAMPLE, "the PAL sample clip (make samples)"), (WRITER, "ReportPageWriter.exe")):
            if not os.path.exists(path):
                raise AssertionError("missing " + what + ": " + path)
        if shutil.which("chromium") is None:
            raise AssertionError("Chromium is not installed (scripts/setup.sh installs it)")
        cls.work = tempfile.mkdtemp(prefix="report-page-")
        cls.jpegs = []
        for i in range(PICTURES):
            path = os.path.join(cls.work, "picture%d.jpg" % i)
            # DV's 720x576 holds a 4:3 picture; a thumbnail shows it so.
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", SAMPLE, "-vf",
                            "select=eq(n\\,%d),scale=320:240" % (i * 9), "-frames:v", "1", "-q:v", "4", path],
                           check=True)
            with open(path, "rb") as f:
                cls.jpegs.append(f.read())
        cls.page = os.path.join(cls.work, "tape.html")
        cls.index = os.path.join(cls.work, "index.html")
        subprocess.run([os.path.join(ROOT, "scripts", "wine-run.sh"), WRITER, windows_path(cls.page),
                        windows_path(cls.index), str(FRAMES), NAME] +
                       [windows_path(os.path.join(cls.work, "picture%d.jpg" % i)) for i in range(PICTURES)],
                       check=True, timeout=300)
        with open(cls.page, encoding="utf-8") as f:
            cls.html = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def screenshot(self, page, size, name):
        """Chromium's picture of the page at a window size, with no network to reach."""
        shot = os.path.join(self.work, name)
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.work)
        subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                        "--no-first-run", "--disable-extensions", "--user-data-dir=" + profile,
                        "--host-resolver-rules=MAP * ~NOTFOUND", "--window-size=%d,%d" % size,
                        "--screenshot=" + shot, "file://" + page],
                       capture_output=True, check=True, timeout=120)
        self.assertTrue(os.path.getsize(shot) > 0)
        return read_ppm(shot), shot

    def test_pictures_decode_as_the_jpegs_put_in(self):
        uris = re.findall(r'src="data:image/jpeg;base64,([A-Za-z0-9+/=]+)"', self.html)
        self.assertEqual(len(uris), PICTURES)
        for i, uri in enumerate(uris):
            data = base64.b64decode(uri)
            self.assertEqual(data, self.jpegs[i])
            path = os.path.join(self.work, "decoded%d.jpg" % i)
            with open(path, "wb") as f:
                f.write(data)
            info = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                                              "stream=codec_name,width,height", "-of", "json", path],
                                             capture_output=True, text=True, check=True).stdout)
            self.assertEqual(info["streams"][0], {"codec_name": "mjpeg", "width": 320, "height": 240})

    def test_desktop_shows_the_damage_on_head_a_at_its_place(self):
        (width, height, rows), shot = self.screenshot(self.page, DESKTOP, "desktop.png")
        self.assertEqual((width, height), DESKTOP)
        shutil.copyfile(shot, KEPT)
        band = columns_of(rows, BAND)
        head_a = columns_of(rows, HEAD_A, tolerance=4)
        self.assertTrue(band, "no recording bands drawn")
        self.assertEqual(len(columns_of(rows, HEAD_B, tolerance=4)), 0, "damage drawn on head B")
        # The damage text is drawn in head A's colour too: the bar is the pixels
        # inside the strip's span at the height of the strip's rows.
        left, right = min(band), max(band)
        strip_rows = [y for y, row in enumerate(rows) if sum(1 for p in row[left:right] if p == BAND) > 0]
        below = rows[max(strip_rows) + 1:max(strip_rows) + 120]
        bar = columns_of(below, HEAD_A, tolerance=4)
        self.assertTrue(bar, "no bar on head A")
        span = right - left + 1
        self.assertAlmostEqual((min(bar) - left) / span, DAMAGED[0] / FRAMES, delta=0.01)
        self.assertAlmostEqual((max(bar) + 1 - left) / span, (DAMAGED[1] + 1) / FRAMES, delta=0.01)
        # Thumbnails: the sample's test picture holds strong yellow and cyan.
        self.assertTrue(columns_of(rows, (255, 255, 0), tolerance=40))
        self.assertTrue(columns_of(rows, (0, 255, 255), tolerance=40))

    def test_phone_width_fits_the_page(self):
        for page, name in ((self.page, "phone.png"), (self.index, "phone-index.png")):
            with self.subTest(page=name):
                (width, height, rows), _ = self.screenshot(page, PHONE, name)
                self.assertEqual(width, PHONE[0])
                # Not blank: text, bands and pictures.
                colours = {p for row in rows[::8] for p in row[::4]}
                self.assertGreater(len(colours), 50)
                # The page keeps a margin on both sides: nothing runs past the
                # window's edge, where a fixed width would be cut off.
                for edge in (list(range(4)), list(range(width - 4, width))):
                    marked = [y for y, row in enumerate(rows) if any(row[x] != (255, 255, 255) for x in edge)]
                    self.assertEqual(len(marked), 0, "something reaches the edge at x=%d, y=%s" % (
                        edge[0], marked[:1]))
                if page == self.page:
                    self.assertTrue(columns_of(rows, BAND), "no recording bands at a phone's width")
                    self.assertTrue(columns_of(rows, HEAD_A, tolerance=4))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
