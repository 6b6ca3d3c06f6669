#!/usr/bin/env bash
# A headless capture under pressure: full resolution, one frame every 0.5 s,
# 150 frames by default, with BUSY other processes keeping the cores busy
# (default 2: both cores of a two-core machine). Prints the frames stored
# (ffprobe), what the capture said about late frames, how long finishing took
# after the last frame, the peak disk use of the documents folder (movie and
# frame journal), the peak resident memory, and the bytes the capture wrote
# per stored frame.
# Usage: bench/recording/pressure.sh [path/to/tempello] [frames]   (BUSY=0|1|2)
set -euo pipefail
bin=$(realpath "${1:-build/bin/tempello}")
frames=${2:-150}
busy=${BUSY:-2}
export TEMPELLO_HOME=$(mktemp -d)
log=$(mktemp)
busyPids=()
cleanup() {
  for p in "${busyPids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$TEMPELLO_HOME" "$log"
}
trap cleanup EXIT
for _ in $(seq 1 "$busy"); do
  sh -c 'while :; do :; done' &
  busyPids+=($!)
done

documents="$TEMPELLO_HOME/Documents"
start=$(date +%s.%N)
/usr/bin/time -f 'peak %M KiB' "$bin" capture --frames "$frames" --interval 0.5s --format fullRes \
  >"$log.out" 2>"$log" &
timePid=$!
sleep 0.2
pid=$(pgrep -P "$timePid" -x tempello || true)
peakDisk=0 written=0 finishingAt=''
while kill -0 "$timePid" 2>/dev/null; do
  if [ -z "$finishingAt" ] && grep -q "Finishing the movie\.\.\." "$log"; then finishingAt=$(date +%s.%N); fi
  used=$(du -sb "$documents" 2>/dev/null | cut -f1 || echo 0)
  [ "${used:-0}" -gt "$peakDisk" ] && peakDisk=$used
  if [ -n "$pid" ] && [ -r "/proc/$pid/io" ]; then
    written=$(awk '/^wchar/ {print $2}' "/proc/$pid/io" 2>/dev/null || echo "$written")
  fi
  sleep 0.2
done
wait "$timePid" || true
end=$(date +%s.%N)

movie=$(head -n1 "$log.out")
stored=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$movie" 2>/dev/null || echo 0)
echo "frames planned         $frames (full resolution, every 0.5 s, $busy busy processes)"
echo "frames stored          $stored (ffprobe of $(basename "$movie"))"
echo "the capture said       $(grep -E "^Stored|^Writing|frames were taken|frame was taken|^Exposure" "$log" | tr '\n' ' ')"
echo "run                    $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f s", b - a }') (the frames take $(awk -v f="$frames" 'BEGIN { printf "%.1f", (f - 1) * 0.5 }') s)"
echo "finishing              $(awk -v a="${finishingAt:-$end}" -v b="$end" 'BEGIN { printf "%.1f s", b - a }') after the last frame, $(grep -c "^Finishing the movie:" "$log" || true) progress lines"
echo "peak documents folder  $(awk -v b="$peakDisk" 'BEGIN { printf "%.0f MB", b / 1e6 }')"
echo "peak resident memory   $(grep -o 'peak [0-9]* KiB' "$log" | awk '{ printf "%.0f MB", $2 / 1024 }')"
echo "written by the capture $(awk -v b="$written" -v f="$stored" 'BEGIN { printf "%.0f MB, %.2f MB per stored frame", b / 1e6, (f > 0 ? b / 1e6 / f : 0) }')"
grep "^Frame journal" "$log" || true
rm -f "$log.out"
