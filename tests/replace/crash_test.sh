#!/usr/bin/env bash
# lyrreplace killed with SIGKILL at random moments, with and without -k, over a generated tree of
# 1,016 files: after every kill each file is under its own name with its old or its new content,
# with -k every new file has NAME.bak holding its old content (and an old one's NAME.bak, if any,
# holds it too), nothing else lies in the tree but temporaries with a recognisable name, and a
# run to the end afterwards finishes the work and leaves no temporary behind.
# Usage: crash_test.sh PATH/TO/lyrreplace [KILLS [THREADS]]  (KILLS per mode, default 30;
# THREADS, the -J of the runs, default 1)
set -u
bin="$(realpath "$1")"
kills="${2:-30}"
threads="${3:-1}"
work="$(mktemp -d)"
trap 'kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
pid=
failures=0
RANDOM=$$

# The tree: 1,000 small files and 16 of 400 kB in ten directories; "foo" becomes "bar".
mkdir -p "$work/orig"
for d in $(seq 0 9); do mkdir -p "$work/orig/d$d"; done
for i in $(seq 1 1000); do
  printf 'file %d foo\nline two\nfoo foo %d\n' "$i" "$i" > "$work/orig/d$((i % 10))/f$i.txt"
done
for i in $(seq 1 16); do
  yes "big $i foo and more text here" | head -c 400000 > "$work/orig/d$((i % 10))/big$i.txt"
done
cp -a "$work/orig" "$work/new"
find "$work/new" -type f -exec sed -i 's/foo/bar/g' {} +
printf 'foo>bar\n' > "$work/s.txt"
(cd "$work/orig" && find . -type f -print0 | xargs -0 sha1sum) > "$work/orig.sums"
(cd "$work/new" && find . -type f -print0 | xargs -0 sha1sum) > "$work/new.sums"

# check LABEL KEEP [FINAL]: the promise over $work/t; FINAL: every file new, no temporary.
check() {
  local verdict
  verdict="$( (cd "$work/t" && find . \( -type f -o -type l \) -print0 | xargs -0 sha1sum) |
    awk -v keep="$2" -v final="${3:-}" '
      FILENAME == ARGV[1] { old[$2] = $1; next }
      FILENAME == ARGV[2] { new[$2] = $1; next }
      {
        p = $2
        if (p in old) {
          if ($1 == old[p]) state[p] = "old"
          else if ($1 == new[p]) state[p] = "new"
          else bad = bad " " p ":neither-old-nor-new"
        } else if (p ~ /\.bak$/ && substr(p, 1, length(p) - 4) in old) {
          b = substr(p, 1, length(p) - 4)
          if (!keep) bad = bad " " p ":backup-without-k"
          else if ($1 != old[b]) bad = bad " " p ":backup-not-old"
          backup[b] = 1
        } else if (p ~ /\.lyrtmp/) {
          temps++
          if (final) bad = bad " " p ":temporary-left"
        } else bad = bad " " p ":unknown"
      }
      END {
        for (p in old) {
          if (!(p in state)) bad = bad " " p ":missing"
          else if (keep && state[p] == "new" && !(p in backup)) bad = bad " " p ":new-without-backup"
          else if (final && state[p] != "new") bad = bad " " p ":not-rewritten"
          if (state[p] == "new") done++
        }
        printf "%s|%d|%d\n", bad, done, temps
      }' "$work/orig.sums" "$work/new.sums" -)"
  local bad="${verdict%%|*}" rest="${verdict#*|}"
  if [ -n "$bad" ]; then
    echo "FAIL $1:$(echo "$bad" | cut -c1-600)"
    failures=$((failures + 1))
  fi
  new_files="${rest%%|*}"
  temps="${rest#*|}"
}

# The time a whole run takes, to spread the kills over it.
fresh() { rm -rf "$work/t" && cp -a "$work/orig" "$work/t"; }
fresh
start=$(date +%s%N)
"$bin" -M replace -s "$work/s.txt" -J "$threads" -r -k "$work/t" > /dev/null
span=$((($(date +%s%N) - start) / 1000000))
[ "$span" -gt 20 ] || span=20
check "a run to its end" 1 final

total_temps=0
for keep in 1 0; do
  flags=(-r -J "$threads")
  [ "$keep" = 1 ] && flags+=(-k)
  fresh
  for round in $(seq 1 "$kills"); do
    [ $((round % 5)) = 0 ] && fresh  # now and then from the start again, else on where it stopped
    "$bin" -M replace -s "$work/s.txt" "${flags[@]}" "$work/t" > /dev/null 2>&1 &
    pid=$!
    sleep "$(awk -v ms=$((RANDOM % span)) 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    check "keep=$keep kill $round" "$keep"
    total_temps=$((total_temps + temps))
  done
  "$bin" -M replace -s "$work/s.txt" "${flags[@]}" "$work/t" > /dev/null 2> "$work/err"
  rc=$?
  [ "$rc" = 0 ] || { echo "FAIL keep=$keep: the run after the kills ended with $rc: $(head -3 "$work/err")"; failures=$((failures + 1)); }
  check "keep=$keep the run after the kills" "$keep" final
done

echo "$((2 * kills)) kills over a run of ${span} ms on $threads thread(s); temporaries seen after kills: $total_temps"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "crash test passed"
