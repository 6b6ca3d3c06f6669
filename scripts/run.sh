#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tempello and runs the main job: a
# headless 30-frame time-lapse of the simulated scene, stored in the video library.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The program only: the tests are the other command's.
bash scripts/build.sh -DTEMPELLO_BUILD_TESTS=OFF
build/bin/tempello capture --frames 30 --interval 0.5s
build/bin/tempello library list
