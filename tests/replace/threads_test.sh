#!/usr/bin/env bash
# lyrreplace on one thread and on eight over the same generated tree (2,000 files: changed and
# unchanged ones, CR LF and unterminated lines, old backups, files it can't process, links to
# files inside and outside, a link to a directory, hard links, a directory of its own it can't
# list when not root), with and without backups: the output, the messages on stderr, the exit
# status and the files afterwards (content, mode, link targets) are the same byte for byte. Then
# a run that changes nothing leaves every file and directory as it was, dates included, and
# leaves no temporary.
# Usage: threads_test.sh PATH/TO/lyrreplace
set -u
bin="$(realpath "$1")"
work="$(mktemp -d)"
trap 'chmod -R u+rwx "$work" 2>/dev/null; [ -n "${LYR_KEEP:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The tree at $work/t, made the same way every time (so that directories list in the same order).
make_tree() {
  chmod -R u+rwx "$work/t" 2>/dev/null
  rm -rf "$work/t" "$work/out"
  mkdir -p "$work/t" "$work/out"
  printf 'outside foo\n' > "$work/out/o.txt"
  for d in $(seq 0 19); do mkdir -p "$work/t/d$d/e0" "$work/t/d$d/e1" "$work/t/d$d/e2"; done
  mkdir -p "$work/t/.hidden"
  local i dir
  for i in $(seq 1 2000); do
    dir="$work/t/d$((i % 20))"
    [ $((i % 7)) = 0 ] && dir="$dir/e$((i % 3))"
    case $((i % 9)) in
      0) printf 'nothing to change %d\n' "$i" > "$dir/f$i.txt" ;;
      1) printf 'foo %d\r\nfoo_x foo\r\n' "$i" > "$dir/f$i.txt" ;;
      2) printf 'last line foo %d' "$i" > "$dir/f$i.txt" ;;
      3) : > "$dir/f$i.txt" ;;
      4) printf 'Foo FOO %d\nfood\n' "$i" > "$dir/f$i.txt" ;;
      5) printf '%3000s foo\n' "$i" > "$dir/f$i.txt" ;;
      *) printf 'a foo b %d\nfoo\nno\n' "$i" > "$dir/f$i.txt" ;;
    esac
    [ $((i % 50)) = 0 ] && printf 'an old backup %d\n' "$i" > "$dir/f$i.txt.bak"
  done
  printf 'foo in the hidden directory\n' > "$work/t/.hidden/h.txt"
  printf 'foo\n' > "$work/t/skip.exe"
  ln -s ../d1/f1.txt "$work/t/d0/to-inside.txt"       # the walk reaches the file itself
  ln -s ../.hidden/h.txt "$work/t/d0/to-hidden.txt"   # rewritten through the link
  ln -s "$work/out/o.txt" "$work/t/d0/to-outside.txt" # not followed unless asked
  ln -s missing.txt "$work/t/d0/dangling.txt"         # can't be opened
  ln -s ../d2 "$work/t/d0/to-d2"                      # a directory walked once
  printf 'foo hard\n' > "$work/t/d3/hard.txt"
  ln "$work/t/d3/hard.txt" "$work/t/d4/hard-too.txt"  # other hard links: not split
  mkfifo "$work/t/d5/pipe.txt"                        # not a regular file
  if [ "$(id -u)" != 0 ]; then
    printf 'foo\n' > "$work/t/d6/locked.txt" && chmod 000 "$work/t/d6/locked.txt"
    mkdir -p "$work/t/d7/closed" && printf 'foo\n' > "$work/t/d7/closed/c.txt" && chmod 000 "$work/t/d7/closed"
  fi
}

# What the tree is now: one line per entry (type, mode, and content hash or link target).
snapshot() {
  chmod -R u+rx "$work/t" 2>/dev/null
  (cd "$work/t" && find . -printf '%y %m %p -> %l\n' | LC_ALL=C sort) > "$1"
  (cd "$work/t" && find . -type f ! -perm 000 -print0 | LC_ALL=C sort -z | xargs -0 sha1sum) >> "$1"
  [ "$(id -u)" != 0 ] && chmod 000 "$work/t/d7/closed" "$work/t/d6/locked.txt" 2>/dev/null
  return 0
}

printf 'foo>bar\nFOO>Q\n' > "$work/s.txt"
printf 'absent>present\n' > "$work/none.txt"
modes=("-w" "-k -w" "-k -i --follow-links")
for m in "${modes[@]}"; do
  read -r -a flags <<< "$m"
  for j in 1 8; do
    make_tree
    "$bin" -M replace -s "$work/s.txt" -r "${flags[@]}" -J "$j" "$work/t" > "$work/out$j" 2> "$work/err$j"
    echo "exit $?" >> "$work/out$j"
    snapshot "$work/tree$j"
  done
  grep -q "word(s) replaced" "$work/out1" || fail "$m: the run changed nothing"
  grep -q "unable to process" "$work/out1" || fail "$m: no file was left unprocessed"
  cmp -s "$work/out1" "$work/out8" || fail "$m: the output differs: $(diff "$work/out1" "$work/out8" | head -5)"
  cmp -s "$work/err1" "$work/err8" || fail "$m: stderr differs: $(diff "$work/err1" "$work/err8" | head -5)"
  cmp -s "$work/tree1" "$work/tree8" || fail "$m: the files differ: $(diff "$work/tree1" "$work/tree8" | head -5)"

  # A run that changes nothing, over the tree just rewritten: no file or directory changes, not
  # even its dates, and the output is the one of one thread.
  stamp() { (cd "$work/t" && find . -printf '%p %y %m %s %T@ %C@\n' | LC_ALL=C sort) > "$1"; }
  stamp "$work/before"
  for j in 1 8; do
    "$bin" -M replace -s "$work/none.txt" -r "${flags[@]}" -J "$j" "$work/t" > "$work/none$j" 2>&1
    echo "exit $?" >> "$work/none$j"
  done
  stamp "$work/after"
  cmp -s "$work/before" "$work/after" ||
    fail "$m: a run that changes nothing changed: $(diff "$work/before" "$work/after" | head -5)"
  cmp -s "$work/none1" "$work/none8" || fail "$m: the no-change output differs: $(diff "$work/none1" "$work/none8" | head -5)"
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "one thread and eight: the same output and the same files"
