#!/usr/bin/env bash
# Kills a headless full-resolution capture (SIGKILL) the moment it shows a
# frame count, many times, and checks after each kill that the next start
# stores at least the frames shown. Prints one line per kill and a summary;
# exits 1 when any kill lost a frame that was shown.
# Usage: bench/recording/kill_at_shown.sh [path/to/tempello] [kills]   (BUSY=0|1|2, default 2)
set -euo pipefail
bin=$(realpath "${1:-build/bin/tempello}")
kills=${2:-20}
busy=${BUSY:-2}
busyPids=()
home=''
cleanup() {
  for p in "${busyPids[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ -n "$home" ]; then rm -rf "$home"; fi
}
trap cleanup EXIT
for _ in $(seq 1 "$busy"); do
  sh -c 'while :; do :; done' &
  busyPids+=($!)
done

lost=0
for run in $(seq 1 "$kills"); do
  home=$(mktemp -d)
  target=$((2 + RANDOM % 12))  # the count at which to kill
  shown=0
  coproc CAPTURE { TEMPELLO_HOME="$home" exec "$bin" capture --frames 600 --interval 0.5s 2>&1 >/dev/null; }
  pid=$CAPTURE_PID
  while IFS= read -r line <&"${CAPTURE[0]}"; do
    if [[ "$line" =~ \ ([0-9]+)/600\ frames ]]; then
      shown=${BASH_REMATCH[1]}
      if [ "$shown" -ge "$target" ]; then kill -KILL "$pid"; break; fi
    fi
  done
  wait "$pid" 2>/dev/null || true
  TEMPELLO_HOME="$home" "$bin" library list >/dev/null 2>&1 || true
  movie=$(find "$home/Videos/Tempello" -name '*.MOV' 2>/dev/null | head -n1)
  stored=0
  [ -n "$movie" ] && stored=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$movie")
  verdict=ok
  if [ "$stored" -lt "$shown" ]; then verdict=LOST; lost=$((lost + 1)); fi
  echo "kill $run: shown $shown, stored $stored  $verdict"
  rm -rf "$home"; home=''
done
echo "$kills kills at a shown count with $busy busy processes: $lost lost a shown frame"
[ "$lost" -eq 0 ]
