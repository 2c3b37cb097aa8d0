"""The search targets of bench/run: regular expressions and literal words through tessarow-cli end to
end, against grep -P reading the same files and against the bare job of a literal search
(bench/search_baseline.cpp), each pinned to the same two cores (BENCH_CPUS, default 0,1) with
TESSAROW_THREADS=2, and the peak memory of one long text
streamed. Called from compare.py with that module, whose helpers and tables it fills.
"""
import os
import subprocess
import zipfile

from pinned_runs import CPUS, PIN, by_turns, present_folders, same_output

REGEXES = (r"\w+ness", r"[a-z]+tion\b", r"(?:un|in)\w+able")
LITERALS = (("freedom", 0.8), ("tariff", 0.8), ("the", 0.6))
REGEX_TARGET = 0.5


def quoted(text):
    return "'" + text.replace("'", "'\\''") + "'"


def cell(text):
    """A text for a cell of the markdown tables, whose columns a vertical line would split."""
    return text.replace("|", "\\|")


def count_of(out):
    try:
        return int(out.split()[0])
    except (IndexError, ValueError):
        return None


def same_count_check(ours_lines, grep_count, base_lines=None):
    """Our rows (lines less the header) against grep's matches and the bare job's rows."""
    if ours_lines is None or grep_count is None:
        return ""
    rows = ours_lines - 1
    text = f"{'same' if rows == grep_count else 'DIFFERENT'} matches as grep ({rows} vs {grep_count})"
    if base_lines is not None:
        text += f"; {'same' if base_lines == ours_lines else 'DIFFERENT'} line count as the bare job"
    return text


def count(cmd, env):
    """The number `cmd | wc -l` prints, from one run outside the timed ones."""
    p = subprocess.run(["bash", "-o", "pipefail", "-c", f"{cmd} | wc -l"], capture_output=True, text=True, env=env)
    return count_of(p.stdout) if p.returncode == 0 else None


def one_line_chinese(c, path, size):
    """Chinese text without a line break: the treebank sample's sentences and the declaration's two
    Chinese members joined, repeated to `size` bytes (built once, beside the other corpora)."""
    if os.path.exists(path) and os.path.getsize(path) >= size - 4:
        return path
    with zipfile.ZipFile(os.path.join(c.SHARED, "sinica_treebank.zip")) as z:
        text = z.read("sinica_treebank/raw").decode("utf-8")
    with zipfile.ZipFile(os.path.join(c.SHARED, "udhr2.zip")) as z:
        for member in ("udhr2/cmn_hans.txt", "udhr2/cmn_hant.txt"):
            text += z.read(member).decode("utf-8")
    piece = text.replace("\r", "").replace("\n", " ").encode("utf-8")
    out = bytearray()
    while len(out) < size:
        out += piece
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out[:size].decode("utf-8", "ignore").encode("utf-8"))
    return path


JIT_EXPRESSIONS = (r"\w+ness", r"[a-z]+tion\b", r"(?:un|in)\w+able", r"\d+", r"\p{Han}+", r"\w+(?=\s+the)")


def jit_table(c):
    """The match walk of each expression both ways over real corpora: the same hits, and the time."""
    c.log("Expressions on the JIT and on the interpreter")
    for folder in (c.ENGLISH10, c.CHINESE, c.LATIN):
        for q in JIT_EXPRESSIONS:
            jit = c.bench("count", "--query", q, "--regex", folder, runs=3)
            interpreted = c.bench("count", "--query", q, "--regex", "--interpreted", folder, runs=3)
            same = "" if jit.error or interpreted.error else (
                f"{'same' if jit.facts.get('hits') == interpreted.facts.get('hits') else 'DIFFERENT'} hits "
                f"({jit.facts.get('hits')} vs {interpreted.facts.get('hits')})")
            c.add(f"match walk of {cell(q)}, JIT", c.corpus_label(folder, jit), jit, "the interpreter", interpreted,
                  same)


