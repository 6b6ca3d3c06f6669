#!/usr/bin/env bash
# Installs the peers the benchmarks compare against, beside what scripts/setup.sh
# installs. Only bench/ uses them; the build and the tests never need them.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail

packages=(
  # cv::calcHist beside the histogram in bench/analysis
  libopencv-imgproc-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
