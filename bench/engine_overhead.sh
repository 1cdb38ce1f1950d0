#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How much time and CPU the engine adds to the tools' own work.
#  1. One 50 MB clip served on 127.0.0.1: `lumora download` against the same three tool
#     commands run one after another from this script, alternated, several rounds.
#  2. Three downloads at once: the CPU time of the lumora process itself (not its children)
#     against the wall time.
# Usage: bench/engine_overhead.sh [path/to/lumora] [rounds]
set -euo pipefail
lumora=${1:-build/src/cli/lumora}
rounds=${2:-3}
lumora=$(readlink -f "$lumora")
work=$(mktemp -d)
trap 'kill ${server_pid:-0} 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/site" "$work/home"
echo "generating a 50 MB clip..."
ffmpeg -v error -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=40" -f lavfi -i "sine=duration=40" \
  -c:v libx264 -preset ultrafast -b:v 10M -maxrate 10M -bufsize 20M -g 30 -c:a aac -shortest \
  -movflags +faststart "$work/site/clip.mp4"
for n in 1 2 3; do ln -s clip.mp4 "$work/site/clip$n.mp4"; done
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
page() { # name media
  cat > "$work/site/$1.html" <<HTML
<html><head><title>$1</title><script type="application/ld+json">
{"@context": "https://schema.org", "@type": "VideoObject", "name": "Bench $1", "duration": "PT40S",
 "encodingFormat": "video/mp4", "contentUrl": "http://127.0.0.1:$port/$2"}
</script></head><body></body></html>
HTML
}
page video clip.mp4
for n in 1 2 3; do page "video$n" "clip$n.mp4"; done
(cd "$work/site" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/video.html" 2>/dev/null && break; python3 -c 'import time; time.sleep(0.1)'; done

export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config"
url="http://127.0.0.1:$port/video.html"
now() { date +%s.%N; }

run_lumora() {
  "$lumora" download "$url" --video mp4 --size 720 >/dev/null
  rm -f "$HOME/Documents/Lumora/"*
}
run_script() {
  local dir="$work/script" id=1
  mkdir -p "$dir/$id"
  (cd "$dir" && yt-dlp --skip-download --write-info-json "$url" -o "$id/meta.%(ext)s" --no-playlist >/dev/null)
  yt-dlp --load-info-json "$dir/$id/meta.info.json" -f "bv*[ext=mp4]+ba[ext=m4a]/b" -S "+res:720,ext,proto" \
    --recode-video "mp4" -o "$dir/$id/input.%(ext)s" --ffmpeg-location "$(command -v ffmpeg)" "$url" --no-playlist >/dev/null
  ffmpeg -v error -ss 00:00:00 -i "$dir/$id/input.mp4" -c copy "$dir/$id/output.mp4"
  mv "$dir/$id/output.mp4" "$dir/Bench video.mp4"
  rm -rf "$dir"
}

run_lumora # warm-up: caches, first library creation
lumora_times=(); script_times=()
for r in $(seq "$rounds"); do
  t0=$(now); run_script; t1=$(now); run_lumora; t2=$(now)
  script_times+=("$(echo "$t1 - $t0" | bc)"); lumora_times+=("$(echo "$t2 - $t1" | bc)")
  echo "round $r: tools by script ${script_times[-1]} s, lumora download ${lumora_times[-1]} s"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ms=$(median "${script_times[@]}"); ml=$(median "${lumora_times[@]}")
echo "median: script $ms s, lumora $ml s, ratio $(echo "scale=3; $ml / $ms" | bc)"

# Three at once: lumora's own CPU (utime + stime of the process, children excluded).
tick=$(getconf CLK_TCK)
t0=$(now)
"$lumora" download "http://127.0.0.1:$port/video1.html" "http://127.0.0.1:$port/video2.html" \
  "http://127.0.0.1:$port/video3.html" --video mp4 >/dev/null &
pid=$!
cpu=0
while kill -0 "$pid" 2>/dev/null; do
  if stat=$(cat "/proc/$pid/stat" 2>/dev/null); then
    cpu=$(echo "$stat" | sed 's/^.*) //' | awk '{print $12 + $13}')
  fi
  python3 -c 'import time; time.sleep(0.05)'
done
wait "$pid"
t1=$(now)
wall=$(echo "$t1 - $t0" | bc)
seconds=$(echo "scale=3; $cpu / $tick" | bc)
echo "three at once: wall $wall s, lumora's own CPU $seconds s = $(echo "scale=2; 100 * $seconds / $wall" | bc)% of one core"
