#!/usr/bin/env python3
"""The whole program timed from outside, beside a plain rich-text widget program.

Both programs run under one virtual X server, one after the other in alternating order, each
pinned to the same core, each start a process of its own with fresh settings and runtime folders:

- start: an empty start to the window painted, wall (from the launch), the process's CPU and its
  page faults (where the program tells them), with
  the user's cache folder an earlier start of the same program left (as every start after a
  person's first one; each program has its own, warmed by one start before the rounds that is not
  counted);
- first start: the same with the cache folder fresh too (a person's very first start);
- open: the generated document from the command line to its first page painted, wall and CPU;
- open (suite RTF): the same document as the office suite writes it as RTF (scripts/suite-rtf.sh;
  other groups per run, many-property styles, a paragraph reset per paragraph), the widget program
  reading that file's text as HTML; the row is left out without the suite's converter (soffice).
  This is the corpus-like document: tables, lists and two alphabets as another program writes
  them. The suite's file is kept in the build tree under the digest of the file it was made from,
  so it is converted once for each generated document;
- key: a typed key to the end of its repaint, the caret on the page in the middle of the document
  (page 150 of 300), the median of several keys;
- key on screen: the same key pressed through the X server's test extension, to the first pixels
  it changes on the screen (the server's first damage report of the root window after the key; the
  key is released after that, as a person's finger leaves it), the median of as many keys: what a
  person sees, the program's own report aside;
- page down: the Page Down key, as many times from there, to the end of its repaint, the median;
- page down (suite RTF): the same in the office suite's RTF of the document (the widget program
  showing that file's HTML), opened with the caret on its middle page in a start of its own;
- idle: the CPU used over a period while nothing happens, once the window has settled;
- memory: the peak resident memory (VmHWM) at the end, and the resident memory then (VmRSS): a
  peak above it was passed on the way;
- spelling: the corpus-like document (ProgramBenchFiles --corpus: the generated document with
  paragraphs of Latin filler and made-up words) from the command line with the machine's
  dictionaries: the live-spelling pass's CPU (that of the threads beside the main one, from the
  start to when they stop using the processor), the same with only the document's own languages'
  dictionaries (en_US and ru_RU copied into a folder mounted over /usr/share/hunspell in a mount
  namespace of the program's own; the row is left out where unshare cannot make one), and the idle
  CPU after opening (over --idle seconds once the pass has ended; the plain widget program over the
  same seconds after its first page, --settle seconds on), and the peak resident memory (VmHWM)
  then, beside the plain widget program's holding the same document.

The programs tell their moments on standard error when TAVRELOPAD_STARTUP_TIMING is set (the
program: docs/libraries/app_shell.md; the widget program: src/platform/ui/TextEditPeer.h), each
with the monotonic clock's reading, which this script reads too, and the process's CPU time.

  scripts/bench-program.py [--build DIR] [--pages 300,3000] [--rounds 3] [--keys 15]
                           [--idle 30] [--settle 12] [--core 5] [--starts 0] [--skip-build]
                           [--no-spelling | --spelling-only]

--starts N adds N empty starts of each program, alternating, before the rounds: the start rows
then hold the medians of N + rounds starts, steadier than a few rounds on a loaded machine.

Needs Xvfb, xdotool and the X protocol's Python binding (python3-xlib; scripts/setup.sh installs
them); runs itself under tests/checks/xvfb.sh when no display is set. Prints a Markdown table of the medians and their ratios (--no-spelling
leaves the spelling rows out, --spelling-only keeps only them).
"""
import argparse
import hashlib
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, XK, display as xdisplay
    from Xlib.ext import damage, xtest
except ImportError:  # the system's package, when the python3 on PATH is not the system's
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        from Xlib import X, XK, display as xdisplay
        from Xlib.ext import damage, xtest
    except ImportError:
        sys.exit("the X protocol's Python binding is missing: python3-xlib (scripts/setup.sh installs it)")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAMP = re.compile(r"after ([0-9.]+) ms \(at ([0-9.]+) ms, CPU ([0-9.]+) ms(?:, ([0-9]+) page faults)?\)")
