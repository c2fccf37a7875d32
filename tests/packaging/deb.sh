#!/usr/bin/env bash
# Builds the Debian package from a build directory (cpack -G DEB, into a temporary directory),
# checks its fields and its files, extracts it (never installs it) and runs the extracted tools,
# which find liblyrkit.so.1 through their run path. lintian, when installed, reports: its errors
# fail the test, its warnings are shown only. apt, when present, must be able to resolve the
# package's dependencies (a simulation, nothing is installed).
# The extracted desktop program is started under Xvfb and must show its frame with its icon.
# Usage: deb.sh BUILD_DIR
set -euo pipefail
build="$(realpath "$1")"
. "$(cd "$(dirname "$0")/../ui" && pwd)/xvfb_lib.sh"
xvfb_begin deb  # $work, a display for the extracted desktop program, fail()

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack failed: $(cat "$work/cpack.log")"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
arch="$(dpkg --print-architecture)"
deb="$work/out/lyrshell_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

# The fields: name, version, architecture, and the dependencies apt is to pull.
info="$(dpkg-deb --info "$deb")"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = lyrshell ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends="$(field Depends)"
for d in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins xdg-utils libc6 libstdc++6; do
  [[ ", $depends," == *", $d "* || ", $depends," == *", $d,"* ]] || fail "Depends lacks $d: $depends"
done
grep -q 'triggers' <<<"$info" || fail "no ldconfig trigger: $info"

# The files, all under /usr.
contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
for f in usr/bin/lyrshell usr/bin/lyrgrep usr/bin/lyrreplace usr/bin/lyrsettings \
  usr/lib/liblyrkit.so.1 usr/share/lyrshell/lyrshell.hlp usr/share/lyrshell/shell.ico \
  usr/share/lyrshell/grep.ico usr/share/lyrshell/repl.ico usr/share/lyrshell/edit.ico \
  usr/share/man/man1/lyrshell.1.gz usr/share/man/man1/lyrgrep.1.gz \
  usr/share/man/man1/lyrreplace.1.gz usr/share/man/man1/lyrsettings.1.gz \
  usr/share/bash-completion/completions/lyrgrep usr/share/bash-completion/completions/lyrreplace \
  usr/share/bash-completion/completions/lyrsettings usr/share/applications/lyrshell.desktop \
  usr/share/icons/hicolor/48x48/apps/lyrshell.png usr/share/icons/hicolor/scalable/apps/lyrshell.svg \
  usr/share/doc/lyrshell/copyright usr/share/doc/lyrshell/changelog.gz; do
  grep -qx "\./$f" <<<"$contents" || fail "not in the package: $f"
done
outside="$(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' || true)"
[ -z "$outside" ] || fail "files outside /usr: $outside"

# Extracted, the tools run from their place and find their library beside them, not elsewhere.
root="$work/root"
dpkg-deb -x "$deb" "$root"
unset LD_LIBRARY_PATH
lib="$(realpath -m "$(ldd "$root/usr/bin/lyrgrep" | awk '/liblyrkit/ {print $3}')")"
[ "$lib" = "$(realpath "$root/usr/lib/liblyrkit.so.1")" ] || fail "lyrgrep takes liblyrkit from '$lib'"
MANWIDTH=80 MANPAGER=cat man -l "$root/usr/share/man/man1/lyrgrep.1.gz" | grep -q '^SYNOPSIS' ||
  fail "the packaged lyrgrep.1.gz does not render"
bash -c "source '$root/usr/share/bash-completion/completions/lyrgrep' && complete -p lyrreplace" \
  >/dev/null || fail "the packaged completion does not load"
run_installed "$root/usr/bin" "$root/usr/share" extracted

if command -v lintian >/dev/null; then
  lintian --display-info "$deb" >"$work/lintian.txt" 2>&1 || true
  echo "lintian:"
  sed 's/^/  /' "$work/lintian.txt"
  ! grep -q '^E: ' "$work/lintian.txt" || fail "lintian reports errors"
else
  echo "lintian is not installed: not run"
fi
if command -v apt-get >/dev/null; then
  apt-get install -s -q "$deb" >"$work/apt.txt" 2>&1 ||
    fail "apt cannot resolve the dependencies: $(tail -20 "$work/apt.txt")"
  grep -q '^Inst lyrshell ' "$work/apt.txt" || fail "apt would not install it: $(cat "$work/apt.txt")"
fi
echo "deb: passed ($(basename "$deb"), $(stat -c %s "$deb") bytes)"
