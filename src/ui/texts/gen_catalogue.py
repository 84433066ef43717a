#!/usr/bin/env python3
"""Turns the interface texts (po/<language>.po) into static UTF-16 message tables.

Every language named in po/LINGUAS (in registration order, English first) has one PO file holding
one entry per identifier of both catalogues: msgctxt is the identifier's name (as declared in
RVAMessageIDs.h and SRVAMessageIDs.h), msgid the English text, msgstr the language's text. The
English file's msgstr repeats its msgid.

The build stops (exit status 1, every problem listed) when
  - a language lacks an identifier, names one that does not exist, or names one twice;
  - an entry's msgid is not the English text of its identifier (a stale translation);
  - a text's placeholders (%s, %d, %0:s, %%, ...) or its line breaks differ from the English text;
  - a text holds a line feed (a line break is a single carriage return, written \\r);
  - a text holds more than one accelerator mark ("&"; "&&" is an escaped ampersand), or a
    translation holds a different number of them than its English text;
  - a translation splits at "|" into a different number of parts than its English text ("short|long"
    hints), or changes a file filter's patterns ("description|pattern": only descriptions are
    translated).
An untranslated entry (empty msgstr, or marked fuzzy) takes the English text, and the report says
for each language how many texts fall back, and how many translated texts equal
their English text (naming them: a language writes few texts the English way, such as OK or %d%%). A language's page-layout table is given only when
all of its page-layout texts are translated (the lookup falls back to English otherwise).

Usage: gen_catalogue.py --ids RVAMessageIDs.h --srv-ids SRVAMessageIDs.h --po-dir po --output X.cpp
"""
import argparse
import os
import re
import sys

ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
FILTER_PATTERN = re.compile(r"\*\.[^|;*]*\*?(;\*\.[^|;*]*\*?)*")
PLACEHOLDER = re.compile(r"%%|%(\d*:)?-?(\d+|\*)?(\.(\d+|\*))?[dDuUeEfFgGnNmMpPsSxX]")


class CatalogueError(Exception):
    pass


