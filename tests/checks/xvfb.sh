#!/usr/bin/env bash
# Runs a command under a virtual X server of its own: the server picks a free display itself
# and tells its number (-displayfd), so test programs started at the same moment by a parallel
# test run never reach for the same display (choosing a number from the lock files first and
# starting the server after raced exactly there on a loaded machine).
#   [XVFB_SCREEN=WxHxDEPTH, default 1024x768x24] tests/checks/xvfb.sh COMMAND [ARGS...]
set -euo pipefail
tmp=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3> "$tmp/display" 2> "$tmp/server.log" &
server=$!
# The server writes the number once it accepts clients; a loaded machine may take a while.
for _ in $(seq 600); do
  [ -s "$tmp/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "the virtual X server did not start:" >&2
    cat "$tmp/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$tmp/display" ] || { echo "the virtual X server gave no display within a minute" >&2; exit 1; }
DISPLAY=:$(tr -dc 0-9 < "$tmp/display") "$@"
