#!/usr/bin/env python3
"""Runs the benchmarks and their baselines side by side and writes bench/RESULTS.md.

Every figure of ours is the median of several runs of tessarow-bench (the engine's public
operations) or of tessarow-cli; every baseline runs in the same invocation over the same files.
Set BENCH_QUICK=1 for a short smoke run over the 10 MB English corpus (it writes build-bench/RESULTS-quick.md).
"""
import json
import os
import platform
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

import annotated_targets
import scale_targets
import search_targets

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("BENCH_BUILD_DIR", os.path.join(ROOT, "build-bench"))
CORPORA = os.path.join(BUILD, "corpora")
BENCH = os.path.join(BUILD, "bench", "tessarow-bench")
CLI = os.path.join(BUILD, "cli", "tessarow-cli")
SEGMENT_BENCH = os.path.join(BUILD, "bench", "tessarow-segment-bench")
WINDOW_PATH_BENCH = os.path.join(BUILD, "bench", "window_path_bench")
SHARED = os.environ.get("TESSAROW_CORPORA", os.path.join(ROOT, "..", "shared", "corpora"))
QUICK = os.environ.get("BENCH_QUICK") == "1"
# BENCH_ONLY=search runs only the search targets (bench/search_targets.py) and writes
# bench/RESULTS-search.md, BENCH_ONLY=scale only the list, thread, memory and window targets
# (bench/scale_targets.py) into bench/RESULTS-scale.md; the whole run writes the same rows into
# bench/RESULTS.md.
ONLY = os.environ.get("BENCH_ONLY", "")
MB = 1_000_000
C_LOCALE = dict(os.environ, LC_ALL="C")

ENGLISH = os.path.join(CORPORA, "english10" if QUICK else "english")
ENGLISH_ZIP = os.path.join(CORPORA, "english.zip")
ENGLISH10 = os.path.join(CORPORA, "english10")
# The end-to-end runs at scale: a folder of about 8,000 small files and a 200 MB search.
ENGLISH40 = os.path.join(CORPORA, "english10" if QUICK else "english40")
ENGLISH200 = os.path.join(CORPORA, "english10" if QUICK else "english200")
CHINESE = os.path.join(CORPORA, "chinese")
LATIN = os.path.join(CORPORA, "latin")
LEVELS = os.path.join(CORPORA, "levels")
REFERENCE = os.path.join(CORPORA, "reference")

RUNS = 2 if QUICK else 5  # our figures
SLOW_RUNS = 1 if QUICK else 2  # slow baselines (sort, Python)
FAST_RUNS = 2 if QUICK else 3  # grep, cat, unzip


def log(*args):
    print(*args, file=sys.stderr, flush=True)


# ---------------------------------------------------------------- measuring

class Figure:
    """The runs of one measured command: medians of wall-clock and CPU time, and its facts."""

    def __init__(self, walls=(), cpus=(), text_bytes=0, facts=None, error=None):
        self.walls, self.cpus, self.text_bytes = list(walls), list(cpus), text_bytes
        self.facts = facts or {}
        self.error = error

    @property
    def wall(self):
        return statistics.median(self.walls) if self.walls else None

    @property
    def cpu(self):
        return statistics.median(self.cpus) if self.cpus else None

    def mbps(self, text_bytes=None):
        size = text_bytes or self.text_bytes
        return size / MB / self.wall if self.wall else None


def bench(op, *args, runs=RUNS):
    cmd = [BENCH, op, "--repeat", str(runs), *args]
    log("  ours:", " ".join(os.path.relpath(a, ROOT) if a.startswith("/") else a for a in cmd[1:]))
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode != 0:
        return Figure(error=(p.stderr.strip().splitlines() or ["failed"])[-1])
    samples = [json.loads(line) for line in p.stdout.splitlines() if line.startswith("{")]
    if not samples:
        return Figure(error="no measurement reported")
    facts = {k: v for k, v in samples[-1].items() if k not in ("op", "run", "wall", "cpu", "text_bytes")}
    return Figure([s["wall"] for s in samples], [s["cpu"] for s in samples], samples[-1]["text_bytes"], facts)


def bench_samples(program, *args, env=None, pin=None):
    """The reported runs of one of the smaller benchmark programs, grouped by their "op"; pinned to
    the processors `pin` names (taskset's list) when given."""
    log("  ours:", os.path.basename(program), " ".join(os.path.relpath(a, ROOT) if a.startswith("/") else a
                                                        for a in args))
    p = subprocess.run((["taskset", "-c", pin] if pin else []) + [program, *args], capture_output=True, text=True,
                       env=env)
    if p.returncode != 0:
        return None, (p.stderr.strip().splitlines() or ["failed"])[-1]
    groups = {}
    for line in p.stdout.splitlines():
        if line.startswith("{"):
            sample = json.loads(line)
            groups.setdefault(sample["op"], []).append(sample)
    return groups, None


