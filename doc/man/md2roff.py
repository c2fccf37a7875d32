#!/usr/bin/env python3
"""Turns a manual page written in plain Markdown (doc/man/NAME.SECTION.md) into man(7) roff.

The source is readable as it is and renders as Markdown; only this subset is understood:

  # NAME(SECTION) -- one-line summary      first line: the title and the NAME section
  ## HEADING                               a section (.SH); ### HEADING a subsection (.SS)
  text lines                               a paragraph, filled; a blank line ends it
  * TERM:                                  a tagged paragraph (.TP): TERM as the tag, the
    indented lines below                   lines indented by two blanks below it as its body
  - text                                   a bullet item, continued by lines indented by two
      literal                              after a blank line, lines indented by four blanks
                                           are shown as they are (no filling)
  `code`  **strong**  *emphasis*           bold, bold, italic

Any other construct (an unclosed `, a tab, a header or list level not listed) is an error
naming the file and line, so a source never renders differently from what it says.
Usage: md2roff.py SOURCE OUTPUT --version TEXT --date YYYY-MM-DD
"""
import argparse
import re
import sys


class SourceError(Exception):
    pass


def escape_text(text, in_code):
    """Escapes text for roff: backslashes, and dashes that stand for an option's minus."""
    out = []
    for i, ch in enumerate(text):
        if ch == "\\":
            out.append("\\e")
        elif ch == "-" and (in_code or i == 0 or not text[i - 1].isalnum()):
            out.append("\\-")
        elif ch == "'" and in_code:
            out.append("\\(aq")
        else:
            out.append(ch)
    return "".join(out)


INLINE = re.compile(r"`([^`]*)`|\*\*([^*]+)\*\*|\*([^*\s][^*]*)\*")


def inline(text, where):
    """Turns the inline marks of one line into font changes."""
    out, pos = [], 0
    for m in INLINE.finditer(text):
        out.append(escape_text(text[pos:m.start()], False))
        if m.group(1) is not None:
            out.append("\\fB" + escape_text(m.group(1), True) + "\\fR")
        elif m.group(2) is not None:
            out.append("\\fB" + escape_text(m.group(2), False) + "\\fR")
        else:
            out.append("\\fI" + escape_text(m.group(3), False) + "\\fR")
        pos = m.end()
    rest = text[pos:]
    if "`" in rest:
        raise SourceError(f"{where}: unclosed `")
    out.append(escape_text(rest, False))
    line = "".join(out)
    # A line that begins with a control character would be read as a request.
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


NBSP = "\x00"


def unbreakable_in_brackets(text):
    """In a synopsis, an optional part ([-d DIR]) is never broken across lines."""
    out, depth = [], 0
    for ch in text:
        depth += ch == "["
        depth -= ch == "]"
        out.append(NBSP if ch == " " and depth > 0 else ch)
    return "".join(out)


def convert(lines, name_of_file, version, date):
    if not lines:
        raise SourceError(f"{name_of_file}: empty")
    title = re.fullmatch(r"# ([A-Za-z0-9._-]+)\(([1-9])\) -- (.+)", lines[0])
    if not title:
        raise SourceError(f"{name_of_file}:1: the first line is '# NAME(SECTION) -- summary'")
    name, section, summary = title.groups()
    out = [
        f'.TH "{name.upper()}" "{section}" "{date}" "Lyrshell {version}" "User Commands"',
        ".nh",
        ".ad l",
        ".SH NAME",
        f"{escape_text(name, True)} \\- {inline(summary, name_of_file + ':1')}",
    ]
    # state: None between blocks, "para" inside a paragraph, "item" inside a list item's body,
    # "literal" inside a literal block.
    state = None
    blank_before = False
    section_name = ""
    for number, raw in enumerate(lines[1:], start=2):
        where = f"{name_of_file}:{number}"
        if "\t" in raw:
            raise SourceError(f"{where}: a tab (indent with blanks)")
        line = raw.rstrip()
        if not line:
            if state == "literal":
                out.append("")
            elif state == "para":
                state = None
            blank_before = True
            continue
        indent = len(line) - len(line.lstrip(" "))
        text = line.strip()
        if state == "literal" and indent >= 4:
            out.append(escape_text(line[4:], True) if line[4:].strip() else "")
            blank_before = False
            continue
        if state == "literal":
            while out and out[-1] == "":
                out.pop()
            out += [".fi", ".RE"]
            state = None
        if indent == 0 and text.startswith("#"):
            heading = re.fullmatch(r"(##|###) (.+)", text)
            if not heading:
                raise SourceError(f"{where}: a heading is '## TITLE' or '### TITLE'")
            request = ".SH" if heading.group(1) == "##" else ".SS"
            out.append(f'{request} "{inline(heading.group(2), where)}"')
            if request == ".SH":
                section_name = heading.group(2)
            state = None
        elif indent == 0 and text.startswith("* "):
            if not text.endswith(":"):
                raise SourceError(f"{where}: a tagged paragraph's tag ends with ':'")
            out += [".TP", inline(text[2:-1], where)]
            state = "item"
        elif indent == 0 and text.startswith("- "):
            out += [".IP \\(bu 2", inline(text[2:], where)]
            state = "item"
        elif indent >= 4 and blank_before and state != "item":
            out += [".PP", ".RS 4", ".nf", escape_text(line[4:], True)]
            state = "literal"
        elif indent == 2 and state == "item":
            if blank_before:
                out.append(".IP")
            out.append(inline(text, where))
        elif indent == 0:
            if state != "para":
                out.append(".PP")
                state = "para"
            if section_name == "SYNOPSIS":
                text = unbreakable_in_brackets(text)
            out.append(inline(text, where).replace(NBSP, "\\ "))
        else:
            raise SourceError(f"{where}: unexpected indent of {indent} blanks")
        blank_before = False
    if state == "literal":
        while out and out[-1] == "":
            out.pop()
        out += [".fi", ".RE"]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Markdown manual page source to roff")
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True)
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    try:
        roff = convert(lines, args.source, args.version, args.date)
    except SourceError as e:
        print(f"md2roff: {e}", file=sys.stderr)
        return 1
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(roff)
    return 0


if __name__ == "__main__":
    sys.exit(main())
