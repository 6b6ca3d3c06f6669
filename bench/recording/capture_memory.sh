#!/usr/bin/env bash
# Resident memory of a whole headless capture (camera, recorder, movie writer)
# after 60 and after 600 frames at full resolution; the two must stay within 10 %.
# Usage: bench/recording/capture_memory.sh [path/to/tempello]   (takes about 5 minutes)
set -euo pipefail
bin=$(realpath "${1:-build/bin/tempello}")
export TEMPELLO_HOME=$(mktemp -d)
trap 'rm -rf "$TEMPELLO_HOME"' EXIT

rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

# Progress goes to standard error, one line per frame when it is not a terminal.
coproc CAPTURE { exec "$bin" capture --frames 600 --interval 0.5s 2>&1 >/dev/null; }
pid=$CAPTURE_PID
rss60='' rss600=''
while IFS= read -r line <&"${CAPTURE[0]}"; do
  case "$line" in
    *" 60/600 frames"*) rss60=$(rss "$pid") ;;
    *"600/600 frames"*) rss600=$(rss "$pid") ;;
  esac
done
wait "$pid" || true

[ -n "$rss60" ] && [ -n "$rss600" ] || { echo "the capture did not reach 600 frames" >&2; exit 1; }
change=$(awk -v a="$rss60" -v b="$rss600" 'BEGIN { printf "%+.1f", (b - a) * 100 / a }')
printf 'resident memory after  60 frames: %7d KiB\n' "$rss60"
printf 'resident memory after 600 frames: %7d KiB (%s %%, limit +-10 %%)\n' "$rss600" "$change"
awk -v c="$change" 'BEGIN { exit (c > 10 || c < -10) }'
