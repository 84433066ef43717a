#!/usr/bin/env bash
# Every translation file of the message catalogue passes the gettext tools' own check.
# Usage: check_po.sh <po folder>
set -euo pipefail
dir=${1:?usage: check_po.sh <po folder>}
if ! command -v msgfmt >/dev/null; then
  echo "msgfmt not found: scripts/setup.sh installs the gettext tools" >&2
  exit 1
fi
status=0
count=0
for f in "$dir"/*.po; do
  count=$((count + 1))
  if ! msgfmt --check --output-file=/dev/null "$f"; then
    echo "FAIL: $f" >&2
    status=1
  fi
done
if [ "$count" -eq 0 ]; then
  echo "no PO files in $dir" >&2
  exit 1
fi
echo "$count PO files checked"
exit $status
