#!/usr/bin/env bash
# The short check beside the test command: builds the test programs of a chosen few CTest entries
# (labelled "quick": from the platform's base to the commands) in the Release tree the test command
# uses, and runs them headless, about a minute of tests; scripts/test.sh stays the full proof
# that CI runs. JOBS (default: the number of cores) bounds the
# build and the test runs, RELEASE_DIR moves the tree; further arguments go to CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS=${JOBS:-$(nproc)}
dir=${RELEASE_DIR:-build/release}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRELO_BENCH=OFF -DTAVRELO_STRUCTURE_CHECKS=ON \
      -DTAVRELO_FUZZ_REPLAY=OFF > /dev/null
cmake --build "$dir" -j "$JOBS" --target quick_tests
# The environment the test command gives its tests: headless, the desktop's plain language.
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 GTEST_BRIEF=${GTEST_BRIEF:-1}
unset LANGUAGE LC_ALL LC_MESSAGES
ctest --test-dir "$dir" -L '^quick$' --output-on-failure -j "$JOBS" --timeout 1200 "$@"
