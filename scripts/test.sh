#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every test headless twice:
# with AddressSanitizer and UndefinedBehaviorSanitizer (build/ci), and in the configuration the
# program ships in, Release at -O2 (build/release). Exits non-zero on any failure.
# JOBS (default: the number of cores) bounds the build and the test runs; BUILD_DIR and
# RELEASE_DIR move the build trees; LINT=0 skips the lint of a branch's changes; PRUNE=1 (the
# default under CI=true) deletes each tree but its test logs once its tests have run.
set -euo pipefail
cd "$(dirname "$0")/.."
# The wall and CPU time of each step, printed at the end with the machine's cores, so that the log
# of a run on another machine tells where its time went.
timings=$(mktemp)
step_started() {  # the step's start: wall clock and the CPU of the finished child processes so far
  step_wall=$SECONDS
  times > "$timings.now"
  step_cpu=$(children_cpu)
}
step_ended() {  # step_ended <name>
  times > "$timings.now"
  printf '  %-44s %6d s %8d CPU-s\n' "$1" $((SECONDS - step_wall)) $(($(children_cpu) - step_cpu)) >> "$timings"
}
children_cpu() {  # the second line of `times`: the children's user and system time, as "XmY.YYYs"
  awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); s += p[1] * 60 + p[2] } printf "%d", s }' \
    "$timings.now"
}
step_started
bash scripts/setup.sh
step_ended "packages installed (scripts/setup.sh)"
JOBS=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
# The program starts in the desktop's language: the tests see the language a plain session gives
# (none of the 32, so the catalogue's default), whatever the machine's own locale is; a test that
# wants another language sets it itself.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
# The leak checker keeps no record of the thread-local blocks that libraries loaded at run time
# (the toolkit's plugins) allocate: with this C library it read a stale record of one at
# exit and crashed now and then after every test had passed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# A failing program prints only its failures and its summary, so a long one does not bury them.
export GTEST_BRIEF=${GTEST_BRIEF:-1}
status=0
# What failed, gathered from every configuration and printed again at the very end, where a
# reader of a long log looks first.
failures=$(mktemp)
# A version manager's launcher ahead on the path (a shim script named python3) spends seconds
# choosing the interpreter at every start, and the tests start python3 often (the archive and
# document checks of the DOCX tests several times a test): the interpreter it chooses is looked up
# once and started directly, the same one with the same modules.
interpreter=$(mktemp -d)
trap 'rm -rf "$failures" "$interpreter" "$timings" "$timings.now"' EXIT
if py=$(command -v python3) && [ "$(head -c 2 "$py")" = '#!' ] && command -v pyenv > /dev/null &&
   chosen=$(pyenv which python3 2> /dev/null) && [ -x "$chosen" ]; then
  ln -s "$chosen" "$interpreter/python3"
  export PATH="$interpreter:$PATH"
fi
# The lint of what this checkout changes against main (scripts/lint.sh: the touched lines' format
# and the static checks of the touched files), where whoever runs the tests sees it. A checkout of
# main itself changes nothing and skips it; LINT=0 skips it on a branch.
if [ "${LINT:-1}" != 0 ]; then
  if git rev-parse -q --verify origin/main > /dev/null; then lint_base=origin/main; else lint_base=main; fi
  if git rev-parse -q --verify "$lint_base" > /dev/null &&
     { git diff --name-only "$(git merge-base "$lint_base" HEAD)" --; git ls-files --others --exclude-standard; } |
       grep -qE '^(src|tests|bench|fuzz)/.*\.(cpp|h)$'; then
    echo "== lint of the changes against $lint_base"
    step_started
    bash scripts/lint.sh "$lint_base" || status=1
    step_ended "lint of the changes"
  fi
