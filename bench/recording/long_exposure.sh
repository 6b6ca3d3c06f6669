#!/usr/bin/env bash
# A whole headless capture of 2-second motion-blur long exposures at both
# formats: the camera frames due and delivered (the camera runs at 30 fps for
# long exposures), the frames stacked in each long exposure (60 when every
# frame of a 2 s window is stacked), movie frames dropped, and the CPU time the
# run used per second of capture.
# Usage: bench/recording/long_exposure.sh [path/to/tempello] [frames]
#   BUSY=1 keeps one core busy with another process during the runs.
set -euo pipefail
bin=$(realpath "${1:-build/bin/tempello}")
frames=${2:-8}
export TEMPELLO_HOME=$(mktemp -d)
spinner=''
cleanup() {
  [ -n "$spinner" ] && kill "$spinner" 2>/dev/null
  rm -rf "$TEMPELLO_HOME"
}
trap cleanup EXIT
"$bin" permissions grant >/dev/null
if [ "${BUSY:-0}" = 1 ]; then
  sh -c 'while :; do :; done' &
  spinner=$!
fi

printf '%-8s %-24s %-26s %-8s %-9s %s\n' format "camera frames delivered" "stacked per exposure" dropped "CPU s/s" "wall s"
for format in cine4k fullRes; do
  log=$(mktemp)
  /usr/bin/time -f 'cpu %U %S wall %e' "$bin" capture --frames "$frames" --exposure 2s --effect motionBlur \
    --speed unlimited --format "$format" >/dev/null 2>"$log" || { cat "$log" >&2; exit 1; }
  camera=$(sed -n 's/^Camera: \([0-9]*\) of \([0-9]*\) frames delivered.*/\1 of \2/p' "$log")
  [ -n "$camera" ] || camera="all"  # the camera says nothing when it skipped none
  stacked=$(sed -n 's/^Long exposures: \([0-9]* to [0-9]*\|[0-9]*\) camera frames.*/\1/p' "$log")
  average=$(sed -n 's/^Long exposures: .*(\(.*\) on average)/\1/p' "$log")
  dropped=$(grep -c 'dropped: the encoder fell behind' "$log" || true)
  read -r user system wall < <(awk '/^cpu/ {print $2, $3, $5}' "$log")
  cpu=$(awk -v u="$user" -v s="$system" -v w="$wall" 'BEGIN { printf "%.2f", (u + s) / w }')
  printf '%-8s %-24s %-26s %-8s %-9s %s\n' "$format" "$camera" "$stacked${average:+ (mean $average)}" "$dropped" "$cpu" "$wall"
  rm -f "$log"
done
