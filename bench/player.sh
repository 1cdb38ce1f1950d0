#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The players in the window under Xvfb, beside Debian's mpv in the same display.
# Usage: bench/player.sh [build]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$HOME"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$build/bin/lumora_player_bench" "$work" 2> "$work/log" \
  || { tail -n 20 "$work/log" >&2; exit 1; }
