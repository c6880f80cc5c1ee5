#!/bin/sh
# Writes the first day of every lunar month 1900..2049 as the lunar program (Debian package lunar) has
# it, one "@ year month [-l]" query line followed by the program's answer. Run once per build folder so
# the calendar test does not start thousands of processes on every run.
set -eu
out="$1"
lunar=$(command -v lunar || true)
if [ -z "$lunar" ]; then
  echo "lunar program missing" >&2
  : > "$out"
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
seq 1900 2049 | xargs -P "$(nproc)" -I{} sh -c '
  y=$1; lunar=$2; dir=$3
  for m in $(seq 1 12); do for l in "" -l; do
    echo "@ $y $m $l"; "$lunar" -i $l "$y" "$m" 1 2>/dev/null || true
  done; done > "$dir/$y"' sh {} "$lunar" "$tmp"
for y in $(seq 1900 2049); do cat "$tmp/$y"; done > "$out.part"
mv "$out.part" "$out"
