#!/usr/bin/env bash
# Writes IN (a document the office suite reads: RTF, DOCX, ODT) as RTF the way the office suite
# writes it, to OUT: the input the benchmarks open as "a document written by another program".
#
#   scripts/suite-rtf.sh IN OUT
#
# Needs the office suite's headless converter (soffice; scripts/setup.sh installs it). Uses a
# profile folder of its own, so that it neither needs nor changes the user's.
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 IN OUT" >&2
  exit 2
fi
in=$(realpath "$1")
out=$2
command -v soffice >/dev/null || { echo "$0: soffice is not installed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrelo-suite-rtf-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out"
# The converter names its output after its input; an RTF input needs another folder for it.
name=$(basename "$in")
cp "$in" "$work/in/$name"
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to rtf --outdir "$work/out" \
  "$work/in/$name" >/dev/null 2>&1
result="$work/out/${name%.*}.rtf"
[[ -s $result ]] || { echo "$0: the converter wrote nothing for $1" >&2; exit 1; }
mv "$result" "$out"
