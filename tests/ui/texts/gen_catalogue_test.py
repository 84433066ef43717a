#!/usr/bin/env python3
"""The catalogue generator refuses translation files that would show wrong texts.

A small catalogue of its own (four identifiers, English and one translation) is generated once
as it should be, then with one fault at a time; each fault must stop the generator with a message
that names the file, the identifier and what is wrong.
Usage: gen_catalogue_test.py <gen_catalogue.py>
"""
import os
import subprocess
import sys
import tempfile

IDS = """enum TRVAMessageID : std::uint16_t {
  rvam_Empty, rvam_act_Open, rvam_act_OpenH, rvam_src_NReplaced, rvam_LostFormat, rvam_flt_HTMLOpen, rvam_btn_OK
};"""
SRV_IDS = """enum TSRVAMessageID : std::uint16_t {
  srvam_Empty, srvam_act_Zoom
};"""
HEADER = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
ENGLISH = {
    "rvam_Empty": "",
    "rvam_act_Open": "&Open...",
    "rvam_act_OpenH": "Open|Opens a document from disk",
    "rvam_src_NReplaced": "%d strings replaced.",
    "rvam_LostFormat": "%s may lose formatting.\\rSave anyway?",
    "rvam_flt_HTMLOpen": "HTML Files (*.htm;*.html)|*.htm;*.html",
    "rvam_btn_OK": "OK",
    "srvam_Empty": "",
    "srvam_act_Zoom": "%d%%",
}
GERMAN = {
    "rvam_Empty": "",
    "rvam_act_Open": "Ö&ffnen...",
    "rvam_act_OpenH": "Öffnen|Öffnet ein Dokument",
    "rvam_src_NReplaced": "%d Zeichenfolgen ersetzt.",
    "rvam_LostFormat": "%s verliert Formatierung.\\rTrotzdem speichern?",
    "rvam_flt_HTMLOpen": "HTML-Dateien (*.htm;*.html)|*.htm;*.html",
    "rvam_btn_OK": "OK",
    "srvam_Empty": "",
    "srvam_act_Zoom": "%d%%",
}


def po(texts, english=None, twice=None):
    out = HEADER
    for name, text in list(texts.items()) + ([(twice, texts[twice])] if twice else []):
        source = (english or texts)[name] if name in (english or texts) else text
        out += f'msgctxt "{name}"\nmsgid "{source}"\nmsgstr "{text}"\n\n'
    return out


def with_text(name, text):
    changed = dict(GERMAN)
    changed[name] = text
    return changed


def without(name):
    return {k: v for k, v in GERMAN.items() if k != name}


# (case, German texts, words the failure message must hold)
CASES = [
    ("missing identifier", without("rvam_src_NReplaced"), ["de.po", "lacks", "rvam_src_NReplaced"]),
    ("missing page-layout identifier", without("srvam_act_Zoom"), ["de.po", "lacks", "srvam_act_Zoom"]),
    ("changed placeholder", with_text("rvam_src_NReplaced", "%s Zeichenfolgen ersetzt."),
     ["de.po", "rvam_src_NReplaced", "placeholders"]),
    ("dropped placeholder", with_text("rvam_LostFormat", "Verliert Formatierung.\\rTrotzdem speichern?"),
     ["de.po", "rvam_LostFormat", "placeholders"]),
    ("lost %%", with_text("srvam_act_Zoom", "%d"), ["de.po", "srvam_act_Zoom", "placeholders"]),
    ("changed line breaks", with_text("rvam_LostFormat", "%s verliert Formatierung. Trotzdem speichern?"),
     ["de.po", "rvam_LostFormat", "line breaks"]),
    ("line feed", with_text("rvam_LostFormat", "%s verliert Formatierung.\\nTrotzdem speichern?"),
     ["de.po", "rvam_LostFormat", "line feed"]),
    ("two accelerators", with_text("rvam_act_Open", "&Ö&ffnen..."), ["de.po", "rvam_act_Open", "accelerator"]),
    ("unknown identifier", dict(GERMAN, rvam_act_Gone="Weg"), ["de.po", "rvam_act_Gone", "no identifier"]),
    ("dropped accelerator", with_text("rvam_act_Open", "Öffnen..."), ["de.po", "rvam_act_Open", "accelerator"]),
    ("accelerator added", with_text("rvam_btn_OK", "&OK"), ["de.po", "rvam_btn_OK", "accelerator"]),
    ("hint without its bar", with_text("rvam_act_OpenH", "Öffnet ein Dokument"), ["de.po", "rvam_act_OpenH", "'|'"]),
    ("translated filter pattern", with_text("rvam_flt_HTMLOpen", "HTML-Dateien (*.htm)|*.htm"),
     ["de.po", "rvam_flt_HTMLOpen", "patterns"]),
    ("filter pattern in the description's place",
     with_text("rvam_flt_HTMLOpen", "*.htm;*.html|HTML-Dateien (*.htm;*.html)"), ["de.po", "rvam_flt_HTMLOpen", "patterns"]),
]


