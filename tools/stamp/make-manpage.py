#!/usr/bin/python3
"""Writes the manual page kronex-stamp.1 from the tool's own --help text and a few
sections of its manual (docs/kronex-stamp.md).

The help text is the tool's output, not a copy of it: the synopsis, description,
every option (from the tables the tool parses its command line with) and the notes
come from whatever the built tool prints, so that an option added to the tool is in
the page with the next build. The manual gives the name line (its title) and the
sections that --help leaves out: examples, exit status, environment, files.

usage: make-manpage.py MANUAL.md OUTPUT.1 COMMAND...
       (COMMAND prints the help text, e.g. scripts/kronex-stamp --help)
"""
import collections
import os
import re
import subprocess
import sys

# The manual's sections that the page carries, by their headings there, each
# under its heading in the page, in the order of a manual page's sections.
MANUAL_SECTIONS = [
    ("Exit status", "EXIT STATUS"),
    ("Environment", "ENVIRONMENT"),
    ("Files", "FILES"),
    ("Everyday commands", "EXAMPLES"),
]


class PageError(Exception):
    pass


def escape(text):
    """Text as roff prints it literally: backslashes as themselves, hyphens as the
    minus signs that command lines need (a copied option must still work)."""
    return text.replace("\\", "\\e").replace("-", "\\-")


def protect_lines(text):
    """A line that starts with a dot or an apostrophe would be read as a request."""
    return "\n".join("\\&" + line if line[:1] in (".", "'") else line for line in text.split("\n"))


def inline(text):
    """Markdown's inline marks: code spans and bold as bold, links as their text."""
    out = []
    for i, part in enumerate(re.split(r"`([^`]*)`", text)):
        if i % 2:
            out.append("\\fB" + escape(part) + "\\fR")
            continue
        part = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", part)
        pieces = re.split(r"\*\*(.+?)\*\*", part)
        out.append("".join("\\fB" + escape(p) + "\\fR" if j % 2 else escape(p) for j, p in enumerate(pieces)))
    return protect_lines("".join(out))


def blocks(lines):
    """Runs of non-blank lines."""
    block = []
    for line in lines:
        if line.strip():
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def is_option_line(line):
    return line.startswith("  -")


def help_column(lines):
    """The column at which the tool's option lines start their descriptions: where
    the padding (two spaces or more) after most option names ends."""
    columns = collections.Counter()
    for line in lines:
        if is_option_line(line):
            found = re.match(r"^  \S.*?\S( {2,})\S", line)
            if found:
                columns[found.end(1)] += 1
    if not columns:
        raise PageError("the help text lists no options")
    return columns.most_common(1)[0][0]


def option_head(head):
    """"-o, --output FOLDER" as roff: the option names bold, the value italic."""
    out = []
    for token in head.split(" "):
        if token.startswith("-"):
            name, comma = (token[:-1], ",") if token.endswith(",") else (token, "")
            out.append("\\fB" + escape(name) + "\\fR" + comma)
        else:
            out.append("\\fI" + escape(token) + "\\fR")
    return protect_lines(" ".join(out))


def option_list(block, column):
    """The .TP entries of a block of option lines; a name too long for its column
    has its description on the next line, indented to the column."""
    out = []
    i = 0
    while i < len(block):
        line = block[i]
        if not is_option_line(line):
            raise PageError("the help text has a line inside its options that is no option: " + " ".join(line.split()))
        if len(line) > column and line[column - 1] == " " and line[column] != " ":
            head, text = line[:column].strip(), line[column:].strip()
        else:
            head, text = line.strip(), ""
        if not text and i + 1 < len(block) and not is_option_line(block[i + 1]):
            i += 1
            text = block[i].strip()
        out += [".TP", option_head(head), inline(text)]
        i += 1
    return out


def paragraph(block):
    return [".PP", inline(" ".join(line.strip() for line in block))]


