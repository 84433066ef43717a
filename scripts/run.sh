#!/usr/bin/env bash
# Builds the program (Release, in build/release) and starts it with the FILEs, each opened in a
# tab of its own (by what the file holds: native, RTF, office documents through the office suite
# when it is installed, text). When the program already runs, the files go to its window. Each
# FILE is taken relative to the folder the script was started in.
#   scripts/run.sh [FILE...]
set -euo pipefail
start=$PWD
files=()
for f in "$@"; do
  if [ -n "$f" ] && [ "${f#/}" = "$f" ]; then
    files+=("$start/$f")
  else
    files+=("$f")
  fi
done
set -- ${files[@]+"${files[@]}"}
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=${RELEASE_DIR:-build/release}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRELO_BENCH=OFF -DTAVRELO_STRUCTURE_CHECKS=OFF > /dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target tavrelopad tavrelopad_office_converter
exec "$dir/tavrelopad" "$@"
