#!/usr/bin/env bash
# Stacking side by side, in one run: compute_bench's stacking steps against
# ffmpeg's tmix filter (each output the mean of a window of FRAMES frames) and
# ImageMagick's -evaluate-sequence mean / max over FRAMES frames of the same
# clip. ffmpeg runs over four windows' worth of frames so that its start-up
# counts little. Prints milliseconds per frame and how many times slower each
# peer is than our step.
#
#   [SIZES="1920x1080 ..."] bench/compute/peers.sh BUILD_DIR [FRAMES]
set -euo pipefail

build=${1:?usage: peers.sh BUILD_DIR [FRAMES]}
frames=${2:-8}
bench="$build/bin/compute_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TIMEFORMAT=%R
# The ImageMagick binary itself, not a wrapper that may stand before it on PATH.
magick=$(command -v convert-im6.q16 || command -v convert)

# Wall seconds of a command; its own messages are shown only if it fails.
seconds() {
  { time "$@" >/dev/null 2>"$work/messages"; } 2>&1 || { cat "$work/messages" >&2; return 1; }
}
per_frame_ms() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.1f", 1000 * s / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

paths="mean32 weighted16 max32 mean32_onepass weighted16_onepass max8_onepass"
printf '%-10s %-18s %9s %12s %10s %10s %8s %8s\n' size path ours_ms tmix_mean_ms im_mean_ms im_max_ms x_tmix x_im
for size in ${SIZES:-1920x1080 3840x2160 4032x3024}; do
  w=${size%x*}
  h=${size#*x}
  ffmpeg -v error -f lavfi -i "testsrc2=size=$size:rate=30" -frames:v $((4 * frames)) -pix_fmt bgra -f rawvideo \
    "$work/frames.raw"
  split -b $((w * h * 4)) -d -a 3 "$work/frames.raw" "$work/single-"
  inputs=()
  for ((i = 0; i < frames; ++i)); do inputs+=("bgra:$work/single-$(printf %03d "$i")"); done

  tmix=$(seconds ffmpeg -v error -f rawvideo -pix_fmt bgra -s "$size" -i "$work/frames.raw" \
    -vf "tmix=frames=$frames" -f null -)
  im_mean=$(seconds "$magick" -size "$size" -depth 8 "${inputs[@]}" -evaluate-sequence mean -depth 8 "bgra:$work/mean.raw")
  im_max=$(seconds "$magick" -size "$size" -depth 8 "${inputs[@]}" -evaluate-sequence max -depth 8 "bgra:$work/max.raw")
  tmix_ms=$(per_frame_ms "$tmix" $((4 * frames)))
  mean_ms=$(per_frame_ms "$im_mean" "$frames")
  max_ms=$(per_frame_ms "$im_max" "$frames")

  # Our steps, best of three repetitions, in the same run: the two-pass paths
  # and the one-pass paths that replace them.
  "$bench" --benchmark_filter="stackingStep/(${paths// /|})/$w/$h/" --benchmark_repetitions=3 \
    --benchmark_format=csv 2>/dev/null >"$work/ours.csv"
  for path in $paths; do
    ours=$(awk -F, -v p="\"stackingStep/$path/$w/$h/real_time\"" \
      '$1 == p { if (best == "" || $3 < best) best = $3 } END { printf "%.2f", best }' "$work/ours.csv")
    case $path in max*) peer_im=$max_ms ;; *) peer_im=$mean_ms ;; esac
    printf '%-10s %-18s %9s %12s %10s %10s %8s %8s\n' "$size" "$path" "$ours" "$tmix_ms" "$mean_ms" "$max_ms" \
      "$(ratio "$tmix_ms" "$ours")" "$(ratio "$peer_im" "$ours")"
  done
  rm -f "$work"/single-* "$work"/*.raw
done
