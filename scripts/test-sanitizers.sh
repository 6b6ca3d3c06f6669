#!/usr/bin/env bash
# Builds the tests of the movie writer, the recorder, the capture engine and the
# video library with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs them. Any report fails the run.
# -O1 with line tables only (-g1): reports name the lines, and the build stays
# quick on a two-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(media_tests recording_tests camera_engine_tests photos_tests)

# Also for the build: it runs the tests once to list them.
export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPELLO_BUILD_TESTS=ON \
  -DTEMPELLO_SANITIZE=address,undefined \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build build-sanitize --target "${targets[@]}"

# Only these targets are built here, so only their tests run.
pattern="^($(IFS='|'; echo "${targets[*]}"))\."
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" --timeout 600 -R "$pattern"
