#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need; with --fuzz also
# clang and its libFuzzer runtime, which scripts/fuzz.sh builds with; with --lint the formatter
# and the static checks that scripts/lint.sh runs; with --corpus the writers that
# tests/data/rtf/make_corpus.sh converts with; with --profile the profilers of the performance
# notes.
# Idempotent: packages already present are skipped; apt-get update runs at most once.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config
  # the linker the build uses (much faster than the default one on the large test programs)
  lld
  # libraries
  qt6-base-dev libicu-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev
  # the toolkit's internal headers: the clipboard's offered types as named, without the image
  # types whose listing loads every image-format plug-in
  qt6-base-private-dev
  zlib1g-dev libjpeg62-turbo-dev libpng-dev
  # picture decoders of the imaging-component class (TIFF and others)
  qt6-image-formats-plugins
  # the toolkit's own texts (file dialogs, standard buttons) in the interface's languages
  qt6-translations-l10n
  # the toolkit's SVG reader: the commands' own icons are SVG drawings
  libqt6svg6
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the XML library: the peer of the XML tree's benchmark
  libxml2-dev
  # fonts the tests measure with; the older Liberation package beside the newer, as desktops with
  # other office programs have them (two files of each family and style: printing must embed the
  # one the screen uses)
  fonts-liberation2 fonts-liberation fonts-dejavu-core fonts-dejavu-extra
  # Devanagari and CJK samples of the drawing tests
  fonts-lohit-deva fonts-wqy-microhei
  # the gettext tools: the message catalogue's translation files are checked with msgfmt
  gettext
  # peer tools the tests call
  libc-bin libxml2-utils python3 qpdf poppler-utils
  # the independent HTML parser the HTML writers' output is checked with
  python3-html5lib
  # reads our DOCX packages back in the package tests (style names, header text); unzip tests them
  python3-docx unzip
  # composes animated GIF frames for the animation tests to compare with
  imagemagick
  # locale sources: a test builds a locale of its own to show the locale changes no measure
  locales
  # readers of font subsets and bilevel image codes; the fax-coding peer of the benchmarks
  mupdf-tools jbig2dec python3-fonttools libtiff-tools libtiff-dev
  # digests, ciphers and keys of the PDF security tests
  openssl
  # the viewer's window test: a virtual X server and the window system's own input events
  xvfb xauth xdotool
  # the benchmark script's key to the screen: the X protocol's test and damage extensions
  python3-xlib
  # the window tests read the window manager's readiness and a window's map state
  x11-utils
  # a light window manager: the main window's test raises and activates the running window as a
  # desktop does
  openbox
  # setxkbmap: the keyboard test sets the virtual server's keypad to digits
  x11-xkb-utils
  # reads the clipboard as another program does, for the copy test under the virtual X server
  xclip
  # spelling: the library bound at run time, its dictionaries, and the command line tool whose
  # answers the spelling tests compare with
  libhunspell-dev hunspell hunspell-en-us hunspell-ru hunspell-de-de hunspell-fr
  # install mode's desktop integration: the desktop's validator, MIME and database tools whose
  # answers its tests check (the update check's test server is the openssl tool above)
  desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl
  # the header check's syntax passes of the library sources (the second compiler's front end, and
  # its library, which the check loads to parse in its own process)
  clang libclang1
  # the structure check that no two sources joined in a unity unit share a file-local name reads
  # the names with the tag generator
  universal-ctags
  # src/app/icons/render.sh: the program's icon drawn at the usual sizes from its scalable source
  librsvg2-bin
)

if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi
# tests/data/rtf/make_corpus.sh: the two independent writers whose RTF the reader's corpus holds;
# tests/docx_readers.sh reads our DOCX packages with them
if [ "${1:-}" = "--corpus" ]; then
  PACKAGES+=(libreoffice-writer-nogui pandoc)
  # tests/data/html/make_corpus.sh: the HTML parser whose reading the importer is compared with,
  # and the documentation packages whose pages it copies
  PACKAGES+=(python3-html5lib bc base-passwd fontconfig)
fi
# the profilers that the measurements of docs/PERFORMANCE.md are taken apart with: samples with
# their call stacks, and the heap's owners at its peak
if [ "${1:-}" = "--profile" ]; then
  PACKAGES+=(linux-perf heaptrack)
fi
# scripts/lint.sh: the formatter and the static checks, which compile with clang
if [ "${1:-}" = "--lint" ]; then
  PACKAGES+=(clang clang-format clang-tidy)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