def read_enum(path, enum_name):
    """The identifiers of an enumeration, in order."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"enum\s+" + enum_name + r"\b[^{]*\{(.*?)\};", text, re.S)
    if not m:
        raise CatalogueError(f"{path}: enumeration {enum_name} not found")
    body = re.sub(r"//[^\n]*", "", m.group(1))
    names = [n.strip() for n in body.split(",") if n.strip()]
    for n in names:
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", n):
            raise CatalogueError(f"{path}: {enum_name} holds '{n}', which is no plain identifier")
    return names


def unquote(token, where):
    if len(token) < 2 or token[0] != '"' or token[-1] != '"':
        raise CatalogueError(f"{where}: a quoted string is expected, not {token!r}")
    out = []
    s = token[1:-1]
    i = 0
    while i < len(s):
        c = s[i]
        if c == "\\":
            if i + 1 >= len(s) or s[i + 1] not in ESCAPES:
                raise CatalogueError(f"{where}: unknown escape in {token!r}")
            out.append(ESCAPES[s[i + 1]])
            i += 2
        elif c == '"':
            raise CatalogueError(f"{where}: unescaped quote in {token!r}")
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_po(path):
    """The entries of a PO file: a list of dicts with ctxt, id, str, fuzzy, line."""
    entries = []
    cur = None
    field = None
    fuzzy = False

    def finish():
        nonlocal cur
        if cur is not None:
            if "id" not in cur or "str" not in cur:
                raise CatalogueError(f"{path}:{cur['line']}: an entry needs msgid and msgstr")
            entries.append(cur)
        cur = None

    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for no, raw in enumerate(lines, 1):
        line = raw.strip()
        where = f"{path}:{no}"
        if not line:
            continue
        if line.startswith("#"):
            if line.startswith("#,") and "fuzzy" in [w.strip() for w in line[2:].split(",")]:
                finish()
                fuzzy = True
            continue
        m = re.match(r"(msgctxt|msgid|msgstr)\s+(\".*\")$", line)
        if m:
            key = {"msgctxt": "ctxt", "msgid": "id", "msgstr": "str"}[m.group(1)]
            if key == "ctxt" or (key == "id" and (cur is None or "ctxt" not in cur or "id" in cur)):
                finish()
                cur = {"line": no, "fuzzy": fuzzy}
                fuzzy = False
            if cur is None or key in cur:
                raise CatalogueError(f"{where}: {m.group(1)} out of place")
            cur[key] = unquote(m.group(2), where)
            field = key
            continue
        if line.startswith('"'):
            if cur is None or field is None:
                raise CatalogueError(f"{where}: a continued string outside an entry")
            cur[field] += unquote(line, where)
            continue
        raise CatalogueError(f"{where}: cannot read {raw!r}")
    finish()
    return entries


def placeholders(text):
    """Unindexed placeholders in order, indexed ones as a sorted list, and the count of %%."""
    plain, indexed, percents = [], [], 0
    for m in PLACEHOLDER.finditer(text):
        tok = m.group(0)
        if tok == "%%":
            percents += 1
        elif m.group(1):
            indexed.append(tok)
        else:
            plain.append(tok)
    return plain, sorted(indexed), percents


def accelerators(text):
    count, i = 0, 0
    while i < len(text):
        if text[i] == "&":
            if i + 1 < len(text) and text[i + 1] == "&":
                i += 2
                continue
            count += 1
        i += 1
    return count


def filter_patterns(text):
    """The patterns of a file filter ("description|pattern|description|pattern..."), None when the
    text is no filter."""
    parts = text.split("|")
    if len(parts) < 2 or len(parts) % 2 or not all(FILTER_PATTERN.fullmatch(p) for p in parts[1::2]):
        return None
    return parts[1::2]


def check_text(errors, where, name, text, english):
    if "\n" in text:
        errors.append(f"{where}: {name}: a line feed in the text (line breaks are single carriage returns, \\r)")
    if accelerators(text) > 1:
        errors.append(f"{where}: {name}: more than one accelerator mark '&' in {text!r} (write && for an ampersand)")
    if english is None:
        return
    if placeholders(text) != placeholders(english):
        found = [m.group(0) for m in PLACEHOLDER.finditer(text)]
        expected = [m.group(0) for m in PLACEHOLDER.finditer(english)]
        errors.append(f"{where}: {name}: placeholders {found} differ from the English {expected}")
    if text.count("\r") != english.count("\r"):
        errors.append(f"{where}: {name}: {text.count(chr(13))} line breaks where the English text has {english.count(chr(13))}")
    if accelerators(text) != accelerators(english) and accelerators(text) <= 1:
        errors.append(f"{where}: {name}: {accelerators(text)} accelerator marks '&' in {text!r} where the English "
                      f"text has {accelerators(english)}")
    patterns = filter_patterns(english)
    if text.count("|") != english.count("|"):
        errors.append(f"{where}: {name}: {text.count('|') + 1} parts between '|' in {text!r} where the English text "
                      f"has {english.count('|') + 1}")
    elif patterns is not None and filter_patterns(text) != patterns:
        errors.append(f"{where}: {name}: the file filter's patterns in {text!r} differ from the English {patterns} "
                      f"(translate only the descriptions)")


def load_language(path, names, english, errors):
    """The texts of one language by identifier (None: untranslated), checked against English."""
    known = set(names)
    texts = {}
    for e in read_po(path):
        if "ctxt" not in e:
            if e["id"] != "":
                errors.append(f"{path}:{e['line']}: an entry without msgctxt (the identifier's name)")
            continue
        name = e["ctxt"]
        where = f"{path}:{e['line']}"
        if name not in known:
            errors.append(f"{where}: {name} is no identifier of the catalogue")
            continue
        if name in texts:
            errors.append(f"{where}: {name} appears twice")
            continue
        if english is None:  # the English file itself
            if e["str"] not in ("", e["id"]):
                errors.append(f"{where}: {name}: the English msgstr differs from its msgid")
            check_text(errors, where, name, e["id"], None)
            texts[name] = e["id"]
            continue
        if e["id"] != english[name]:
            errors.append(f"{where}: {name}: msgid {e['id']!r} is not the English text {english[name]!r}")
        if english[name] == "":
            texts[name] = ""  # the empty text needs no translation
        elif e["str"] == "" or e["fuzzy"]:
            texts[name] = None
        else:
            check_text(errors, where, name, e["str"], english[name])
            texts[name] = e["str"]
    for name in names:
        if name not in texts:
            errors.append(f"{path}: lacks the identifier {name}")
    return texts


def cpp_literal(text):
    out = ['u"']
    for ch in text:
        cp = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "?":
            out.append("\\?")
        elif 0x20 <= cp < 0x7F:
            out.append(ch)
        elif cp < 0x10000:
            out.append(f"\\u{cp:04X}")
        else:
            out.append(f"\\U{cp:08X}")
    out.append('"')
    return "".join(out)


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--ids", required=True)
    ap.add_argument("--srv-ids", required=True)
    ap.add_argument("--po-dir", required=True)
    ap.add_argument("--output", required=True)
    # The program's own texts (TRVAProgramMessageID): the same languages, one file each in a
    # folder of their own, checked by the same rules; an untranslated one shows English.
    ap.add_argument("--program-ids")
    ap.add_argument("--program-po-dir")
    args = ap.parse_args(argv)

    try:
        ids = read_enum(args.ids, "TRVAMessageID")
        srv_ids = read_enum(args.srv_ids, "TSRVAMessageID")
        with open(os.path.join(args.po_dir, "LINGUAS"), encoding="utf-8") as f:
            codes = [w for line in f for w in line.split("#")[0].split()]
    except (OSError, CatalogueError) as e:
        print(f"message catalogue: {e}", file=sys.stderr)
        return 1
    names = ids + srv_ids
    errors = []
    if len(set(names)) != len(names):
        errors.append("an identifier is declared twice")
    if not codes or codes[0] != "en_US":
        errors.append(f"{args.po_dir}/LINGUAS: English (en_US) must come first")
    present = sorted(n[:-3] for n in os.listdir(args.po_dir) if n.endswith(".po"))
    for extra in sorted(set(present) - set(codes)):
        errors.append(f"{args.po_dir}/{extra}.po is not listed in LINGUAS")
    languages = []
    english = None
    try:
        for code in codes:
            path = os.path.join(args.po_dir, code + ".po")
            if not os.path.exists(path):
                errors.append(f"{path}: missing (the language is listed in LINGUAS)")
                continue
            texts = load_language(path, names, english, errors)
            if english is None:
                english = {n: (texts.get(n) if texts.get(n) is not None else "") for n in names}
            languages.append((code, texts))
    except CatalogueError as e:
        errors.append(str(e))
    program_ids = []
    program = []
    if args.program_ids and args.program_po_dir:
        try:
            program_ids = read_enum(args.program_ids, "TRVAProgramMessageID")
        except (OSError, CatalogueError) as e:
            errors.append(str(e))
        if set(program_ids) & set(names):
            errors.append("a program text shares its identifier with the catalogue")
        present = sorted(n[:-3] for n in os.listdir(args.program_po_dir) if n.endswith(".po"))
        for extra in sorted(set(present) - set(codes)):
            errors.append(f"{args.program_po_dir}/{extra}.po is not a language of LINGUAS")
        program_english = None
        try:
            for code in codes:
                path = os.path.join(args.program_po_dir, code + ".po")
                if not os.path.exists(path):
                    errors.append(f"{path}: missing (the language is listed in LINGUAS)")
                    continue
                texts = load_language(path, program_ids, program_english, errors)
                if program_english is None:
                    program_english = {n: (texts.get(n) if texts.get(n) is not None else "") for n in program_ids}
                program.append((code, texts))
        except CatalogueError as e:
            errors.append(str(e))
    if errors:
        print(f"message catalogue: {len(errors)} problem(s):", file=sys.stderr)
        for e in errors:
            print("  " + e, file=sys.stderr)
        return 1

    pool = {}
    def ref(text):
        if text not in pool:
            pool[text] = f"kT{len(pool)}"
        return pool[text]

    tables = []
    report = []
    sameness = []
    for code, texts in languages:
        cid = re.sub(r"[^A-Za-z0-9_]", "_", code)
        main_refs = [ref(texts[n] if texts[n] is not None else english[n]) for n in ids]
        fallbacks = sum(1 for n in ids if texts[n] is None)
        srv_missing = sum(1 for n in srv_ids if texts[n] is None)
        srv_refs = [ref(texts[n]) for n in srv_ids] if srv_missing == 0 else None
        tables.append((code, cid, main_refs, srv_refs, fallbacks))
        if fallbacks == 0 and srv_missing == 0:
            status = "complete"
        else:
            parts = []
            if fallbacks:
                parts.append(f"{fallbacks} of {len(ids)} texts fall back to English")
            if srv_missing:
                parts.append(f"no page-layout table ({srv_missing} of {len(srv_ids)} texts untranslated, English shown)")
            status = "; ".join(parts)
        report.append((status, code))
        if code != languages[0][0]:
            same = [n for n in ids + srv_ids if texts[n] and texts[n] == english[n]]
            sameness.append((code, same, sum(1 for n in ids + srv_ids if texts[n] and english[n])))

    out = ["// Generated by src/ui/texts/gen_catalogue.py from src/ui/texts/po/*.po: do not edit.",
           '#include "ui/texts/RVAGeneratedTables.h"', "", "namespace {", ""]
    for text, sym in pool.items():
        out.append(f"constexpr char16_t {sym}[] = {cpp_literal(text)};")
    out.append("")
    for code, cid, main_refs, srv_refs, _ in tables:
        out.append(f"const char16_t* const kMessages_{cid}[RVAMessageCount] = {{")
        out += [f"    {r}," for r in main_refs]
        out.append("};")
        if srv_refs is not None:
            out.append(f"const char16_t* const kSRVMessages_{cid}[SRVAMessageCount] = {{")
            out += [f"    {r}," for r in srv_refs]
            out.append("};")
    out.append("")
    out.append("const char* const RVAMessageNames[RVAMessageCount] = {")
    out += [f'    "{n}",' for n in ids]
    out.append("};")
    out.append("const char* const SRVAMessageNames[SRVAMessageCount] = {")
    out += [f'    "{n}",' for n in srv_ids]
    out.append("};")
    out += ["", "}  // namespace", "",
            "const char* GetRVAMessageName(TRVAMessageID Msg) { return RVAMessageNames[Msg]; }",
            "const char* GetSRVAMessageName(TSRVAMessageID Msg) { return SRVAMessageNames[Msg]; }", "",
            f"static_assert(RVAMessageCount == {len(ids)}, \"the tables hold one text per identifier\");",
            f"static_assert(SRVAMessageCount == {len(srv_ids)}, \"the tables hold one text per identifier\");",
            "", "const TRVAGeneratedLanguage RVAGeneratedLanguages[] = {"]
    for code, cid, _, srv_refs, fallbacks in tables:
        srv = f"kSRVMessages_{cid}" if srv_refs is not None else "nullptr"
        out.append(f'    {{"{code}", kMessages_{cid}, {srv}, {fallbacks}}},')
    out += ["};", f"const int RVAGeneratedLanguageCount = {len(tables)};", ""]
    program_report = []
    if program_ids:
        out[1:1] = ['#include "ui/texts/RVAProgramTexts.h"']
        out.append("namespace {")
        for code, texts in program:
            cid = re.sub(r"[^A-Za-z0-9_]", "_", code)
            refs = []
            for n in program_ids:
                t = texts[n] if texts[n] is not None else program_english[n]
                refs.append(cpp_literal(t))
            missing = sum(1 for n in program_ids if texts[n] is None)
            if missing:
                program_report.append(f"{code}: {missing} of {len(program_ids)} program texts fall back to English")
            out.append(f"const char16_t* const kProgram_{cid}[RVAProgramMessageCount] = {{")
            out += [f"    {r}," for r in refs]
            out.append("};")
        out.append("}  // namespace")
        out.append(f"static_assert(RVAProgramMessageCount == {len(program_ids)}, \"one text per identifier\");")
        out.append("const char16_t* const* const RVAProgramTables[] = {")
        out += [f"    kProgram_{re.sub(r'[^A-Za-z0-9_]', '_', code)}," for code, _ in program]
        out += ["};", f"const int RVAProgramTableCount = {len(program)};", ""]
    content = "\n".join(out)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(content)
    print(f"message catalogue: {len(languages)} languages, {len(ids)} + {len(srv_ids)} texts each")
    if program_ids:
        print(f"program texts: {len(program)} languages, {len(program_ids)} texts each")
        for line in program_report:
            print("  " + line)
    # One line per outcome, naming the languages that share it.
    by_status = {}
    for status, code in report:
        by_status.setdefault(status, []).append(code)
    for status, codes_of in by_status.items():
        print(f"  {', '.join(codes_of)}: {status}")
    # Texts translated the English way: few in a complete language (OK, %d%%, RTF), listed for review.
    print("message catalogue: translated texts equal to their English text")
    for code, same, translated in sameness:
        if translated == 0:
            continue
        share = 100.0 * len(same) / translated
        listed = ": " + ", ".join(same) if same else ""
        print(f"  {code}: {len(same)} of {translated} ({share:.1f}%){listed}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
