#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The players in the window under Xvfb, beside Debian's mpv in the same display; the first tap
# after the pointer came onto the row, and with nothing before it.
# Usage: bench/player.sh [build]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$HOME"
# Each run with a library of its own.
run() {
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$build/bin/lumora_player_bench" "$@" 2> "$work/log" \
    || { tail -n 20 "$work/log" >&2; exit 1; }
}
# The first tap as a person makes it (the pointer on the row first), then with nothing before it.
run "$work/approach" --after-approach
run "$work/full"
# Other work on the machine stretches the wall-clock figures, not the processor times.
echo "load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