def run(generator, german, english=ENGLISH, twice=None):
    with tempfile.TemporaryDirectory() as d:
        po_dir = os.path.join(d, "po")
        os.mkdir(po_dir)
        with open(os.path.join(d, "ids.h"), "w") as f:
            f.write(IDS)
        with open(os.path.join(d, "srv.h"), "w") as f:
            f.write(SRV_IDS)
        with open(os.path.join(po_dir, "LINGUAS"), "w") as f:
            f.write("en_US de\n")
        with open(os.path.join(po_dir, "en_US.po"), "w", encoding="utf-8") as f:
            f.write(po(english))
        with open(os.path.join(po_dir, "de.po"), "w", encoding="utf-8") as f:
            f.write(po(german, english, twice))
        out = os.path.join(d, "tables.cpp")
        r = subprocess.run([sys.executable, generator, "--ids", os.path.join(d, "ids.h"), "--srv-ids",
                            os.path.join(d, "srv.h"), "--po-dir", po_dir, "--output", out],
                           capture_output=True, text=True)
        tables = open(out, encoding="utf-8").read() if r.returncode == 0 else ""
        return r.returncode, r.stdout + r.stderr, tables


def main():
    generator = sys.argv[1]
    failures = []
    status, output, tables = run(generator, GERMAN)
    if status != 0:
        failures.append(f"a sound catalogue was refused:\n{output}")
    elif "kSRVMessages_de" not in tables or "de: complete" not in output:
        failures.append(f"a complete translation did not give its tables:\n{output}")
    # The texts a language writes as English does are counted and named, the untranslated ones not.
    elif "de: 2 of 7 (28.6%): rvam_btn_OK, srvam_act_Zoom" not in output:
        failures.append(f"the texts equal to English were not reported:\n{output}")
    status, output, _ = run(generator, with_text("rvam_act_OpenH", ""))
    if status != 0 or "de: 2 of 6 (33.3%): rvam_btn_OK, srvam_act_Zoom" not in output:
        failures.append(f"an untranslated text was counted as equal to English:\n{output}")
    # An identifier given twice is refused, even with the same text both times.
    status, output, _ = run(generator, GERMAN, twice="rvam_src_NReplaced")
    if status == 0 or "de.po" not in output or "rvam_src_NReplaced appears twice" not in output:
        failures.append(f"an identifier given twice was accepted:\n{output}")
    # An untranslated text is no failure: it falls back to English, and the report says so.
    status, output, tables = run(generator, with_text("rvam_act_Open", ""))
    if status != 0 or "de: 1 of 7 texts fall back to English" not in output:
        failures.append(f"an untranslated text was not reported as falling back:\n{output}")
    # Two accelerators are refused in English too; an escaped ampersand is no accelerator.
    status, output, _ = run(generator, GERMAN, dict(ENGLISH, rvam_act_Open="&Open && &Save"))
    if status == 0 or "en_US.po" not in output or "accelerator" not in output:
        failures.append(f"two accelerators in the English file were accepted:\n{output}")
    status, output, _ = run(generator, with_text("rvam_act_Open", "Ö&ffnen && Laden..."))
    if status != 0:
        failures.append(f"an escaped ampersand was taken for an accelerator:\n{output}")
    for case, german, words in CASES:
        status, output, _ = run(generator, german)
        if status == 0:
            failures.append(f"{case}: the generator accepted the file")
        elif not all(w in output for w in words):
            failures.append(f"{case}: the message does not say {words}:\n{output}")
    for f in failures:
        print("FAIL: " + f)
    print(f"{len(CASES) + 7} cases, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
