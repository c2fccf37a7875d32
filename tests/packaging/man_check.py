#!/usr/bin/env python3
"""The manual pages as built: each renders without a warning, and the options of each tool's
usage text, its manual page, its README section and its shell completion are the same ones;
an option that takes a value in the help's table (made from the tool's option table) takes one
in the completion too.
Usage: man_check.py BUILD_DIR SOURCE_DIR"""
import os
import re
import subprocess
import sys

PAGES = ["lyrshell", "lyrgrep", "lyrreplace", "lyrsettings"]
# Each tool and the words of the README heading of its section.
TOOLS = {"lyrgrep": "lyrgrep", "lyrreplace": "(`lyrreplace`)", "lyrsettings": "(`lyrsettings`)"}
# Options a usage text may leave out and a manual page still documents.
IMPLIED = {"-h", "--help", "--version"}
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z0-9][\w-]*)")

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def usage_options(build, tool):
    """The options the usage text names, from its 'usage:' line on."""
    run = subprocess.run([os.path.join(build, tool), "--help"], capture_output=True, text=True)
    text = run.stdout + run.stderr
    start = text.find("usage:")
    if start < 0:
        fail(f"{tool} --help prints no usage: {text!r}")
        return set()
    return set(OPTION.findall(text[start:])) - {"-" * 2}


def man_tags(roff):
    """The options named in the tags of the OPTIONS section of a built page."""
    tags, section, lines = set(), "", roff.split("\n")
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif line == ".TP" and section == "OPTIONS" and i + 1 < len(lines):
            plain = re.sub(r"\\f[BIR]", "", lines[i + 1]).replace("\\-", "-")
            tags |= set(OPTION.findall(plain))
    return tags


def readme_section(source, heading_words):
    text = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    for part in re.split(r"\n(?=## )", text):
        first = part.split("\n", 1)[0]
        if first.startswith("## ") and heading_words in first:
            return part
    fail(f"README.md has no section whose heading holds {heading_words}")
    return ""


def completion_options(source, tool):
    """What the shell completion offers for '-' after the tool's name."""
    script = (f'source "{source}/completions/lyrtools.bash"; COMP_WORDS=({tool} -); COMP_CWORD=1; '
              f'_{tool}; printf "%s\\n" "${{COMPREPLY[@]}}"')
    run = subprocess.run(["bash", "-c", script], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"completion of {tool}: {run.stderr}")
    return set(run.stdout.split())


def help_kinds(build, tool):
    """Each option of the help's table and whether it takes the next word as its value: the rows
    "  -d, --dir=DIR", "      --color[=WHEN]" (a value only after '='), "  -b"."""
    run = subprocess.run([os.path.join(build, tool), "--help"], capture_output=True, text=True)
    kinds = {}
    for line in run.stdout.split("\n"):
        if not re.match(r"^(  -\w|      --\w)", line):
            continue
        tag = re.split(r"\s{2,}", line.strip())[0]
        names, valued = [], False
        for part in tag.split(", "):
            if part.startswith("--"):
                names.append(re.split(r"[=\[]", part)[0])
                valued = valued or ("=" in part and "[=" not in part)
            else:
                names.append(part.split(" ")[0])
                valued = valued or " " in part
        for name in names:
            kinds[name] = valued
    return kinds


def completion_kinds(source, tool):
    """The flags and the options with a value that the completion of the tool names."""
    script = (f'source "{source}/completions/lyrtools.bash"; '
              f'_lyr_complete() {{ printf "%s\\n" $1; printf "=%s\\n" $2; }}; _{tool}')
    run = subprocess.run(["bash", "-c", script], capture_output=True, text=True)
    kinds = {}
    for word in run.stdout.split():
        if word == "=":
            continue
        if word.startswith("="):
            name, kind = word[1:].split("=", 1)
            kinds[name] = not kind.startswith("=")  # "=KIND": a value only after '='
        else:
            kinds[word] = False
    return kinds


def main():
    build, source = sys.argv[1], sys.argv[2]
    for page in PAGES:
        path = os.path.join(build, "doc", "man", page + ".1")
        if not os.path.isfile(path):
            fail(f"not built: {path}")
            continue
        lint = subprocess.run(["groff", "-man", "-ww", "-z", "-Tutf8", path],
                              capture_output=True, text=True)
        if lint.returncode != 0 or lint.stderr:
            fail(f"{page}.1: groff warns: {lint.stderr}")
        shown = subprocess.run(["man", "-l", path], capture_output=True, text=True,
                               env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat"))
        if shown.returncode != 0 or "NAME" not in shown.stdout or page not in shown.stdout:
            fail(f"man -l {page}.1 does not show the page: {shown.stderr}")
    for tool, heading in TOOLS.items():
        usage = usage_options(build, tool)
        if not usage and tool != "lyrsettings":
            fail(f"{tool}: no option found in the usage text")
        roff = open(os.path.join(build, "doc", "man", tool + ".1"), encoding="utf-8").read()
        tags = man_tags(roff)
        readme = set(OPTION.findall(readme_section(source, heading)))
        offered = completion_options(source, tool)
        for option in sorted(usage):
            if option not in tags:
                fail(f"{tool}: {option} is in the usage text, not in the OPTIONS of {tool}(1)")
            if option not in readme:
                fail(f"{tool}: {option} is in the usage text, not in the README's section")
            if option not in offered:
                fail(f"{tool}: {option} is in the usage text, not offered by the completion")
        for option in sorted(tags - usage - IMPLIED):
            fail(f"{tool}: {tool}(1) documents {option}, which the usage text does not name")
        for option in sorted(offered - usage - IMPLIED):
            fail(f"{tool}: the completion offers {option}, which the usage text does not name")
        # An option that takes the next word as its value must be completed as one.
        helped, completed = help_kinds(build, tool), completion_kinds(source, tool)
        for option in sorted(set(helped) & set(completed)):
            if helped[option] != completed[option]:
                fail(f"{tool}: {option} " + ("takes" if helped[option] else "takes no") +
                     " value in the help, the completion says otherwise")
    if failures:
        return 1
    print("man pages: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
