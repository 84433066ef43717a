#!/usr/bin/env bash
# Gathers the HTML import corpus: pages of Debian's documentation packages (copied from
# /usr/share/doc), pages that LibreOffice writes (soffice --convert-to html) and pages that pandoc
# writes (pandoc -s -t html), from sources written here. Next to every page X.html it writes what
# an independent HTML parser (python3-html5lib) reads from it, which the corpus test compares the
# importer with:
#   X.txt    the page's text (scripts, styles and the title left out), white space collapsed;
#   X.grid   one line per table, in document order: rows and columns ("3x4");
#   X.lists  one line per list item that holds text of its own: its nesting depth (lists and
#            block quotes around it).
#
# Run on a development machine (scripts/setup.sh --corpus installs the writers and the parser);
# commit what it writes. CI only reads the files.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/tavrelo-htmlcorpus.XXXXXX)"
trap 'rm -rf "$work"' EXIT
profile="-env:UserInstallation=file://$work/profile"
py=/usr/bin/python3

for tool in soffice pandoc; do
  command -v "$tool" >/dev/null || { echo "make_corpus.sh: $tool is missing" >&2; exit 1; }
done
$py -c 'import html5lib' || { echo "make_corpus.sh: python3-html5lib is missing" >&2; exit 1; }

rm -f "$here"/*.html "$here"/*.txt "$here"/*.grid "$here"/*.lists

# --- Debian documentation -----------------------------------------------------------------------
cp /usr/share/doc/bc/bc.html "$here/debian_bc.html"
cp /usr/share/doc/base-passwd/users-and-groups.html "$here/debian_base_passwd.html"
cp /usr/share/doc/fontconfig/fontconfig-user.html "$here/debian_fontconfig.html"

# --- Sources for the two writers ----------------------------------------------------------------
cat > "$work/lists.md" <<'MD'
# Lists and quotes

Some *emphasis*, **strong text**, `code` and a [link](https://example.invalid/page).

- first item
- second item
    - nested item
    - another nested item
        1. numbered deep
        2. numbered deeper
- third item

1. one
2. two
3. three

> A quoted paragraph with *style*.
>
> A second quoted paragraph.

Français : déjà vu, naïve, cœur ; Deutsch: Größe, Straße. Съешь же ещё этих мягких булок.
MD

cat > "$work/tables.md" <<'MD'
# Tables

| Name | Size | Note |
|------|-----:|:----:|
| alpha | 1 | first |
| beta | 22 | second |
| gamma | 333 | third |

Text between the tables.

+--------+--------+
| Cell A | Cell B |
+--------+--------+
| - x    | text   |
| - y    |        |
+--------+--------+

```
preformatted  text
   keeps its spaces
```
MD

for name in lists tables; do
  pandoc -s -t html -o "$here/pandoc_$name.html" "$work/$name.md"
  pandoc -o "$work/$name.docx" "$work/$name.md"
  soffice $profile --headless --convert-to html --outdir "$work" "$work/$name.docx" >/dev/null 2>&1
  cp "$work/$name.html" "$here/libreoffice_$name.html"
done

# --- What html5lib reads ------------------------------------------------------------------------
for page in "$here"/*.html; do
  $py - "$page" <<'PY'
import re, sys
import html5lib

path = sys.argv[1]
with open(path, "rb") as f:
    doc = html5lib.parse(f.read(), namespaceHTMLElements=False)
skip = {"script", "style", "title", "noembed", "template"}
texts = []

def walk(e):
    if e.tag in skip:
        return
    if e.text:
        texts.append(e.text)
    for c in e:
        if isinstance(c.tag, str):
            walk(c)
        if c.tail:
            texts.append(c.tail)

walk(doc)
text = re.sub(r"\s+", " ", "".join(texts)).strip()

grids, lists = [], []

def table_grid(t):
    rows = []
    def rows_of(e):
        for c in e:
            if not isinstance(c.tag, str):
                continue
            if c.tag == "tr":
                rows.append(c)
            elif c.tag in ("thead", "tbody", "tfoot"):
                rows_of(c)
    rows_of(t)
    cols = 0
    for r in rows:
        n = sum(max(1, int(c.get("colspan", "1") or 1)) for c in r if isinstance(c.tag, str) and c.tag in ("td", "th"))
        cols = max(cols, n)
    return "%dx%d" % (len(rows), cols)

def own_text(li):
    s = li.text or ""
    for c in li:
        if isinstance(c.tag, str) and c.tag not in ("ul", "ol") and c.tag not in skip:
            s += "".join(c.itertext())
        if c.tail:
            s += c.tail
    return s.strip()

def walk2(e, depth):
    for c in e:
        if not isinstance(c.tag, str) or c.tag in skip:
            continue
        if c.tag == "table":
            grids.append(table_grid(c))
        d = depth + 1 if c.tag in ("ul", "ol", "blockquote") else depth
        if c.tag == "li" and own_text(c):
            lists.append(str(max(depth, 1)))
        walk2(c, d)

walk2(doc, 0)
base = path[:-5]
open(base + ".txt", "w", encoding="utf-8").write(text + "\n")
open(base + ".grid", "w").write("".join(g + "\n" for g in grids))
open(base + ".lists", "w").write("".join(l + "\n" for l in lists))
PY
done
du -ch "$here"/* | tail -1
