#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/setup-test-servers.sh
bash scripts/build.sh -DTEMPELLO_BUILD_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
