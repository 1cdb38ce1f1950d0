#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cold start of the window program to its first painted frame under Xvfb, and the resident
# memory of the idle window, over several runs. Usage: bench/startup.sh [build] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
# The first run creates the library and settings; the measured ones open an existing library.
xvfb-run -a "$build/bin/lumora_startup_bench" >/dev/null 2>&1 || true
paints=(); rss=(); cpu=()
for i in $(seq "$runs"); do
  line=$(xvfb-run -a "$build/bin/lumora_startup_bench" 2>/dev/null | tail -n 1)
  paints+=("$(echo "$line" | awk '{print $2}')"); rss+=("$(echo "$line" | awk '{print $4}')")
  cpu+=("$(echo "$line" | awk '{print $6}')")
  echo "run $i: $line"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
spread() { printf '%s\n' "$@" | sort -n | awk 'NR==1 {low=$1} {high=$1} END {print low "–" high}'; }
echo "median: first paint $(median "${paints[@]}") ms (spread $(spread "${paints[@]}"); target < 150 ms)," \
  "idle resident memory $(median "${rss[@]}") MB (spread $(spread "${rss[@]}"); target < 50 MB)"
# Wall time grows with other work on the machine; the processor time up to the frame does not.
echo "processor time up to the first paint: median $(median "${cpu[@]}") ms (spread $(spread "${cpu[@]}")); load $(cut -d' ' -f1-3 /proc/loadavg)"
