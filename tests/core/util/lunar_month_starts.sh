#!/bin/sh
# Writes the first day of every lunar month 1900..2049 as the lunar program (Debian package lunar,
# 2.2-9) has it, one "@ year month [-l]" query line followed by the "Solar : " line of the program's
# answer. Its answers never change, so they are kept in the tree beside the calendar test, which reads
# them; made again with
#   sh tests/core/util/lunar_month_starts.sh tests/core/util/lunar_month_starts.txt
# A year's twelve months are asked first; a leap month is asked for only after a month whose next
# month starts more than 30 days later (where one must lie between), or where that start is unknown:
# the same answers as asking for a leap month after every month, with half the runs of the program.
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
  for m in $(seq 1 12); do
    echo "@ $y $m "; "$lunar" -i "$y" "$m" 1 2>/dev/null || true
  done > "$dir/$y"
  next=$("$lunar" -i $((y + 1)) 1 1 2>/dev/null | grep "^Solar : " || true)
  # The months followed by a gap of more than 30 days (or an unknown start), by the day numbers of
  # their starts.
  leaps=$( { cat "$dir/$y"; [ -z "$next" ] || printf "@ next 13 \n%s\n" "$next"; } | awk "
    function day(y, m, d) { if (m <= 2) { y--; m += 12 } return 365*y + int(y/4) - int(y/100) + int(y/400) + int((153*(m-3)+2)/5) + d }
    /^@ / { m = \$3 }
    /^Solar : / { split(\$3, s, \".\"); start[m] = day(s[1], s[2], s[3]) }
    END { for (m = 1; m <= 12; m++) if (!(m in start) || !((m + 1) in start) || start[m + 1] - start[m] > 30) print m }")
  for m in $leaps; do
    echo "@ $y $m -l"; "$lunar" -i -l "$y" "$m" 1 2>/dev/null || true
  done >> "$dir/$y"' sh {} "$lunar" "$tmp"
for y in $(seq 1900 2049); do grep -E '^(@ |Solar : )' "$tmp/$y"; done > "$out.part"
mv "$out.part" "$out"
