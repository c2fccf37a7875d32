#!/usr/bin/env python3
"""The manual page converter on small sources: each construct's roff, and the errors that keep
a source from rendering otherwise than it reads. Usage: md2roff_test.py SOURCE_DIR"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(sys.argv.pop(1), "doc", "man"))
import md2roff  # noqa: E402

HEAD = "# tool(1) -- does `-x` things"


def body(*lines):
    """The roff of a page with these lines after its title, less the fixed header lines."""
    roff = md2roff.convert([HEAD, *lines], "t.md", "9.9", "2000-01-02").split("\n")
    return roff[5:-1]


class Md2RoffTest(unittest.TestCase):
    def test_title_and_name(self):
        roff = md2roff.convert([HEAD], "t.md", "9.9", "2000-01-02").split("\n")
        self.assertEqual(roff[0], '.TH "TOOL" "1" "2000-01-02" "Lyrshell 9.9" "User Commands"')
        self.assertEqual(roff[4], "tool \\- does \\fB\\-x\\fR things")

    def test_constructs(self):
        cases = [
            # (source lines, roff lines)
            (["## OPTIONS"], ['.SH "OPTIONS"']),
            (["### More"], ['.SS "More"']),
            (["one", "two", "", "three"], [".PP", "one", "two", ".PP", "three"]),
            (["* `-d` *DIR*:", "  The base.", "", "  More."],
             [".TP", "\\fB\\-d\\fR \\fIDIR\\fR", "The base.", ".IP", "More."]),
            (["- an item", "  continued"], [".IP \\(bu 2", "an item", "continued"]),
            (["", "    lyrgrep -r a\\b", "", "    x"],
             [".PP", ".RS 4", ".nf", "lyrgrep \\-r a\\eb", "", "x", ".fi", ".RE"]),
            # A dash that starts a word is a minus, one inside a word a hyphen.
            (["a one-line -r --long"], [".PP", "a one-line \\-r \\-\\-long"]),
            (["**bold** and *it* and `'q'`"],
             [".PP", "\\fBbold\\fR and \\fIit\\fR and \\fB\\(aqq\\(aq\\fR"]),
            # A line that would begin with a request is protected.
            ([".hidden", "'quoted"], [".PP", "\\&.hidden", "\\&'quoted"]),
            # In a synopsis an optional part is never broken.
            (["## SYNOPSIS", "`t` [`-d` *DIR*] *W*"],
             ['.SH "SYNOPSIS"', ".PP", "\\fBt\\fR [\\fB\\-d\\fR\\ \\fIDIR\\fR] \\fIW\\fR"]),
        ]
        for source, roff in cases:
            with self.subTest(source=source):
                self.assertEqual(body(*source), roff)

    def test_errors_name_the_line(self):
        cases = [
            ([HEAD, "an `open code"], "t.md:2: unclosed `"),
            ([HEAD, "#### deep"], "t.md:2: a heading"),
            ([HEAD, "* tag without colon"], "t.md:2: a tagged paragraph"),
            ([HEAD, "\tx"], "t.md:2: a tab"),
            ([HEAD, "text", "   odd"], "t.md:3: unexpected indent"),
            (["no title"], "t.md:1: the first line"),
        ]
        for lines, message in cases:
            with self.subTest(lines=lines):
                with self.assertRaises(md2roff.SourceError) as caught:
                    md2roff.convert(lines, "t.md", "1", "2000-01-01")
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
