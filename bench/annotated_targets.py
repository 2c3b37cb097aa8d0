"""The annotated corpus's targets of bench/run: about 100 MB of vertical files (bench/make_tagged.py)
held in each process within 3x their size, taken the window's way (bench/annotated_bench: imported
and listed by lemma in one process, searched and collocated by tag in a worker), and tessarow-cli's
list by lemma and search of "the" over them against the same words as plain texts, by turns on the
same two cores; and the token query [lemma="make"] []{0,3} [pos="N.*"] against a plain search of
"make" over the same annotated texts, in one process over texts held (bench/token_query_bench, the
worker's way) and as whole tessarow-cli runs by turns. Called from compare.py with that module,
whose helpers and tables it fills.
"""
import os
import statistics

import pinned_runs

MEMORY_TARGET = 3.0
TOKEN_QUERY_TARGET = 2.0
TOKEN_QUERY = '[lemma="make"] []{0,3} [pos="N.*"]'


def files_bytes(folder):
    return sum(os.path.getsize(os.path.join(r, f)) for r, _, fs in os.walk(folder) for f in fs)


def run(c):
    tagged = os.path.join(c.CORPORA, "tagged")
    plain = os.path.join(c.CORPORA, "tagged-plain")
    program = os.path.join(c.BUILD, "bench", "annotated_bench")
    if c.QUICK or not os.path.isdir(tagged) or not os.path.exists(program):
        return
    c.log("Annotated corpus: the window's path and the command line against the same words as plain texts")
    env = c.threads_env(2)
    size = files_bytes(tagged)
    samples = []
    for _ in range(3):
        groups, err = c.bench_samples(program, tagged, env=env, pin=pinned_runs.CPUS)
        if err:
            c.TARGETS.append(("an annotated corpus of ~100 MB: each process < 3× its files", f"not measured: {err}",
                              "not measured"))
            return
        samples.append(groups["annotated"][-1])
    median = {key: statistics.median(s[key] for s in samples) for key in samples[0] if key != "op"}
    text = median["text_bytes"]
    label = f"tagged ({median['tokens'] / 1e6:.1f} M tokens, {text / c.MB:.0f} MB of text)"
    for stage, key in (("annotated, window's process after import", "rss_window_after_import"),
                       ("annotated, window's process after its list by lemma", "rss_window_after_list"),
                       ("annotated, window's process with the worker's search and collocation", "rss_window"),
                       ("annotated, worker: search of \"the\", collocation by tag", "rss_worker")):
        c.add_memory(stage, label, size, median[key], None)
    worst = max(median["rss_window"], median["rss_worker"]) / size
    c.TARGETS.append(("an annotated corpus of ~100 MB of vertical files: each process < 3× its files",
                      f"window {median['rss_window'] / size:.2f}×, worker {median['rss_worker'] / size:.2f}× "
                      f"({median['rss_window'] / text:.2f}× and {median['rss_worker'] / text:.2f}× its words' text; "
                      f"ids and marks {median['annotation_bytes'] / c.MB:.0f} MB)",
                      "met" if worst < MEMORY_TARGET else "missed"))
    pin = pinned_runs.PIN
    for what, ours, base in (
            ("list by lemma", f"{pin} {c.CLI} list --annotation vertical --count-by lemma --format tsv {tagged}",
             f"{pin} {c.CLI} list --format tsv {plain}"),
            ("search of \"the\"", f"{pin} {c.CLI} search --annotation vertical --query the --format tsv {tagged}",
             f"{pin} {c.CLI} search --query the --format tsv {plain}")):
        a, b = pinned_runs.by_turns(c, f"{ours} > /dev/null", f"{base} > /dev/null", c.RUNS, env)
        a.text_bytes, b.text_bytes = size, files_bytes(plain)
        c.add(f"tessarow-cli {what}, annotated", label, a, "the same words as plain texts", b)
        rss, err = c.peak_rss(["taskset", "-c", pinned_runs.CPUS, *ours.split()[3:]], env)
        c.add_memory(f"tessarow-cli {what}, annotated (/usr/bin/time -v)", label, size, rss, err)
    token_query_run(c, tagged, env)


def token_query_run(c, tagged, env):
    """The token query against the plain search of "make" over the same annotated texts."""
    program = os.path.join(c.BUILD, "bench", "token_query_bench")
    if not os.path.exists(program):
        return
    c.log("Token query against a plain search over the annotated corpus")
    groups, err = c.bench_samples(program, tagged, str(c.RUNS), env=env, pin=pinned_runs.CPUS)
    samples = (groups or {}).get("token_query", [])
    target = f"the token query {TOKEN_QUERY} over ~100 MB of vertical files within {TOKEN_QUERY_TARGET:.0f}× " \
             "a plain search of \"make\""
    if not samples:
        c.TARGETS.append((target, f"not measured: {err}", "not measured"))
        return
    label = f"tagged ({samples[-1]['text_bytes'] / c.MB:.0f} MB of text, {samples[-1]['texts']} texts)"
    facts = f"{samples[-1]['token_lines']} and {samples[-1]['plain_lines']} lines"
    ours = c.Figure([s["token_wall"] for s in samples], [s["token_cpu"] for s in samples], samples[-1]["text_bytes"])
    base = c.Figure([s["plain_wall"] for s in samples], [s["plain_cpu"] for s in samples], samples[-1]["text_bytes"])
    c.add("token query search, texts held (worker's way)", label, ours, "plain search of \"make\" (by turns)", base,
          facts)
    held = statistics.median(s["token_wall"] / s["plain_wall"] for s in samples)
    pin = pinned_runs.PIN
    quoted = "'" + TOKEN_QUERY + "'"
    a, b = pinned_runs.by_turns(
        c, f"{pin} {c.CLI} search --annotation vertical --tokens --query {quoted} --format tsv {tagged} > /dev/null",
        f"{pin} {c.CLI} search --annotation vertical --query make --format tsv {tagged} > /dev/null", c.RUNS, env)
    a.text_bytes = b.text_bytes = files_bytes(tagged)
    c.add("tessarow-cli search --tokens, annotated", label, a, "tessarow-cli search of \"make\"", b)
    whole = None if a.error or b.error else a.wall / b.wall
    worst = max(held, whole or 0)
    c.TARGETS.append((target, f"{held:.2f}× over texts held, " +
                      (f"{whole:.2f}× as whole command-line runs" if whole else "command line not measured"),
                      "met" if worst <= TOKEN_QUERY_TARGET else "missed"))
