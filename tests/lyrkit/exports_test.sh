#!/usr/bin/env bash
# Fails when liblyrkit.so exports a symbol beyond its seven functions.
set -euo pipefail
lib="$1"
allowed=" DoesStrMatchMask LoadIni UpdateIni InitTabButton CheckTabButton GetDirName DlgGDNProc "
bad=0
while read -r sym; do
  case "$sym" in _init|_fini|"") continue ;; esac
  if [[ "$allowed" != *" $sym "* ]]; then echo "unexpected export: $sym"; bad=1; fi
done < <(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}')
nm -D --defined-only "$lib" | grep -q ' T DoesStrMatchMask$' || { echo "DoesStrMatchMask missing"; bad=1; }
exit $bad