def shell(cmd, runs, env=None):
    """Times a shell command (all its processes); returns the figure and the last standard output."""
    log("  baseline:", cmd.replace(CORPORA + "/", ""))
    walls, cpus, out = [], [], ""
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.perf_counter()
        p = subprocess.run(["bash", "-o", "pipefail", "-c", cmd], capture_output=True, text=True, env=env,
                           errors="replace")
        t1 = time.perf_counter()
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if p.returncode != 0:
            return Figure(error=(p.stderr.strip().splitlines() or ["failed"])[-1]), ""
        walls.append(t1 - t0)
        cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
        out = p.stdout + p.stderr
    return Figure(walls, cpus), out


def txt_files(folder):
    # -H: a corpus folder named by a link (a cache shared between builds) is read, as our import reads it.
    return f"find -H {folder} -name '*.txt' -print0 | sort -z | xargs -0 cat"


def joined(folder):
    """The folder's texts in one file (built beside the folder): text tools then read one cached
    file, as our timed operations read texts that are already imported."""
    return folder.rstrip("/") + ".txt"


def coreutils_list(folder, out):
    return (f"tr -cs 'A-Za-z0-9-' '\\n' < {joined(folder)} | tr 'A-Z' 'a-z' | sort | uniq -c | sort -rn"
            f" > {out}")


def grep_count(folder, expression):
    # grep fails when it finds nothing; a count of 0 is still a count.
    return f"{{ grep -aoiP '\\b(?:{expression})\\b' {joined(folder)} || true; }} | wc -l"


def peak_rss(cmd, env=None):
    """Maximum resident set size in bytes of one run of cmd, read from /usr/bin/time -v."""
    log("  memory:", " ".join(os.path.basename(c) for c in cmd))
    p = subprocess.run(["/usr/bin/time", "-v", *cmd], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       text=True, env=env)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr)
    if p.returncode != 0 or not m:
        return None, (p.stderr.strip().splitlines() or ["failed"])[0]
    return int(m.group(1)) * 1024, None


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(r, f)) for r, _, fs in os.walk(folder) for f in fs if f.endswith(".txt"))


# ---------------------------------------------------------------- the table

ROWS = []     # (measurement, corpus, figure, baseline name, baseline figure, check)
TARGETS = []  # (target, figure text, verdict)


def fmt(x, digits=3):
    return "–" if x is None else f"{x:.{digits}f}"


def add(measurement, corpus, ours, baseline_name="", baseline=None, check=""):
    ROWS.append((measurement, corpus, ours, baseline_name, baseline, check))


def ratio(ours, baseline):
    """How many times faster ours is than the baseline (above 1: faster), by median wall time."""
    if ours is None or baseline is None or ours.wall is None or baseline.wall is None or ours.error:
        return None
    return baseline.wall / ours.wall


def cpu_ratio(ours, baseline):
    if ours.error or baseline.error or not ours.cpu or not baseline.cpu:
        return None
    return baseline.cpu / ours.cpu


