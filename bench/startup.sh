#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cold start of the window program to its first painted frame under Xvfb, and the resident
# memory of the idle window, over several runs.
# Usage: bench/startup.sh [--records N] [build] [runs]
#   --records N: also a library seeded with N records, its runs alternating with the empty
#   library's; prints how much later its first paint comes (target: within 50 ms).
set -euo pipefail
records=0
if [[ ${1:-} == --records ]]; then
  records=$2
  shift 2
fi
build=${1:-build}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the program once with the user's folders in $1 and prints its line.
start_in() {
  HOME="$1" XDG_DATA_HOME="$1/share" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" \
    xvfb-run -a "$build/bin/lumora_startup_bench" 2>/dev/null | tail -n 1
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
spread() { printf '%s\n' "$@" | sort -n | awk 'NR==1 {lo=$1} {hi=$1} END {print lo "–" hi}'; }

homes=("$work/empty")
mkdir -p "$work/empty"
if ((records > 0)); then
  homes+=("$work/seeded")
  mkdir -p "$work/seeded"
  HOME="$work/seeded" XDG_DATA_HOME="$work/seeded/share" XDG_CONFIG_HOME="$work/seeded/config" \
    "$build/bin/lumora_seed_library" "$records" >/dev/null 2>"$work/seed.log" || { cat "$work/seed.log" >&2; exit 1; }
fi
# The first run creates the library and settings; the measured ones open an existing library.
for home in "${homes[@]}"; do start_in "$home" >/dev/null || true; done

paints=(); rss=(); cpu=(); seededPaints=(); seededRss=()
for i in $(seq "$runs"); do
  line=$(start_in "$work/empty")
  paints+=("$(echo "$line" | awk '{print $2}')"); rss+=("$(echo "$line" | awk '{print $4}')")
  cpu+=("$(echo "$line" | awk '{print $6}')")
  echo "run $i, empty library: $line"
  if ((records > 0)); then
    line=$(start_in "$work/seeded")
    seededPaints+=("$(echo "$line" | awk '{print $2}')"); seededRss+=("$(echo "$line" | awk '{print $4}')")
    echo "run $i, $records records: $line"
  fi
done
echo "median: first paint $(median "${paints[@]}") ms (spread $(spread "${paints[@]}"); target < 150 ms)," \
  "idle resident memory $(median "${rss[@]}") MB (spread $(spread "${rss[@]}"); target < 50 MB)"
# Wall time grows with other work on the machine; the processor time up to the frame does not.
echo "processor time up to the first paint: median $(median "${cpu[@]}") ms (spread $(spread "${cpu[@]}")); load $(cut -d' ' -f1-3 /proc/loadavg)"
if ((records > 0)); then
  seeded=$(median "${seededPaints[@]}")
  echo "median with $records records: first paint $seeded ms ($(spread "${seededPaints[@]}")), idle resident memory $(median "${seededRss[@]}") MB"
  echo "first paint with $records records: $(awk -v a="$seeded" -v b="$(median "${paints[@]}")" 'BEGIN {printf "%+.0f", a - b}') ms against the empty library's (target: within 50 ms)"
fi