fi
run() {  # run <build dir> <cmake options...>
  local dir=$1
  shift
  echo "== $dir: $*"
  step_started
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$JOBS"
  step_ended "$dir built"
  # The live-spelling tests' build under the thread sanitizer (a tree of its own, run by CTest
  # in the configuration that runs the structure checks) is made here, not inside a test.
  if [ -f "$dir/CTestTestfile.cmake" ] && grep -q live_spelling_under_thread_sanitizer "$dir/CTestTestfile.cmake"; then
    step_started
    bash tests/checks/tsan_live_spell.sh "$dir/tsan" "$JOBS" --build-only
    step_ended "$dir/tsan built"
  fi
  step_started
  local tested=0
  # A test that hangs (a modal loop nobody answers, say) fails by name after 20 minutes instead of
  # holding the whole run until CI's own limit ends it without a word on which one it was.
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 1200 || tested=$?
  step_ended "$dir tested"
  if [ "$tested" != 0 ]; then
    status=1
    {
      echo "== $dir: failed"
      sed 's/^/  /' "$dir/Testing/Temporary/LastTestsFailed.log" 2> /dev/null || true
      # Each failed check with the lines that explain it, and every sanitizer report's head.
      grep -E -A8 ': Failure$|^\[  FAILED  \]|ERROR: [A-Za-z]+Sanitizer|runtime error:|^WARNING: ThreadSanitizer' \
        "$dir/Testing/Temporary/LastTest.log" 2> /dev/null | head -n 300 || true
    } >> "$failures"
  fi
}
# A CI machine's disk is shared and may be nearly full: there the sanitizer tree (the larger, about
# 5 GB) keeps only its test logs once its tests have run, so that the Release tree does not come on
# top of it, and the Release tree keeps its logs alone at the end. PRUNE=1 does the same anywhere,
# PRUNE=0 keeps both trees; outside CI they are kept for the next incremental build.
if [ -n "${PRUNE:-}" ]; then prune=$PRUNE; elif [ "${CI:-}" = true ]; then prune=1; else prune=0; fi
prune() {  # prune <build dir>: everything but the test logs
  if [ "$prune" = 1 ] && [ -d "$1" ]; then
    echo "== $1: pruned to its test logs ($(du -sh "$1" | cut -f1) before)"
    find "$1" -mindepth 1 -maxdepth 1 ! -name Testing -exec rm -rf {} +
  fi
}
# A tree that is pruned after its tests also deletes each precompiled header once its target is
# built (about 1.5 GB of the sanitizer tree at the end of its build, when the tree is largest).
if [ "$prune" = 1 ]; then drop_pch=ON; else drop_pch=OFF; fi
# The structure checks run in the second configuration.
sanitizer_dir=${BUILD_DIR:-build/ci}
run "$sanitizer_dir" -DCMAKE_BUILD_TYPE=Debug -DTAVRELO_SANITIZE=ON -DTAVRELO_STRUCTURE_CHECKS=OFF \
    -DTAVRELO_DROP_PCH=$drop_pch
prune "$sanitizer_dir"
# The benchmarks are not tests (scripts/bench.sh builds and runs them), and the replay of the fuzz
# corpus (whose faults the sanitizers find) has run in the first configuration already. This tree
# compiles its libraries in units like the first; the proof that every source compiles on its own
# is the header check's syntax pass of each source through the second compiler's front end, which
# costs less than half of compiling the source alone at -O2 (docs/PERFORMANCE.md).
run "${RELEASE_DIR:-build/release}" -DCMAKE_BUILD_TYPE=Release -DTAVRELO_BENCH=OFF -DTAVRELO_STRUCTURE_CHECKS=ON \
    -DTAVRELO_FUZZ_REPLAY=OFF
prune "${RELEASE_DIR:-build/release}"
echo "== time of each step: $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)), JOBS=$JOBS"
cat "$timings"
printf '  %-44s %6d s\n' "the whole command" "$SECONDS"
if [ -s "$failures" ]; then
  echo "== what failed"
  cat "$failures"
fi
exit "$status"
