#!/usr/bin/python3
"""Tests of make-manpage.py on small help texts and manuals of its own shape: what
each part of --help becomes on the page, what the manual adds, and what stops it.

usage: make-manpage-test.py
"""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_found = importlib.util.spec_from_file_location("make_manpage", os.path.join(HERE, "make-manpage.py"))
manpage = importlib.util.module_from_spec(_found)
_found.loader.exec_module(manpage)


def option_line(head, text, column=36):
    """An option line as the tool lays it out: the description at the column, or on
    the next line when the name does not fit."""
    head = "  " + head
    if len(head) < column:
        return head.ljust(column) + text
    return head + "\n" + " " * column + text


HELP = "\n".join([
    "Usage: kronex-stamp [options] INPUT OUTPUT.mp4",
    "       kronex-stamp [-y] --dump INPUT [LIST.csv]",
    "",
    "Runs the plug-in over DV footage,",
    "frame by frame.",
    "",
    "Caption options:",
    option_line("--mode date|timecode", "what the caption shows"),
    option_line("--title TEXT", "text in front (\\n breaks the line)"),
    option_line("--font-style regular|bold|italic|bold-italic", "font style"),
    option_line("--timecode-form smpte|time|frames", "how timecodes print"),
    "",
    "Other options:",
    option_line("-o, --output FOLDER", "stamp every input into FOLDER"),
    option_line("--temp DIR", "temporaries in DIR"),
    option_line("--quiet", "no progress line"),
    "",
    ".mp4 is H.264; 'quoted' text stays text.",
    "",
])

MANUAL = "\n".join([
    "# kronex-stamp: stamp DV footage with its recording date and time",
    "",
    "Intro that the page leaves out.",
    "",
    "## Everyday commands",
    "",
    "```",
    "kronex-stamp clip.avi stamped.mp4",
    ".hidden-looking line",
    "```",
    "",
    "## Exit status",
    "",
    "0 when everything was done, **2** for a wrong",
    "command line ([more](elsewhere.md)).",
    "",
    "## Environment",
    "",
    "- `KRONEX_WINEPREFIX`: another prefix,",
    "  made on first use.",
    "- `DISPLAY`: the desktop.",
    "",
    "## Files",
    "",
    "- `PREFIX/bin/kronex-stamp`: the command.",
    "",
    "## Input",
    "",
    "| a | table the page does not carry |",
    "",
])


class RenderTest(unittest.TestCase):
    def setUp(self):
        self.page = manpage.render_page(HELP, MANUAL)
        self.lines = self.page.split("\n")

    def entry(self, head):
        """The description that follows an option's .TP head on the page."""
        at = self.lines.index(head)
        self.assertEqual(self.lines[at - 1], ".TP")
        return self.lines[at + 1]

    def test_every_option_of_the_help_is_an_entry(self):
        cases = [
            ("\\fB\\-\\-mode\\fR \\fIdate|timecode\\fR", "what the caption shows"),
            ("\\fB\\-\\-title\\fR \\fITEXT\\fR", "text in front (\\en breaks the line)"),
            # A name too long for the column, with its description on the next line.
            ("\\fB\\-\\-font\\-style\\fR \\fIregular|bold|italic|bold\\-italic\\fR", "font style"),
            # A name that ends one space before the column.
            ("\\fB\\-\\-timecode\\-form\\fR \\fIsmpte|time|frames\\fR", "how timecodes print"),
            ("\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIFOLDER\\fR", "stamp every input into FOLDER"),
            ("\\fB\\-\\-temp\\fR \\fIDIR\\fR", "temporaries in DIR"),
            ("\\fB\\-\\-quiet\\fR", "no progress line"),
        ]
        for head, text in cases:
            with self.subTest(head=head):
                self.assertEqual(self.entry(head), text)
        self.assertEqual(self.page.count(".TP\n"), len(cases))

    def test_sections_in_order_with_their_parts(self):
        headings = [line for line in self.lines if line.startswith((".SH", ".SS"))]
        self.assertEqual(headings, [".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS",
                                    ".SS Caption options", ".SS Other options", ".SH EXIT STATUS",
                                    ".SH ENVIRONMENT", ".SH FILES", ".SH NOTES", ".SH EXAMPLES", ".SH SEE ALSO"])
        self.assertIn(".TH KRONEX\\-STAMP 1", self.page)
        self.assertIn("kronex\\-stamp \\- stamp DV footage with its recording date and time", self.page)
        self.assertIn("\\fBkronex\\-stamp\\fR [\\-y] \\-\\-dump INPUT [LIST.csv]", self.page)
        self.assertIn(".PP\nRuns the plug-in over DV footage, frame by frame.".replace("-", "\\-"), self.page)
        self.assertNotIn("Intro that the page leaves out", self.page)
        self.assertNotIn("table the page does not carry", self.page)

    def test_manual_markdown_as_roff(self):
        for wanted in [
            "0 when everything was done, \\fB2\\fR for a wrong command line (more).",
            ".IP \\(bu 2\n\\fBKRONEX_WINEPREFIX\\fR: another prefix, made on first use.",
            ".EX\nkronex\\-stamp clip.avi stamped.mp4\n\\&.hidden\\-looking line\n.EE",
            # Prose lines that start with a dot or an apostrophe are text, not requests.
            "\\&.mp4 is H.264; 'quoted' text stays text.",
        ]:
            with self.subTest(wanted=wanted):
                self.assertIn(wanted, self.page)

    def test_groff_shows_the_page_without_warnings(self):
        result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=self.page, capture_output=True,
                                text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))


class RefusalTest(unittest.TestCase):
    def test_what_the_page_cannot_be_made_from(self):
        without_environment = MANUAL.replace("## Environment", "## Surroundings")
        cases = [
            (HELP, without_environment, "the manual has no section \"Environment\""),
            (HELP, MANUAL.replace("## Files\n", "## Files\n\n| a | b |\n"),
             "the manual's section Files holds Markdown that the page cannot show: | a | b |"),
            (HELP, MANUAL.replace("kronex-stamp: stamp", "kronex-stamp stamps"),
             "the manual's title is not \"NAME: what it does\""),
            (HELP.replace("Usage: ", "Use: "), MANUAL, "the help text does not start with its usage lines"),
            (HELP.replace("  -", "  x"), MANUAL, "the help text lists no options"),
            (HELP.replace("  --quiet", "  quiet"), MANUAL,
             "the help text has a line inside its options that is no option: quiet no progress line"),
        ]
        for help_text, manual, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(manpage.PageError) as caught:
                    manpage.render_page(help_text, manual)
                self.assertEqual(str(caught.exception), message)

    def test_a_failed_run_leaves_the_page_as_it_was(self):
        with tempfile.TemporaryDirectory() as folder:
            manual = os.path.join(folder, "manual.md")
            page = os.path.join(folder, "kronex-stamp.1")
            with open(manual, "w") as f:
                f.write(MANUAL)
            with open(page, "w") as f:
                f.write("earlier page\n")
            for command, message in [(["/bin/false"], "/bin/false ended with 1"),
                                     (["/bin/echo", "no help here"], "the help text lists no options")]:
                with self.subTest(command=command):
                    result = subprocess.run([sys.executable, os.path.join(HERE, "make-manpage.py"), manual, page]
                                            + command, capture_output=True, text=True)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stderr)
                    with open(page) as f:
                        self.assertEqual(f.read(), "earlier page\n")
                    self.assertEqual(sorted(os.listdir(folder)), ["kronex-stamp.1", "manual.md"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
