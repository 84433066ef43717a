#!/usr/bin/env bash
# A unique_ptr's release() whose result goes nowhere either hands the object on out of sight or
# leaks it: hand-overs go through HandOver or OwnedAs (platform/base/Ownership.h), or use the
# pointer release() returns. Fails on any statement that is a bare release.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
hits=$(grep -rnE '^[[:space:]]*[A-Za-z_][A-Za-z0-9_.>()-]*\.release\(\);' "$src/src" "$src/tests" "$src/bench" "$src/fuzz" \
         --include='*.cpp' --include='*.h' || true)
if [ -n "$hits" ]; then
  echo "bare release() calls (use HandOver/OwnedAs or the returned pointer):"
  echo "$hits"
  exit 1
fi
echo "no bare release() calls"
