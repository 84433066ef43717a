#!/usr/bin/env bash
# The live-spelling tests under ThreadSanitizer: a build tree of its own (the sanitizer excludes
# the address sanitizer of the usual test build) with only the live-spelling tests and the
# libraries under them. CTest runs it in the configuration that runs the structure checks; the test
# command builds that tree beforehand (--build-only), so the test itself only runs the program and
# no build has to fit in a test's time limit on a slow machine.
#   tests/checks/tsan_live_spell.sh [build dir, default build/tsan] [jobs, default 2] [--build-only]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$src/build/tsan}
jobs=${2:-2}
cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRELO_SANITIZE_THREAD=ON \
      -DTAVRELO_STRUCTURE_CHECKS=OFF -DTAVRELO_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$jobs" --target test_live_spelling test_live_spelling_component
[ "${3:-}" = "--build-only" ] && exit 0
# Any race report makes the run fail (exit code 66).
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="second_deadlock_stack=1 exitcode=66 ${TSAN_OPTIONS:-}" \
  "$dir/test_live_spelling" --gtest_repeat="${REPEAT:-5}"
# The spelling component's dictionary loaded by the worker at the first word of its alphabet,
# while keys are typed (once: each run loads the dictionaries of the fixture).
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="second_deadlock_stack=1 exitcode=66 ${TSAN_OPTIONS:-}" \
  "$dir/test_live_spelling_component" --gtest_filter='*LoadsItsDictionary*'

