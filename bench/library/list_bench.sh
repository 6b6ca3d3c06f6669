#!/usr/bin/env bash
# Times `tempello library list` over a library of COUNT videos (default 10000
# and 20000): the first run, which indexes every movie found in the folder, and
# then RUNS listings of the indexed library, as text and as JSON.
# Usage: bash bench/library/list_bench.sh [TEMPELLO] [RUNS] [COUNT...]
set -euo pipefail

tempello=${1:-build/bin/tempello}
runs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
counts=("$@")
[[ ${#counts[@]} -eq 0 ]] && counts=(10000 20000)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -hide_banner -loglevel error -f lavfi -i color=c=blue:s=32x32:r=30 -frames:v 3 -c:v libx265 \
  -preset ultrafast -x265-params log-level=none -pix_fmt yuv420p -tag:v hvc1 "$work/movie.MOV"

seconds() {  # the wall time of the command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

for count in "${counts[@]}"; do
  home="$work/home-$count"
  mkdir -p "$home/Videos/Tempello"
  for ((i = 0; i < count; i++)); do
    # Distinct files (a second link of one movie would be taken for a store cut short).
    cp "$work/movie.MOV" "$home/Videos/Tempello/$(printf 'HV_01_02_2024_%02d_%02d_%02d' $((i / 3600 % 24)) $((i / 60 % 60)) $((i % 60)))-$i.MOV"
  done
  echo "$count videos: first list (indexes the folder): $(TEMPELLO_HOME=$home seconds "$tempello" library list) s"
  for ((r = 1; r <= runs; r++)); do
    echo "$count videos: list $(TEMPELLO_HOME=$home seconds "$tempello" library list) s, list --json $(TEMPELLO_HOME=$home seconds "$tempello" library list --json) s"
  done
  rows=$(TEMPELLO_HOME=$home "$tempello" library list 2>/dev/null | wc -l)
  echo "$count videos: $rows rows listed"
done
