#!/usr/bin/env bash
# A camera frame's conversion to BGRA beside ffmpeg's, in one run: 1920x1080
# YUYV (a webcam's raw format) and MJPEG, to full-size BGRA, one thread each.
# usage: bench/capture/v4l2_convert_peers.sh [build folder]
set -euo pipefail
build=${1:-build}
frames=120
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30" -frames:v $frames -pix_fmt yuyv422 -f rawvideo "$work/frames.yuyv"
ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30" -frames:v $frames -pix_fmt yuvj422p -q:v 4 -f mjpeg "$work/frames.mjpg"

# ffmpeg's processor time per frame (user + system over the frames, reading
# the file included), one thread.
peer() {
  local line
  line=$(ffmpeg -nostats -benchmark -threads 1 -filter_threads 1 "$@" -pix_fmt bgra -f null - 2>&1 |
    grep -o 'utime=[0-9.]*s stime=[0-9.]*s')
  awk -v l="$line" -v n=$frames 'BEGIN { split(l, p, /[= s]+/); printf "%.2f ms a frame\n", (p[2] + p[4]) * 1000 / n }'
}
echo "ffmpeg YUYV -> BGRA:  $(peer -f rawvideo -pix_fmt yuyv422 -s 1920x1080 -i "$work/frames.yuyv")"
echo "ffmpeg MJPEG -> BGRA: $(peer -f mjpeg -i "$work/frames.mjpg")"
"$build/bin/v4l2_convert_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_filter='(YUYV|MJPG)/w:1920/h:1080/to_w:0/to_h:0/turns:0'