def render_rows():
    lines = ["| Measurement | Corpus | Runs | Median s | CPU s | MB/s | Baseline | Baseline runs | Baseline median s "
             "| Baseline CPU s | Speed ratio | CPU ratio | Check |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for measurement, corpus, ours, bname, base, check in ROWS:
        if base is None:
            theirs = "| | | |"
        elif base.error:
            theirs = f"| – | failed: {base.error} | |"
        else:
            theirs = f"| {len(base.walls)} | {fmt(base.wall)} | {fmt(base.cpu)} |"
        if ours.error:
            lines.append(f"| {measurement} | {corpus} | – | not available: {ours.error} | | | {bname} {theirs} | | "
                         f"{check} |")
            continue
        r = ratio(ours, base)
        cpu_r = cpu_ratio(ours, base) if r else None
        lines.append(
            f"| {measurement} | {corpus} | {len(ours.walls)} | {fmt(ours.wall)} | {fmt(ours.cpu)} | "
            f"{fmt(ours.mbps(), 1)} | {bname} {theirs} {(fmt(r, 2) + '×') if r else ''} | "
            f"{(fmt(cpu_r, 2) + '×') if cpu_r else ''} | {check} |")
    return "\n".join(lines)


# ---------------------------------------------------------------- checks of equal results

def counter_summary(text):
    m = re.search(r"tokens=(\d+) types=(\d+)", text)
    return (int(m.group(1)), int(m.group(2))) if m else None


def pipeline_summary(path):
    """(tokens, types) of the coreutils output, leaving out the empty term that a leading
    separator produces."""
    tokens = types = 0
    with open(path, encoding="latin-1") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                tokens += int(parts[0])
                types += 1
    return tokens, types


def list_check(ours, expected, who):
    if ours.error or not expected:
        return ""
    same = ours.facts.get("total") == expected[0] and ours.facts.get("rows") == expected[1]
    return (f"{who}: {'same' if same else 'DIFFERENT'} tokens/types "
            f"({ours.facts.get('total')}/{ours.facts.get('rows')} vs {expected[0]}/{expected[1]})")


def hits_check(ours, grep_out):
    if ours.error:
        return ""
    try:
        theirs = int(grep_out.split()[0])
    except (IndexError, ValueError):
        return ""
    mine = ours.facts.get("rows", ours.facts.get("hits"))
    return f"{'same' if mine == theirs else 'DIFFERENT'} matches ({mine} vs {theirs})"


# ---------------------------------------------------------------- the benchmarks

def corpus_label(folder, figure=None):
    size = figure.text_bytes if figure and figure.text_bytes else folder_bytes(folder)
    return f"{os.path.basename(folder)} ({size / MB:.1f} MB)"


def list_benchmarks(tmp):
    log("Frequency lists")
    one = bench("list", "--n", "1", ENGLISH)
    pipe_out = os.path.join(tmp, "coreutils.txt")
    coreutils, _ = shell(coreutils_list(ENGLISH, pipe_out), SLOW_RUNS, env=C_LOCALE)
    python, py_out = shell(f"python3 {ROOT}/bench/counter_baseline.py english {joined(ENGLISH)} > /dev/null",
                           SLOW_RUNS)
    label = corpus_label(ENGLISH, one)
    add("fast_list N=1, cold", label, one, "coreutils tr|sort|uniq (LC_ALL=C)", coreutils,
        list_check(one, pipeline_summary(pipe_out) if not coreutils.error else None, "coreutils"))
    add("fast_list N=1, cold", label, one, "Python Counter", python,
        list_check(one, counter_summary(py_out), "Python"))
    r = ratio(one, coreutils)
    TARGETS.append(("fast_list N=1 over ~100 MB English ≥ 20× the coreutils pipeline",
                    f"{fmt(r, 1)}× by wall time, {fmt(cpu_ratio(one, coreutils), 1)}× by CPU time" if r
                    else "not measured", verdict(r, 20)))
    TARGETS.append(("fast_list N=1 over ~100 MB English ≥ 200 MB/s",
                    f"{fmt(one.mbps(), 1)} MB/s by wall time, {fmt(one.text_bytes / MB / one.cpu, 1)} MB/s by CPU "
                    f"time" if not one.error else "not measured",
                    verdict(None if one.error else one.mbps(), 200)))
    extra_statistics_benchmark(label)
    add("fast_list N=1, warm (identical request)", label, bench("list", "--n", "1", "--mode", "warm", ENGLISH))
    add("fast_list N=1, warm (subcorpus labels changed)", label,
        bench("list", "--n", "1", "--mode", "regroup", ENGLISH, runs=3))
    # The slow path of N > 1 runs an order of magnitude slower; 10 MB keeps the whole run in minutes.
    three = bench("list", "--n", "3", ENGLISH10, runs=3)
    add("fast_list N=3, cold", corpus_label(ENGLISH10, three), three)
    add("fast_list N=3, warm (identical request)", corpus_label(ENGLISH10, three),
        bench("list", "--n", "3", "--mode", "warm", ENGLISH10, runs=3))

    for folder, pattern in ((CHINESE, "chinese"), (LATIN, "english")):
        f1 = bench("list", "--n", "1", folder)
        py, out = shell(f"python3 {ROOT}/bench/counter_baseline.py {pattern} {folder} > /dev/null", SLOW_RUNS)
        add("fast_list N=1, cold", corpus_label(folder, f1), f1, "Python Counter", py,
            list_check(f1, counter_summary(out), "Python"))
        f3 = bench("list", "--n", "3", folder, runs=3)
        add("fast_list N=3, cold", corpus_label(folder, f3), f3)


def extra_statistics_benchmark(label):
    """The list with its dispersion columns against the same list without them, cold, by turns in one
    process, so that both meet the same load."""
    groups, err = bench_samples(BENCH, "list", "--n", "1", "--mode", "extra-paired", "--repeat", str(RUNS), ENGLISH)
    figures = {}
    for op in ("list-cold", "list-cold-extra"):
        samples = (groups or {}).get(op, [])
        figures[op] = (Figure([s["wall"] for s in samples], [s["cpu"] for s in samples], samples[-1]["text_bytes"],
                              {"rows": samples[-1].get("rows"), "total": samples[-1].get("total")})
                       if samples else Figure(error=err or "no measurement reported"))
    plain, extra = figures["list-cold"], figures["list-cold-extra"]
    same = not plain.error and not extra.error and plain.facts == extra.facts
    add("fast_list N=1, cold, extra statistics", label, extra, "the same list without them (by turns)", plain,
        f"{'same' if same else 'DIFFERENT'} rows and total")
    cost = None if plain.error or extra.error else extra.wall / plain.wall
    cpu_cost = None if plain.error or extra.error else extra.cpu / plain.cpu
    TARGETS.append(("extra statistics over ~100 MB English (list, N = 1) cost ≤ 1.5× the plain list",
                    f"{fmt(cost, 2)}× by wall time, {fmt(cpu_cost, 2)}× by CPU time (medians of {len(extra.walls)} "
                    f"runs by turns)" if cost else "not measured",
                    "not measured" if cost is None else ("met" if cost <= 1.5 else "missed")))


def verdict(value, at_least):
    if value is None:
        return "not measured"
    return "met" if value >= at_least else "missed"


def search_benchmarks():
    log("Concordances")
    cases = [("literal, moderately rare word", ENGLISH, "freedom", False),
             ("literal, rare word", ENGLISH, "tariff", False),
             ("regular expression", ENGLISH10, r"\w+ness", True),
             ("literal, frequent word", ENGLISH10, "the", False)]
    for what, folder, q, is_regex in cases:
        extra = ["--regex"] if is_regex else []
        conc = bench("search", "--query", q, *extra, folder, runs=3 if folder == ENGLISH10 else RUNS)
        walk = bench("count", "--query", q, *extra, folder)
        grep, out = shell(grep_count(folder, q), FAST_RUNS)
        label = corpus_label(folder, conc)
        name = f"grep -aoiP '\\b(?:{q})\\b' \\| wc -l"
        add(f"concordance ({what}: {q})", label, conc, name, grep, hits_check(conc, out))
        add(f"query match walk only ({q})", label, walk, name, grep, hits_check(walk, out))
        if what.startswith("literal, moderately"):
            # The same matches through the expression library's own walk: a character class that the
            # byte scan does not take apart shows what the scan saves.
            plain = bench("count", "--query", q[:-1] + f"[{q[-1]}]", "--regex", folder)
            add(f"query match walk, library only ({q[:-1]}[{q[-1]}])", label, plain, name, grep,
                hits_check(plain, out))
            r = ratio(conc, grep)
            TARGETS.append(("literal concordance ≥ 0.5× the speed of grep -P counting the same matches",
                            f"{fmt(r, 2)}× (concordance; {fmt(cpu_ratio(conc, grep), 2)}× by CPU time), "
                            f"{fmt(ratio(walk, grep), 2)}× (match walk alone)"
                            if r else "not measured", verdict(r, 0.5)))


def analysis_benchmarks():
    log("Collocation, keywords, vocabulary profile")
    fig = bench("collocation", "--query", "the", ENGLISH10, runs=3)
    add("collocation (node: the, L5/R5)", corpus_label(ENGLISH10, fig), fig)
    fig = bench("keyword", "--reference", REFERENCE, ENGLISH10, runs=3)
    add("keywords against inaugural", corpus_label(ENGLISH10, fig), fig)
    levels = sorted(os.listdir(LEVELS))
    args = [a for name in levels for a in ("--levels", os.path.join(LEVELS, name))]
    fig = bench("levels", *args, ENGLISH10, runs=3)
    add(f"vocabulary profile ({len(levels)} levels: en-basic, dolch)", corpus_label(ENGLISH10, fig), fig)


def import_check(fig):
    return "" if fig.error else f"{fig.facts.get('docs', '?')} documents, {fig.facts.get('errors', '?')} error lines"


def import_benchmarks():
    log("Import")
    folder = bench("import", ENGLISH, runs=3)
    cat, _ = shell(f"{txt_files(ENGLISH)} > /dev/null", FAST_RUNS)
    text_bytes = folder.facts.get("bytes", 0)
    folder.text_bytes = text_bytes
    add("import_paths, folder", corpus_label(ENGLISH, folder), folder, "cat of the files", cat,
        import_check(folder))
    if not QUICK:
        archive = bench("import", ENGLISH_ZIP, runs=3)
        archive.text_bytes = archive.facts.get("bytes", 0)
        unzip, _ = shell(f"unzip -p {ENGLISH_ZIP} > /dev/null", FAST_RUNS)
        add("import_paths, ZIP archive", f"english.zip ({archive.text_bytes / MB:.1f} MB of text)", archive,
            "unzip -p", unzip,
            import_check(archive))
    for folder_path in (CHINESE, LATIN):
        fig = bench("import", folder_path, runs=3)
        fig.text_bytes = fig.facts.get("bytes", 0)
        add("import_paths, folder", corpus_label(folder_path, fig), fig, check=import_check(fig))


def cli_benchmarks(tmp):
    log("tessarow-cli end to end")
    text_bytes = folder_bytes(ENGLISH)
    ours, _ = shell(f"{CLI} list --format tsv {ENGLISH} > /dev/null", SLOW_RUNS)
    ours.text_bytes = text_bytes
    add("tessarow-cli list (import + list + output)", corpus_label(ENGLISH), ours)
    ours, out = shell(f"{CLI} search --query freedom --format tsv {ENGLISH} | tail -n +2 | wc -l", SLOW_RUNS)
    ours.text_bytes = text_bytes
    ours.facts["rows"] = int(out.split()[0]) if out.split() and out.split()[0].isdigit() else None
    add("tessarow-cli search freedom (import + search + output)", corpus_label(ENGLISH), ours)
    # A batch search over many items: every 11th word of the large English word list, 20,000 items.
    items = os.path.join(tmp, "items.txt")
    with zipfile.ZipFile(os.path.join(SHARED, "words.zip")) as z:
        words = z.read("words/en").decode("utf-8").splitlines()
    with open(items, "w", encoding="utf-8") as f:
        f.write("\n".join(words[::11][:20000]) + "\n")
    inaugural = os.path.join(SHARED, "inaugural.zip")
    ours, out = shell(f"{CLI} search --items {items} --format tsv {inaugural} | tail -n +2 | wc -l", SLOW_RUNS)
    ours.facts["rows"] = int(out.split()[0]) if out.split() and out.split()[0].isdigit() else None
    add("tessarow-cli search --items, 20,000 items (import + batch search + output)", "inaugural.zip", ours,
        check=f"{ours.facts['rows']} lines" if ours.facts.get("rows") is not None else "")


def segmentation_benchmarks():
    """Chinese word segmentation: agreement with the treebank sample's hand-segmented words, and speed."""
    log("Chinese word segmentation")
    lines = ["| Tokens compared with the treebank's words | Sentences | Words (treebank) | Words (ours) | Matched "
             "| Precision | Recall | F1 |", "|---|---|---|---|---|---|---|---|"]
    groups, err = bench_samples(SEGMENT_BENCH, "score", os.path.join(SHARED, "sinica_treebank.zip"))
    if err:
        lines.append(f"| not available: {err} | | | | | | | |")
    else:
        for op, what in (("score-segmented", "segmented into words (--segment)"),
                         ("score-runs", "runs of the Chinese pattern (the default)")):
            f = groups[op][-1]
            p = f["matched"] / f["found"] if f["found"] else 0
            r = f["matched"] / f["gold"] if f["gold"] else 0
            f1 = 2 * p * r / (p + r) if p + r else 0
            lines.append(f"| {what} | {f['sentences']} | {f['gold']} | {f['found']} | {f['matched']} | {p:.4f} | "
                         f"{r:.4f} | {f1:.4f} |")
            if op == "score-segmented":
                TARGETS.append(("Chinese segmentation F1 ≥ 0.74 on the treebank's words holding Chinese characters",
                                f"{f1:.4f} (precision {p:.4f}, recall {r:.4f})", verdict(f1, 0.74)))
    groups, err = bench_samples(SEGMENT_BENCH, "speed", "--repeat", str(3 if QUICK else RUNS), CHINESE)
    if err:
        add("tokenize, segmented into words", os.path.basename(CHINESE), Figure(error=err))
    else:
        figs = {op: Figure([s["wall"] for s in v], [s["cpu"] for s in v], v[-1]["text_bytes"],
                           {"tokens": v[-1]["tokens"]}) for op, v in groups.items()}
        seg, runs = figs["tokenize-segmented"], figs["tokenize-runs"]
        add("tokenize every text, segmented into words", corpus_label(CHINESE, seg), seg,
            "runs of the Chinese pattern", runs,
            f"{seg.facts['tokens']} words vs {runs.facts['tokens']} runs")
    return "\n".join(lines)


def memory_benchmarks():
    log("Memory")
    lines = ["| Process | Corpus | UTF-8 text MB | Peak RSS MB | Peak RSS / text size |", "|---|---|---|---|---|"]
    worst = None
    for folder in (ENGLISH, CHINESE, LATIN):
        fig = bench("memory", folder, runs=1)
        if fig.error:
            lines.append(f"| tessarow-bench memory | {os.path.basename(folder)} | | not available: {fig.error} | |")
            continue
        size = fig.text_bytes
        for stage, key in (("after import", "rss_loaded"), ("after import and list", "rss_listed")):
            rss = fig.facts[key]
            lines.append(f"| engine {stage} | {os.path.basename(folder)} | {size / MB:.1f} | {rss / MB:.1f} | "
                         f"{rss / size:.2f} |")
        worst = max(worst or 0, fig.facts["rss_listed"] / size)
        lines.append(f"| engine process before loading | {os.path.basename(folder)} | | "
                     f"{fig.facts['rss_start'] / MB:.1f} | |")
        rss, err = peak_rss([CLI, "list", "--format", "tsv", folder])
        if rss:
            lines.append(f"| tessarow-cli list (/usr/bin/time -v) | {os.path.basename(folder)} | {size / MB:.1f} | "
                         f"{rss / MB:.1f} | {rss / size:.2f} |")
            worst = max(worst, rss / size)
        else:
            lines.append(f"| tessarow-cli list | {os.path.basename(folder)} | | not available: {err} | |")
        if folder == CHINESE:
            TARGETS.append(("peak memory of tessarow-cli list over the ~20 MB Chinese corpus < 3× its text",
                            f"{fmt(rss / size, 2)}×" if rss else "not measured",
                            "not measured" if not rss else ("met" if rss / size < 3 else "missed")))
    for process, corpus, size, rss, err in MEMORY_ROWS:
        if rss:
            lines.append(f"| {process} | {corpus} | {size / MB:.1f} | {rss / MB:.1f} | "
                         f"{rss / size:.2f} |")
        else:
            lines.append(f"| {process} | {corpus} | | not available: {err} | |")
    TARGETS.append(("peak memory of a loaded corpus and its list < 3× its UTF-8 size",
                    f"worst {fmt(worst, 2)}×" if worst else "not measured",
                    "not measured" if worst is None else ("met" if worst < 3 else "missed")))
    return "\n".join(lines)


def threads_env(count):
    """The environment that fixes the engine's thread count (TESSAROW_THREADS)."""
    return dict(os.environ, TESSAROW_THREADS=str(count))


def peak_text_ratio(cmd, text_bytes, env=None):
    """(peak RSS in bytes, peak / text size, error) of one run of cmd under /usr/bin/time -v."""
    rss, err = peak_rss(cmd, env)
    return (rss, rss / text_bytes, None) if rss else (None, None, err)


def scale_benchmarks():
    """The command-line runs at scale, each beside its baseline in the same invocation."""
    log("tessarow-cli at scale")
    # The list of a folder of many small files, end to end, against the coreutils pipeline.
    size = folder_bytes(ENGLISH40)
    files = sum(1 for _, _, fs in os.walk(ENGLISH40) for f in fs if f.endswith(".txt"))
    label = f"{os.path.basename(ENGLISH40)} ({size / MB:.1f} MB, {files} files)"
    ours, _ = shell(f"{CLI} list --format tsv {ENGLISH40} > /dev/null", RUNS)
    ours.text_bytes = size
    one, _ = shell(f"{CLI} list --format tsv {ENGLISH40} > /dev/null", FAST_RUNS, env=threads_env(1))
    one.text_bytes = size
    coreutils, _ = shell(coreutils_list(ENGLISH40, "/dev/null"), SLOW_RUNS, env=C_LOCALE)
    add("tessarow-cli list (import + list + output)", label, ours, "coreutils tr|sort|uniq (LC_ALL=C)", coreutils)
    add("tessarow-cli list, one thread", label, one, "the same, all cores", ours)
    nothing, _ = shell(f"{CLI} search --query zzzqqxxj --format tsv {ENGLISH40} > /dev/null", RUNS)
    nothing.text_bytes = size
    add("tessarow-cli search finding nothing (import alone)", label, nothing)
    r = ratio(ours, coreutils)
    TARGETS.append(("tessarow-cli list over the ~40 MB folder ≥ 20× the coreutils pipeline",
                    f"{fmt(r, 1)}× by wall time, {fmt(cpu_ratio(ours, coreutils), 1)}× by CPU time" if r
                    else "not measured", verdict(r, 20)))
    TARGETS.append(("tessarow-cli list over the ~40 MB folder ≥ 200 MB/s end to end",
                    f"{fmt(ours.mbps(), 1)} MB/s" if not ours.error else "not measured",
                    verdict(None if ours.error else ours.mbps(), 200)))
    rss, per_text, err = peak_text_ratio([CLI, "list", "--format", "tsv", ENGLISH40], size)
    add_memory("tessarow-cli list (/usr/bin/time -v)", os.path.basename(ENGLISH40), size, rss, err)

    # A concordance of a frequent word at scale, rows written as they are found.
    size = folder_bytes(ENGLISH200)
    label = corpus_label(ENGLISH200)
    cmd = f"{CLI} search --query the --format tsv {ENGLISH200} | tail -n +2 | wc -l"
    ours, out = shell(cmd, FAST_RUNS)
    ours.text_bytes = size
    ours.facts["rows"] = int(out.split()[0]) if out.split() and out.split()[0].isdigit() else None
    grep, grep_out = shell(grep_count(ENGLISH200, "the"), FAST_RUNS)
    add("tessarow-cli search the (import + search + output)", label, ours, "grep -aoiP '\\b(?:the)\\b' \\| wc -l",
        grep, hits_check(ours, grep_out))
    r = ratio(ours, grep)
    TARGETS.append(("concordance of \"the\" over ~200 MB through tessarow-cli ≥ 0.2× grep -P",
                    f"{fmt(r, 2)}× by wall time, {fmt(cpu_ratio(ours, grep), 2)}× by CPU time" if r
                    else "not measured", verdict(r, 0.2)))
    rss, per_text, err = peak_text_ratio([CLI, "search", "--query", "the", "--format", "tsv", ENGLISH200], size)
    add_memory("tessarow-cli search the (/usr/bin/time -v)", os.path.basename(ENGLISH200), size, rss, err)
    TARGETS.append(("peak memory of that concordance < 3× the text",
                    f"{fmt(per_text, 2)}×" if per_text else "not measured",
                    "not measured" if per_text is None else ("met" if per_text < 3 else "missed")))

    # The same search the window's way: worker, transfer of the table, the window's copy.
    groups, err = bench_samples(WINDOW_PATH_BENCH, ENGLISH200, "the")
    if err:
        add_memory("window's path: worker + window", os.path.basename(ENGLISH200), size, None, err)
        TARGETS.append(("the window's path of that concordance < 3× the text, both processes together",
                        "not measured", "not measured"))
    else:
        f = groups["window-path"][-1]
        add_memory("window's path: the window's process", os.path.basename(ENGLISH200), size, f["rss_window"], None)
        add_memory("window's path: the worker process", os.path.basename(ENGLISH200), size, f["rss_worker"], None)
        both = (f["rss_window"] + f["rss_worker"]) / size
        TARGETS.append(("the window's path of that concordance < 3× the text, both processes together",
                        f"{both:.2f}× ({f['rows']} rows)", "met" if both < 3 else "missed"))

    # An expression bound by the library's interpreted walk, on one thread and on every core.
    size = folder_bytes(ENGLISH)
    label = corpus_label(ENGLISH)
    cmd = f"{CLI} search --regex --query '\\w+ness' --format tsv {ENGLISH} | tail -n +2 | wc -l"
    one, _ = shell(cmd, FAST_RUNS, env=threads_env(1))
    every, out = shell(cmd, FAST_RUNS)
    for fig in (one, every):
        fig.text_bytes = size
    every.facts["rows"] = int(out.split()[0]) if out.split() and out.split()[0].isdigit() else None
    grep, grep_out = shell(grep_count(ENGLISH, r"\w+ness"), FAST_RUNS)
    name = "grep -aoiP '\\b(?:\\w+ness)\\b' \\| wc -l"
    add("tessarow-cli search \\w+ness, one thread", label, one, name, grep)
    add("tessarow-cli search \\w+ness, all cores", label, every, name, grep, hits_check(every, grep_out))
    add("tessarow-cli search \\w+ness, all cores", label, every, "the same, one thread", one)
    TARGETS.append(("\\w+ness through tessarow-cli: speed-up of all cores over one thread (quoted, no bound)",
                    f"{fmt(ratio(every, one), 2)}× ({fmt(ratio(every, grep), 2)}× grep -P; one thread "
                    f"{fmt(ratio(one, grep), 2)}×)" if ratio(every, one) else "not measured", "quoted"))
    for what, extra in (("collocation (node: the, L5/R5)", ["collocation", "--query", "the"]),
                        ("distribution of the", ["distribution", "--query", "the"])):
        cmd = f"{CLI} {' '.join(extra)} --format tsv {ENGLISH10} > /dev/null"
        one, _ = shell(cmd, FAST_RUNS, env=threads_env(1))
        every, _ = shell(cmd, FAST_RUNS)
        add(f"tessarow-cli {what}, all cores", corpus_label(ENGLISH10), every, "the same, one thread", one)


MEMORY_ROWS = []  # extra rows of the memory table: (process, corpus, text bytes, peak bytes or None, error)


def add_memory(process, corpus, text_bytes, rss, err):
    MEMORY_ROWS.append((process, corpus, text_bytes, rss, err))


# ---------------------------------------------------------------- the machine

def machine():
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kb = int(f.readline().split()[1])
    compiler = "unknown"
    cache = os.path.join(BUILD, "CMakeCache.txt")
    build_type = "unknown"
    if os.path.exists(cache):
        text = open(cache).read()
        m = re.search(r"CMAKE_CXX_COMPILER:\w+=(.*)", text)
        if m:
            compiler = subprocess.run([m.group(1), "--version"], capture_output=True, text=True).stdout.splitlines()[0]
        m = re.search(r"CMAKE_BUILD_TYPE:\w+=(.*)", text)
        build_type = m.group(1) if m else build_type
    return {"cpu": cpu, "cores": len(os.sched_getaffinity(0)), "machine_cores": os.cpu_count(),
            "memory": f"{mem_kb / 1024 / 1024:.1f} GiB",
            "compiler": compiler, "build": build_type, "os": platform.platform(),
            "python": platform.python_version()}


def main():
    for path in (BENCH,):
        if not os.path.exists(path):
            sys.exit(f"{path} is missing; run bench/run, which builds it.")
    started = time.time()
    load_before = os.getloadavg()
    with tempfile.TemporaryDirectory() as tmp:
        segmentation = memory = ""
        if not ONLY:
            import_benchmarks()
            list_benchmarks(tmp)
            search_benchmarks()
            analysis_benchmarks()
            if not QUICK:
                cli_benchmarks(tmp)
            scale_benchmarks()
            annotated_targets.run(sys.modules[__name__])
            segmentation = segmentation_benchmarks()
        if ONLY in ("", "scale"):
            scale_targets.run(sys.modules[__name__], tmp)
        if ONLY in ("", "search"):
            search_targets.run(sys.modules[__name__], tmp)
        memory = memory_benchmarks() if not ONLY else "\n".join(
            f"| {process} | {corpus} | {size / MB:.1f} | {rss / MB:.1f} | {rss / size:.2f} |" if rss
            else f"| {process} | {corpus} | | not available: {err} | |" for process, corpus, size, rss, err in MEMORY_ROWS)
    load_after = os.getloadavg()
    m = machine()
    loaded = max(load_before[0], load_after[0]) > 0.5 * (m["cores"] or 1)
    out = [
        "# Benchmark results",
        "",
        "Generated by `bench/run` (bench/compare.py); do not edit by hand.",
        "",
        "## Machine",
        "",
        f"- CPU: {m['cpu']}; the run was pinned to {m['cores']} of its {m['machine_cores']} cores "
        f"(bench/run: taskset -c {os.environ.get('BENCH_CPUS', '0,1')}, TESSAROW_THREADS="
        f"{os.environ.get('TESSAROW_THREADS', 'unset')}), and every baseline ran on the same cores",
        f"- Memory: {m['memory']}",
        f"- Compiler: {m['compiler']}; build type {m['build']}",
        f"- System: {m['os']}; Python {m['python']}",
        f"- Load average (1 min) {load_before[0]:.2f} before and {load_after[0]:.2f} after the run; "
        f"whole run {time.time() - started:.0f} s.",
    ]
    if loaded:
        out.append("- **These figures were taken on a shared, loaded machine** (other builds ran at the same "
                   "time): wall-clock medians are noisy and pessimistic; the CPU column (user + system time of "
                   "the measured process, or of every process of a baseline pipeline) is steadier.")
    out += [
        "",
        "## How to read the table",
        "",
        "- Ours: `tessarow-bench` calls the engine's public operations (`import_paths`, `fast_list` with a "
        "`ListCache`, `analyze`) in one process; the corpus is imported once, outside the timed part, except "
        "for the import rows. The `tessarow-cli` rows time the whole command.",
        "- Median s is the median wall-clock time of the runs; CPU s the median CPU time; MB/s the UTF-8 text "
        "size (10^6 bytes) divided by the median wall time.",
        "- Speed ratio = baseline median / our median wall time: above 1 we are faster. CPU ratio: the same "
        "with CPU time, which the load of other processes disturbs less.",
        "- Search baselines count matches with `grep -aoiP ... | wc -l` (one line per match, not per line) in "
        "the C.UTF-8 locale; grep and the coreutils pipeline read the corpus joined into one file "
        "(`english.txt`, a line feed after each text) from the page cache, as our timed operations read texts "
        "that are already imported; the Python script reads the same file (its Chinese and Latin runs read the "
        "folders). The coreutils pipeline runs with LC_ALL=C (byte order, its fastest setting). Check compares "
        "our tokens/types or match counts with the baseline's.",
        "- Cold: a new ListCache for every run. Warm: the same cache, the identical request repeated (answered by "
        "the remembered last list). Labels changed: the same cache, every document's subcorpus label changed "
        "before each run, so the list is merged again from the cached per-document counts (or recounted where "
        "the cache's 1,000,000-type bound evicted them).",
        "",
        "## Results",
        "",
        render_rows(),
        "",
        "## Chinese word segmentation",
        "",
        "Each sentence of the treebank sample (`sinica_treebank/raw`, read in place) has its words joined into "
        "unsegmented text, which is tokenized; the tokens holding Chinese characters are compared with the "
        "sentence's words holding Chinese characters as a bag of words (precision = matched / ours, recall = "
        "matched / treebank).",
        "",
        segmentation,
        "",
        "## Peak resident memory",
        "",
        memory,
        "",
        "## Targets",
        "",
        "| Target | Measured | Status |",
        "|---|---|---|",
        *[f"| {t} | {v} | {s} |" for t, v, s in TARGETS],
        "",
    ]
    notes = os.path.join(ROOT, "bench", "NOTES.md")
    if os.path.exists(notes):
        out += ["## Analysis", "", f"See [NOTES.md](NOTES.md) for profiles and suggestions.", ""]
    target = (os.path.join(BUILD, "RESULTS-quick.md") if QUICK else
              os.path.join(ROOT, "bench", f"RESULTS-{ONLY}.md") if ONLY else os.path.join(ROOT, "bench", "RESULTS.md"))
    with open(target, "w") as f:
        f.write("\n".join(out))
    log(f"Wrote {os.path.relpath(target, ROOT)} in {time.time() - started:.0f} s.")


if __name__ == "__main__":
    main()
