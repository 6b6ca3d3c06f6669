#!/usr/bin/env bash
# Installs the peers the benchmarks compare against, beside what scripts/setup.sh
# installs. Only bench/ uses them; the build and the tests never need them.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail

packages=(
  # cv::calcHist beside the histogram in bench/analysis
  libopencv-imgproc-dev
)

source "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh"
install_packages "${packages[@]}"