def run(c, tmp):
    c.log(f"Search targets, two cores (taskset -c {CPUS}, TESSAROW_THREADS=2)")
    env = c.threads_env(2)
    baseline = os.path.join(c.BUILD, "bench", "search_baseline")
    folders = [c.ENGLISH200] if c.QUICK else [c.ENGLISH200, os.path.join(c.CORPORA, "english1000")]
    for folder in present_folders(c, folders, "searches over"):
        label = c.corpus_label(folder)
        # Ours and each baseline by turns, three times at 1 GB and five at 200 MB.
        runs = 5 if folder == c.ENGLISH200 else 3
        size = c.folder_bytes(folder)
        for q in REGEXES:
            ours_cmd = f"{PIN} {c.CLI} search --regex --query {quoted(q)} {folder}"
            grep_cmd = f"{PIN} grep -raoiP {quoted(chr(92) + 'b(?:' + q + ')' + chr(92) + 'b')} {folder}"
            ours, grep = by_turns(c, f"{ours_cmd} | wc -l", f"{grep_cmd} | wc -l", runs, env)
            ours.text_bytes = size
            check = same_count_check(count(ours_cmd, env), count(grep_cmd, env))
            c.add(f"tessarow-cli search --regex {cell(q)}, 2 cores", label, ours, "grep -raoiP (same files)", grep,
                  check)
            r = c.ratio(ours, grep)
            c.TARGETS.append((f"{cell(q)} over {os.path.basename(folder)} through tessarow-cli ≥ {REGEX_TARGET}× grep -P "
                              f"(2 cores)", f"{c.fmt(r, 2)}× ({c.fmt(ours.wall)} s against {c.fmt(grep.wall)} s; "
                              f"{c.fmt(c.cpu_ratio(ours, grep), 2)}× by CPU time); {check}" if r else "not measured",
                              c.verdict(r, REGEX_TARGET)))
        for q, target in LITERALS:
            ours_cmd = f"{PIN} {c.CLI} search --query {q} {folder}"
            grep_cmd = f"{PIN} grep -raoiP '\\b(?:{q})\\b' {folder}"
            base_cmd = f"{PIN} {baseline} {q} {folder} 2"
            ours, grep = by_turns(c, f"{ours_cmd} | wc -l", f"{grep_cmd} | wc -l", runs, env)
            ours_again, base = by_turns(c, f"{ours_cmd} | wc -l", f"{base_cmd} | wc -l", runs, env)
            ours.text_bytes = ours_again.text_bytes = size
            check = same_count_check(count(ours_cmd, env), count(grep_cmd, env), count(base_cmd, env))
            if q != "the" or folder == c.ENGLISH200:
                same = same_output(ours_cmd, base_cmd, tmp, env)
                if same is not None:
                    check += f"; {'the very same bytes' if same else 'DIFFERENT bytes'} as the bare job"
            c.add(f"tessarow-cli search {q}, 2 cores", label, ours, "grep -raoiP (same files)", grep, check)
            c.add(f"tessarow-cli search {q}, 2 cores", label, ours_again, "bare-job search (same lines, 2 threads)",
                  base)
            r = c.ratio(ours, grep)
            c.TARGETS.append((f"\"{q}\" over {os.path.basename(folder)} through tessarow-cli ≥ {target}× grep -P "
                              f"(2 cores)", f"{c.fmt(r, 2)}× ({c.fmt(ours.wall)} s against {c.fmt(grep.wall)} s; "
                              f"{c.fmt(c.cpu_ratio(ours, grep), 2)}× by CPU time); "
                              f"{c.fmt(c.ratio(ours_again, base), 2)}× the bare job ({c.fmt(base.wall)} s)"
                              if r else "not measured", c.verdict(r, target)))
    jit_table(c)
    if c.QUICK:
        return
    # One long text streamed within itself: twice the text plus a fixed buffer, whatever the output.
    chinese = one_line_chinese(c, os.path.join(c.BUILD, "corpora-search", "chinese40.txt"), 40 * c.MB)
    for name, path, args in (("40 MB Chinese text in one line, --span 100, 的", chinese,
                              ["--span", "100", "--query", "\u7684"]),
                             ("100 MB English text, the", c.joined(c.ENGLISH), ["--query", "the"]),
                             ("100 MB English text, --span 100, the", c.joined(c.ENGLISH),
                              ["--span", "100", "--query", "the"])):
        if not os.path.exists(path):
            continue
        size = os.path.getsize(path)
        rss, err = c.peak_rss(["taskset", "-c", CPUS, c.CLI, "search", *args, path], env=env)
        c.add_memory(f"tessarow-cli search, one long text: {name}", os.path.basename(path), size, rss, err)
        fixed = 64 * c.MB
        c.TARGETS.append((f"one long text streamed ({name}) within 2× the text + a fixed buffer (64 MB)",
                          f"{rss / c.MB:.0f} MB, {rss / size:.2f}× the text" if rss else f"not measured: {err}",
                          "met" if rss and rss <= 2 * size + fixed else ("missed" if rss else "not measured")))
