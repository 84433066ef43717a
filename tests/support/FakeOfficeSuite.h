// A stand-in for the office suite's headless converter, for the tests of the program's own office
// converter: a script that converts by copying its input, and, as FAKE_SUITE_MODE asks, fails
// ("fail"), checks that no other conversion uses its profile meanwhile ("profile"), hangs with a
// child ("hang") or leaves a child running ("child"), writing the process ids it started into
// FAKE_SUITE_DIR (suite.pid, child.pid), tells the profile folder it was given ("where":
// FAKE_SUITE_DIR/profile.txt), or waits for FAKE_SUITE_DIR/go to be made and then converts by
// dropping the input's first four bytes (an office package's mark) ("wait": its id in suite.pid).
#pragma once

namespace fake_office_suite {

// Its arguments are those the plug-in gives the suite:
// <profile> --headless ... --convert-to <format[:filter]> --outdir <dir> <source>.
inline const char* const Script = R"(#!/bin/bash
for a in "$@"; do
  case "$prev" in
    --convert-to) format=${a%%:*} ;;
    --outdir) outdir=$a ;;
  esac
  case "$a" in -env:UserInstallation=file://*) profile=${a#-env:UserInstallation=file://} ;; esac
  prev=$a
  source=$a
done
base=$(basename "$source"); base=${base%.*}
case "$FAKE_SUITE_MODE" in
  fail) exit 1 ;;
  hang) echo $$ > "$FAKE_SUITE_DIR/suite.pid"; sleep 300 & echo $! > "$FAKE_SUITE_DIR/child.pid"; wait; exit 0 ;;
  child) sleep 300 & echo $! > "$FAKE_SUITE_DIR/child.pid" ;;
  where) echo "$profile" > "$FAKE_SUITE_DIR/profile.txt" ;;
  wait)
    echo $$ > "$FAKE_SUITE_DIR/suite.pid"
    while [ ! -e "$FAKE_SUITE_DIR/go" ]; do sleep 0.05; done
    tail -c +5 "$source" > "$outdir/$base.$format"
    exit 0 ;;
  profile)
    mkdir -p "$profile"
    if ! mkdir "$profile/busy" 2>/dev/null; then exit 3; fi
    sleep 0.4
    rmdir "$profile/busy" ;;
esac
cp "$source" "$outdir/$base.$format"
)";

}  // namespace fake_office_suite
