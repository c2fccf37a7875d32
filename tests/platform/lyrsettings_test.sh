#!/usr/bin/env bash
# lyrsettings: where the settings and history files are looked up, and what it prints.
set -euo pipefail
program="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin" "$tmp/work"
cp "$program" "$tmp/bin/lyrsettings"
cd "$tmp/work"
export PATH=/usr/bin:/bin XDG_CONFIG_HOME="$tmp/config"
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"; diff <(echo "$2") <(echo "$3") || true; fail=1
  fi
}
run() { "$tmp/bin/lyrsettings"; }

# No files anywhere: every default, after the general options fix-up, and four empty lists.
expected='[last search]
mask=
option=0
word link=0
word1=
word2=
dir=

[default search]
mask=
option=0
word link=0
word1=
word2=
dir=

[last replace]
mask=
dir=
option=0
mode=0
WordSeparator=>

[general options]
gow=-2147483646
editor=xdg-open
LastX=10
LastCx=620
LastY=10
LastCy=460
GrepFont=
ExMask=*.exe *.dll *.com *.tmp *.dat
SearchThreads=0
EditorArgs=
JournalLimit=1024

[Dir history]

[Mask history]

[Word 1 history]

[Word 2 history]'
check "defaults" "$expected" "$(run)"

# The configuration directory's files are read when there are none in the program's or the
# current directory; the histories are those beside the settings file.
mkdir -p "$tmp/config/lyrshell"
printf '[general options]\neditor=from config\n' > "$tmp/config/lyrshell/Lyrgrep.ini"
printf '[Dir history]\nstring0=/from/config/\n' > "$tmp/config/lyrshell/lyrgrep.his"
out="$(run)"
check "editor from the configuration directory" "editor=from config" "$(grep '^editor=' <<<"$out")"
check "histories beside it" "string0=/from/config/" "$(grep '^string0=' <<<"$out")"

# Files in the current directory are read (before the configuration directory's); gow 1 gets the start-up action "none" (bit 31).
printf '[General Options]\r\ngow=1\r\neditor = from cwd \r\n' > Lyrgrep.ini
printf '[Dir history]\nstring0=/src/\nstring1=/tmp/\n[word 2 history]\nstring0="  x"\n' > lyrgrep.his
out="$(run)"
check "gow fixed up" "gow=-2147483647" "$(grep '^gow=' <<<"$out")"
check "editor from the current directory" "editor=from cwd" "$(grep '^editor=' <<<"$out")"
check "histories" '[Dir history]
string0=/src/
string1=/tmp/

[Mask history]

[Word 1 history]

[Word 2 history]
string0="  x"' "$(sed -n '/^\[Dir history\]/,$p' <<<"$out")"

# A settings file beside the program wins over the current directory's.
printf '[general options]\neditor=from bin\n' > "$tmp/bin/Lyrgrep.ini"
check "program directory first" "editor=from bin" "$(run | grep '^editor=')"

# Nothing was written anywhere.
check "no files written" "Lyrgrep.ini lyrgrep.his" "$(ls "$tmp/work" | tr '\n' ' ' | sed 's/ $//')"
check "nothing beside the program" "Lyrgrep.ini lyrsettings" \
  "$(ls "$tmp/bin" | tr '\n' ' ' | sed 's/ $//')"

# Usage, a bad argument, a closed pipe.
"$tmp/bin/lyrsettings" --help >/dev/null || { echo "FAIL: --help"; fail=1; }
status=0; "$tmp/bin/lyrsettings" --bogus 2>"$tmp/err" || status=$?
check "bad argument" 2 "$status"
check "bad argument: what was wrong, the usage, a hint" "lyrsettings: unknown option --bogus
usage: lyrsettings [OPTION]
Try 'lyrsettings --help' for more information." "$(cat "$tmp/err")"
status=0; "$tmp/bin/lyrsettings" extra 2>/dev/null || status=$?
check "an operand" 2 "$status"
check "--version" "lyrsettings (Lyrshell)" "$("$tmp/bin/lyrsettings" --version | cut -d' ' -f1,2)"
# A settings file that is there but can't be read: named, status 2, the rest still printed. As
# root the rights are no obstacle: that part runs as nobody where setpriv can drop root.
as_user=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 755 "$tmp" "$tmp/bin" "$tmp/work"
  else
    echo "SKIP unreadable settings file: running as root without setpriv"
  fi
fi
if [ "$(id -u)" != 0 ] || [ "${#as_user[@]}" -gt 0 ]; then
  chmod 000 "$tmp/bin/Lyrgrep.ini"
  status=0; "${as_user[@]}" "$tmp/bin/lyrsettings" >"$tmp/out" 2>"$tmp/err" || status=$?
  check "unreadable settings file: status" 2 "$status"
  check "unreadable settings file: named" "lyrsettings: $tmp/bin/Lyrgrep.ini: Permission denied" \
    "$(cat "$tmp/err")"
  check "unreadable settings file: the defaults printed" "editor=xdg-open" "$(grep '^editor=' "$tmp/out")"
  chmod 644 "$tmp/bin/Lyrgrep.ini"
fi
set +o pipefail
"$tmp/bin/lyrsettings" | head -c 1 >/dev/null
check "closed pipe" 0 "${PIPESTATUS[0]}"
exit $fail