PLACED = re.compile(r"caret placed .*\(at ([0-9.]+) ms, CPU ([0-9.]+) ms")


def now_ms():
    return time.monotonic_ns() / 1e6


class Run:
    """One start of a program, its standard error read as it comes."""

    def __init__(self, argv, core, env_extra, cache=None):
        self.home = tempfile.mkdtemp(prefix="tavrelo-bench-program-")
        env = dict(os.environ)
        env.update({"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                    "XDG_DATA_HOME": os.path.join(self.home, "data"),
                    "XDG_CACHE_HOME": cache or os.path.join(self.home, "cache"),
                    "XDG_RUNTIME_DIR": os.path.join(self.home, "run"), "TAVRELOPAD_STARTUP_TIMING": "1"})
        env.update(env_extra)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        self.started = now_ms()
        self.proc = subprocess.Popen(["taskset", "-c", str(core)] + argv, env=env, stderr=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL)
        os.set_blocking(self.proc.stderr.fileno(), False)
        self.pending = ""
        self.lines = []  # read and not taken yet

    def wait_line(self, needle, timeout=120.0):
        """The first line not taken before holding needle, or None after timeout seconds."""
        end = time.monotonic() + timeout
        for i, line in enumerate(self.lines):
            if needle in line:
                return self.lines.pop(i)
        while time.monotonic() < end:
            try:
                chunk = os.read(self.proc.stderr.fileno(), 65536)
            except BlockingIOError:
                chunk = b""
            if chunk:
                self.pending += chunk.decode("utf-8", "replace")
            found = None
            while "\n" in self.pending:
                line, self.pending = self.pending.split("\n", 1)
                if found is None and needle in line:
                    found = line
                else:
                    self.lines.append(line)
            if found is not None:
                return found
            if self.proc.poll() is not None:
                return None
            time.sleep(0.002)
        return None

    def cpu_ms(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")

    def status_mb(self, field):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) / 1024.0
        return float("nan")

    def peak_mb(self):
        return self.status_mb("VmHWM")

    def end(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def beside_main_cpu_ms(run):
    """The CPU of the threads beside the main one, ended ones too: the process's less the main
    thread's."""
    with open(f"/proc/{run.proc.pid}/task/{run.proc.pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return run.cpu_ms() - (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")


def spelling_pass(name, argv_doc, args, cache, results, row):
    """The corpus-like document opened; the CPU of the threads beside the main one until they have
    used none for two seconds (at least three seconds after the first page, when the dictionaries
    have been named), in row; then, when row is the machine's dictionaries', the idle CPU over
    args.idle seconds."""
    run = Run(argv_doc, args.core, {}, cache)
    try:
        if not run.wait_line("first page", timeout=600):
            sys.exit(f"{name}: no first page painted ({row})")
        opened = time.monotonic()
        last, still = beside_main_cpu_ms(run), 0
        while time.monotonic() - opened < 600:
            time.sleep(0.5)
            now = beside_main_cpu_ms(run)
            still = still + 1 if now - last < 5 else 0
            last = now
            if still >= 4 and time.monotonic() - opened >= 3:
                break
        results.setdefault(row, []).append(last)
        if "machine" in row:
            before = run.cpu_ms()
            time.sleep(args.idle)
            results.setdefault("idle CPU % after opening", []).append((run.cpu_ms() - before) / (args.idle * 10.0))
            results.setdefault("peak MB", []).append(run.peak_mb())
    finally:
        run.end()


def idle_after_open(name, argv_doc, args, cache, results):
    """The plain widget program's idle CPU over args.idle seconds, args.settle seconds after its
    first page."""
    run = Run(argv_doc, args.core, {}, cache)
    try:
        if not run.wait_line("first page", timeout=600):
            sys.exit(f"{name}: no first page painted (idle after opening)")
        time.sleep(args.settle)
        before = run.cpu_ms()
        time.sleep(args.idle)
        results.setdefault("idle CPU % after opening", []).append((run.cpu_ms() - before) / (args.idle * 10.0))
        results.setdefault("peak MB", []).append(run.peak_mb())
    finally:
        run.end()


def own_languages_folder(files):
    """A folder holding copies of the en_US and ru_RU dictionaries, and whether the program can be
    started with it mounted over /usr/share/hunspell (a mount namespace of its own)."""
    folder = os.path.join(files, "own-languages")
    os.makedirs(folder, exist_ok=True)
    for language in ("en_US", "ru_RU"):
        for ext in (".aff", ".dic"):
            src = os.path.join("/usr/share/hunspell", language + ext)
            if not os.path.exists(src):
                return folder, False
            shutil.copyfile(src, os.path.join(folder, language + ext))
    ok = subprocess.run(["unshare", "-rm", "sh", "-c", 'mount --bind "$0" /usr/share/hunspell', folder],
                        capture_output=True).returncode == 0 if shutil.which("unshare") else False
    return folder, ok


def spelling_rows(program, peer, files, pages, args, caches):
    """The spelling rows of the corpus-like document at pages, medians of args.rounds rounds."""
    subprocess.run([os.path.join(args.build, "ProgramBenchFiles"), "--corpus", files, str(pages)], check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    rtf, html = (os.path.join(files, f"c{pages}.{e}") for e in ("rtf", "html"))
    folder, mountable = own_languages_folder(files)
    if not mountable:
        print("no mount namespace: the row of the document's own languages is left out", flush=True)
    dictionaries = sorted(f[:-4] for f in os.listdir("/usr/share/hunspell") if f.endswith(".dic"))
    ours, theirs = {}, {}
    all_row, own_row = "spelling pass CPU, the machine's dictionaries", "spelling pass CPU, en_US and ru_RU"
    for r in range(args.rounds):
        spelling_pass("ours", [program, rtf], args, caches["ours"], ours, all_row)
        if mountable:
            spelling_pass("ours", ["unshare", "-rm", "sh", "-c", 'mount --bind "$0" /usr/share/hunspell && exec "$@"',
                                   folder, program, rtf], args, caches["ours"], ours, own_row)
        idle_after_open("peer", [peer, html], args, caches["peer"], theirs)
        print(f"spelling round {r + 1} of {args.rounds} done ({pages} pages), load {os.getloadavg()[0]:.1f}",
              flush=True)
    print(f"\nthe corpus-like document at {pages} pages, medians of {args.rounds} rounds; dictionaries of the"
          f" machine: {', '.join(dictionaries)}\n")
    print("| measure | ours | peer | ratio |")
    print("|---|---|---|---|")
    a = statistics.median(ours[all_row])
    if own_row in ours:
        b = statistics.median(ours[own_row])
        print(f"| {all_row} | {a:.0f} ms | {b:.0f} ms (en_US and ru_RU) | {a / b if b else float('inf'):.2f} |")
    else:
        print(f"| {all_row} | {a:.0f} ms | | |")
    a, b = (statistics.median(x["idle CPU % after opening"]) for x in (ours, theirs))
    print(f"| idle CPU % after opening | {a:.2f} | {b:.2f} (plain widget program) | {a / b if b else float('inf'):.2f} |")
    a, b = (statistics.median(x["peak MB"]) for x in (ours, theirs))
    print(f"| peak MB, the machine's dictionaries | {a:.2f} | {b:.2f} (plain widget program) | {a / b if b else float('inf'):.2f} |")
    print(flush=True)


def click_into_text(pid):
    """Clicks into the text of the program's window, in its lower middle, which gives the editor
    the keyboard (the caret moves to a line of the page shown)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""],
                         capture_output=True, text=True).stdout.split()
    for wid in out:
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
                             text=True).stdout
        vals = dict(l.split("=", 1) for l in geo.split() if "=" in l)
        w, h = int(vals.get("WIDTH", 0)), int(vals.get("HEIGHT", 0))
        if w > 200 and h > 200:
            x, y = int(vals["X"]), int(vals["Y"])
            subprocess.run(["xdotool", "mousemove", str(x + w * 6 // 10), str(y + h * 7 // 10), "click", "1"],
                           check=True)
            return True
    return False


def empty_start(name, argv_empty, args, cache, results, prefix):
    run = Run(argv_empty, args.core, {}, cache)
    line = run.wait_line("window painted after")
    run.end()
    if not line:
        sys.exit(f"{name}: no window painted")
    m = STAMP.search(line)
    results.setdefault(prefix + " wall", []).append(float(m.group(2)) - run.started)
    results.setdefault(prefix + " CPU", []).append(float(m.group(3)))
    if m.group(4):
        results.setdefault(prefix + " page faults", []).append(float(m.group(4)))


def warm_cache(name, argv_empty, args, cache):
    """One start not counted that leaves the program's cache folder as a person's first start
    does: it lives a few seconds after its first paint, long enough for what it keeps to be
    written."""
    run = Run(argv_empty, args.core, {}, cache)
    line = run.wait_line("window painted after")
    time.sleep(5.0)
    run.end()
    if not line:
        sys.exit(f"{name}: no window painted")


def open_only(name, argv_doc, env_doc, args, cache, results, prefix):
    """A document from the command line to its first page painted, wall and CPU."""
    run = Run(argv_doc, args.core, env_doc, cache)
    try:
        line = run.wait_line("first page")
        if not line:
            sys.exit(f"{name}: no first page painted ({prefix})")
        m = STAMP.search(line)
        results.setdefault(prefix + " wall", []).append(float(m.group(2)) - run.started)
        results.setdefault(prefix + " CPU", []).append(float(m.group(3)))
    finally:
        run.end()


def timed_keys(name, run, args, results, row, key):
    """The key args.keys times, each to the end of its repaint: the median in row."""
    times = []
    for _ in range(args.keys):
        subprocess.run(["xdotool", "key", key], check=True)
        line = run.wait_line("key painted after", timeout=10)
        if line:
            times.append(float(STAMP.search(line).group(1)))
        time.sleep(0.25)
    if not times:
        sys.exit(f"{name}: no key was painted ({row})")
    results.setdefault(row, []).append(statistics.median(times))


def screen_keys(name, run, args, results, row, key):
    """The key args.keys times through the X server's test extension, each to the first damage of
    the screen after it (the root window's, which any drawing on the screen reports): the median in
    row. Each key's own report is waited for before the next, so that no paint of one key is taken
    for the next one's."""
    d = xdisplay.Display()
    try:
        d.damage_query_version()
        watch = d.screen().root.damage_create(damage.DamageReportNonEmpty)
        code = d.keysym_to_keycode(XK.string_to_keysym(key))
        notify = d.query_extension("DAMAGE").first_event + damage.DamageNotifyCode
        times = []
        for _ in range(args.keys):
            d.damage_subtract(watch, X.NONE, X.NONE)
            d.sync()
            while d.pending_events():
                d.next_event()
            started = now_ms()
            xtest.fake_input(d, X.KeyPress, code)
            d.flush()
            seen = None
            end = time.monotonic() + 10
            while seen is None and time.monotonic() < end:
                if not d.pending_events():
                    select.select([d.fileno()], [], [], 0.05)
                    if not d.pending_events():
                        continue
                if d.next_event().type == notify:
                    seen = now_ms()
            # Released once it is seen, as a person's finger leaves the key well after its letter shows.
            xtest.fake_input(d, X.KeyRelease, code)
            d.flush()
            if seen is not None:
                times.append(seen - started)
            run.wait_line("key painted after", timeout=10)
            time.sleep(0.25)
        d.damage_destroy(watch)
    finally:
        d.close()
    if not times:
        sys.exit(f"{name}: no key reached the screen ({row})")
    results.setdefault(row, []).append(statistics.median(times))


def click_when_placed(name, run, row):
    """Waits for the caret to be placed, then clicks into the text, which gives it the keys."""
    if not run.wait_line("caret placed"):
        sys.exit(f"{name}: the caret was not placed ({row})")
    time.sleep(1.0)
    if not click_into_text(run.proc.pid):
        sys.exit(f"{name}: no window found for the keys ({row})")
    time.sleep(1.0)


def page_down_only(name, argv_doc, env_doc, args, cache, results, row):
    """A document opened with the caret on its middle page, clicked into there, then Page Down."""
    run = Run(argv_doc, args.core, env_doc, cache)
    try:
        if not run.wait_line("first page"):
            sys.exit(f"{name}: no first page painted ({row})")
        click_when_placed(name, run, row)
        timed_keys(name, run, args, results, row, "Next")
    finally:
        run.end()


def one_program(name, argv_empty, argv_doc, env_doc, args, cache, results):
    empty_start(name, argv_empty, args, cache, results, "start")
    empty_start(name, argv_empty, args, None, results, "first start")
    # The document from the command line.
    run = Run(argv_doc, args.core, env_doc, cache)
    try:
        line = run.wait_line("first page")
        if not line:
            sys.exit(f"{name}: no first page painted")
        m = STAMP.search(line)
        results.setdefault("open wall", []).append(float(m.group(2)) - run.started)
        results.setdefault("open CPU", []).append(float(m.group(3)))
        click_when_placed(name, run, "key")
        timed_keys(name, run, args, results, "key", "x")
        screen_keys(name, run, args, results, "key on screen", "x")
        # Page Down from there: the view a screen further on, to the end of its repaint.
        timed_keys(name, run, args, results, "page down", "Next")
        # Idle: long enough after the last key for a caret to stop blinking, then the CPU over
        # the period.
        time.sleep(args.settle)
        before = run.cpu_ms()
        time.sleep(args.idle)
        results.setdefault("idle CPU %", []).append((run.cpu_ms() - before) / (args.idle * 10.0))
        results.setdefault("peak MB", []).append(run.peak_mb())
        results.setdefault("resident MB", []).append(run.status_mb("VmRSS"))
    finally:
        run.end()


def suite_rtf_of(rtf, out, build):
    """The office suite's RTF of rtf written to out: converted once for each content of rtf and
    kept in the build tree (the conversion takes the suite's start and many seconds)."""
    with open(rtf, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    kept = os.path.join(build, "bench-program-files", f"suite-{digest}.rtf")
    if not os.path.exists(kept):
        os.makedirs(os.path.dirname(kept), exist_ok=True)
        subprocess.run([os.path.join(ROOT, "scripts", "suite-rtf.sh"), rtf, kept + ".part"], check=True)
        os.replace(kept + ".part", kept)
    shutil.copyfile(kept, out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "rel"))
    ap.add_argument("--pages", default="300")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--keys", type=int, default=15)
    ap.add_argument("--idle", type=float, default=30.0)
    ap.add_argument("--settle", type=float, default=12.0)
    ap.add_argument("--core", type=int, default=5)
    ap.add_argument("--starts", type=int, default=0)
    ap.add_argument("--skip-build", action="store_true")
    ap.add_argument("--no-spelling", action="store_true")
    ap.add_argument("--spelling-only", action="store_true")
    args = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("bash", ["bash", os.path.join(ROOT, "tests", "checks", "xvfb.sh")] + [sys.executable] + sys.argv)
    if not args.skip_build:
        subprocess.run(["cmake", "--build", args.build, "--target", "tavrelopad", "TextEditStartPeer",
                        "ProgramBenchFiles"], check=True)
    program = os.path.join(args.build, "tavrelopad")
    peer = os.path.join(args.build, "TextEditStartPeer")
    files = tempfile.mkdtemp(prefix="tavrelo-bench-files-")
    caches = {name: os.path.join(files, "cache-" + name) for name in ("ours", "peer")}
    try:
        print(f"machine: {os.cpu_count()} CPUs, load {os.getloadavg()}, core {args.core}", flush=True)
        warm_cache("ours", [program], args, caches["ours"])
        warm_cache("peer", [peer], args, caches["peer"])
        starts = {"ours": {}, "peer": {}}
        for i in range(args.starts):
            for name in ("ours", "peer") if i % 2 == 0 else ("peer", "ours"):
                empty_start(name, [program if name == "ours" else peer], args, caches[name], starts[name], "start")
        for pages in [int(p) for p in args.pages.split(",")]:
            if args.spelling_only:
                spelling_rows(program, peer, files, pages, args, caches)
                continue
            subprocess.run([os.path.join(args.build, "ProgramBenchFiles"), files, str(pages)], check=True,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            rtf, html = (os.path.join(files, f"p{pages}.{e}") for e in ("rtf", "html"))
            suite_rtf, suite_html = (os.path.join(files, f"s{pages}.{e}") for e in ("rtf", "html"))
            if shutil.which("soffice"):
                suite_rtf_of(rtf, suite_rtf, args.build)
                subprocess.run([os.path.join(args.build, "ProgramBenchFiles"), "--html-of", suite_rtf, suite_html],
                               check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            else:
                print("no soffice: the open (suite RTF) row is left out", flush=True)
                suite_rtf = None
            ours, theirs = ({k: list(v) for k, v in starts[n].items()} for n in ("ours", "peer"))
            for r in range(args.rounds):
                order = [("ours", ours), ("peer", theirs)]
                if r % 2:
                    order.reverse()
                for name, res in order:
                    if name == "ours":
                        one_program(name, [program], [program, rtf], {"TAVRELOPAD_CARET_AT": "0.5"}, args,
                                    caches[name], res)
                        if suite_rtf:
                            open_only(name, [program, suite_rtf], {}, args, caches[name], res, "open (suite RTF)")
                            page_down_only(name, [program, suite_rtf], {"TAVRELOPAD_CARET_AT": "0.5"}, args,
                                           caches[name], res, "page down (suite RTF)")
                    else:
                        one_program(name, [peer], [peer, html, "--caret-at", "0.5"], {}, args, caches[name], res)
                        if suite_rtf:
                            open_only(name, [peer, suite_html], {}, args, caches[name], res, "open (suite RTF)")
                            page_down_only(name, [peer, suite_html, "--caret-at", "0.5"], {}, args, caches[name],
                                           res, "page down (suite RTF)")
                print(f"round {r + 1} of {args.rounds} done ({pages} pages), load {os.getloadavg()[0]:.1f}",
                      flush=True)
            print(f"\n{pages} pages, medians of {args.rounds} rounds ({args.keys} keys and Page Downs a round):\n")
            print("| measure | ours | plain widget program | ratio |")
            print("|---|---|---|---|")
            for k in ours:
                if k not in theirs:
                    continue
                a, b = statistics.median(ours[k]), statistics.median(theirs[k])
                ratio = a / b if b else float("inf")
                unit = "" if k.endswith("%") or k.endswith("MB") or k.endswith("faults") else " ms"
                print(f"| {k} | {a:.2f}{unit} | {b:.2f}{unit} | {ratio:.2f} |")
            print(flush=True)
            if not args.no_spelling:
                spelling_rows(program, peer, files, pages, args, caches)
    finally:
        shutil.rmtree(files, ignore_errors=True)


if __name__ == "__main__":
    main()