def render_help(text):
    """The page's sections from the help text: the usage lines as the synopsis,
    the prose before the first options as the description, each block of options
    ("Caption options:" and the lines below it) as a subsection of OPTIONS, the
    prose after them as notes."""
    lines = text.replace("\r", "").split("\n")
    column = help_column(lines)
    found = list(blocks(lines))
    if not found or not found[0][0].startswith("Usage: "):
        raise PageError("the help text does not start with its usage lines")
    synopsis = [".nf"]
    for line in found[0]:
        line = line.strip()
        if line.startswith("Usage: "):
            line = line[len("Usage: "):]
        command, _, rest = line.partition(" ")
        synopsis.append("\\fB" + escape(command) + "\\fR " + inline(rest))
    synopsis.append(".fi")
    description, options, notes = [], [], []
    for block in found[1:]:
        if len(block) > 1 and block[0].endswith(":") and is_option_line(block[1]):
            options += [".SS " + escape(block[0][:-1])] + option_list(block[1:], column)
        else:
            (notes if options else description).extend(paragraph(block))
    return {"SYNOPSIS": synopsis, "DESCRIPTION": description, "OPTIONS": options, "NOTES": notes}


def manual_sections(text):
    """The manual's title and its level-two sections, by heading."""
    title = None
    sections = {}
    current = None
    in_code = False
    for line in text.split("\n"):
        if line.startswith("```"):
            in_code = not in_code
        if not in_code and line.startswith("# ") and title is None:
            title = line[2:].strip()
            continue
        if not in_code and line.startswith("## "):
            current = sections.setdefault(line[3:].strip(), [])
            continue
        if current is not None:
            current.append(line)
    return title, sections


def render_markdown(name, lines):
    """The little Markdown the page's sections use: paragraphs, code blocks and
    lists of one level. Anything else stops the page, rather than printing
    Markdown's marks."""
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("```"):
            end = i + 1
            while end < len(lines) and not lines[end].startswith("```"):
                end += 1
            if end == len(lines):
                raise PageError("the manual's section %s has a code block without its end" % name)
            out += [".PP", ".EX", protect_lines(escape("\n".join(lines[i + 1:end]))), ".EE"]
            i = end + 1
        elif line.startswith("- "):
            item = [line[2:]]
            i += 1
            while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                item.append(lines[i].strip())
                i += 1
            out += [".IP \\(bu 2", inline(" ".join(item))]
        elif re.match(r"^(#|\||>|\d+\. |\* )", line):
            raise PageError("the manual's section %s holds Markdown that the page cannot show: %s" % (name, line))
        else:
            block = []
            while i < len(lines) and lines[i].strip() and not lines[i].startswith(("```", "- ")):
                block.append(lines[i])
                i += 1
            out += paragraph(block)
    return out


def render_page(help_text, manual_text):
    title, sections = manual_sections(manual_text)
    if not title or ": " not in title:
        raise PageError("the manual's title is not \"NAME: what it does\"")
    name, summary = title.split(": ", 1)
    page = render_help(help_text)
    for heading, section in MANUAL_SECTIONS:
        if heading not in sections:
            raise PageError("the manual has no section \"%s\"" % heading)
        page[section] = render_markdown(heading, sections[heading])
    page["SEE ALSO"] = [".BR ffmpeg (1),", ".BR ffprobe (1);",
                        "the whole manual, " + inline("`share/doc/kronex/%s.md`" % name) +
                        " in the folder that the tool is installed into."]
    out = ['.TH %s 1 "" "Kronex" "User Commands"' % escape(name.upper()),
           # Left-aligned and unhyphenated, so that names and options stay whole.
           ".ad l", ".nh",
           ".SH NAME", "%s \\- %s" % (escape(name), escape(summary))]
    for section in ("SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "NOTES",
                    "EXAMPLES", "SEE ALSO"):
        if page[section]:
            out += [".SH " + section] + page[section]
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    manual_path, output_path, command = argv[1], argv[2], argv[3:]
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        sys.stderr.write("make-manpage: %s ended with %d: %s\n" % (" ".join(command), result.returncode,
                                                                   result.stderr.decode(errors="replace")))
        return 1
    with open(manual_path, encoding="utf-8") as f:
        manual = f.read()
    try:
        page = render_page(result.stdout.decode("utf-8", errors="replace"), manual)
    except PageError as error:
        sys.stderr.write("make-manpage: %s\n" % error)
        return 1
    # Written whole or not at all, so that a failed run leaves no half page for make to take as built.
    partial = output_path + ".partial"
    with open(partial, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(partial, output_path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
