"""The list, thread, memory and window targets of bench/run at scale: the engine's thread count
under a pin, tessarow-cli list against the bare job of a list (bench/list_baseline.cpp) printing the
same table, the peak memory of the list, collocation and keywords over 1 GB through tessarow-cli,
the window's path over one 1 GiB text, and the real window (bench/window_path_bench --window) over
400 MB (its whole path: memory) and 1 GB (import, List, search: time and answering input). Every
timed pair runs pinned to the same two cores (BENCH_CPUS, default 0,1) with TESSAROW_THREADS=2,
ours and the baseline by turns.
Called from compare.py with that module, whose helpers and tables it fills.
"""
import os
import statistics
import subprocess
import time

from pinned_runs import CPUS, PIN, by_turns, present_folders, same_output

LIST_TARGET = 0.8
LIST_MEMORY_TARGET = 0.3
MEMORY_TARGET = 3.0


def files_in(folder):
    return sum(1 for _, _, fs in os.walk(folder) for f in fs if f.endswith(".txt"))


def threads_target(c):
    """The engine's thread count under the pin, without TESSAROW_THREADS: the cores it may use."""
    env = {k: v for k, v in os.environ.items() if k != "TESSAROW_THREADS"}
    wanted = len(os.sched_getaffinity(0) & set(int(x) for x in CPUS.replace("-", ",").split(",") if x.isdigit()))
    p = subprocess.run(["bash", "-c", f"{PIN} {c.BENCH} threads"], capture_output=True, text=True, env=env)
    facts = next((c.json.loads(line) for line in p.stdout.splitlines() if line.startswith("{")), None)
    if not facts:
        c.TARGETS.append(("threads taken from the affinity mask and CPU quota", "not measured", "not measured"))
        return
    c.TARGETS.append((f"threads taken from the affinity mask and CPU quota ({PIN}, TESSAROW_THREADS unset)",
                      f"{facts['threads']} threads on {facts['usable_cores']} usable cores "
                      f"(the machine has {os.cpu_count()})",
                      "met" if facts["threads"] == wanted or (wanted == 0 and facts["threads"] >= 1) else "missed"))


def list_targets(c, tmp, env):
    baseline = os.path.join(c.BUILD, "bench", "list_baseline")
    folders = [c.ENGLISH40] if c.QUICK else [c.ENGLISH40, c.ENGLISH, os.path.join(c.CORPORA, "english1000")]
    for folder in present_folders(c, folders, "list over"):
        size = c.folder_bytes(folder)
        label = f"{os.path.basename(folder)} ({size / c.MB:.1f} MB, {files_in(folder)} files)"
        ours_cmd = f"{PIN} {c.CLI} list --format tsv {folder}"
        base_cmd = f"{PIN} {baseline} 2 {folder}"
        runs = 3 if size > 500 * c.MB else c.RUNS
        ours, base = by_turns(c, f"{ours_cmd} > /dev/null 2>&1", f"{base_cmd} > /dev/null", runs, env)
        ours.text_bytes = base.text_bytes = size
        same = same_output(ours_cmd, base_cmd, tmp, env)
        check = "" if same is None else ("the very same table" if same else "DIFFERENT tables")
        c.add("tessarow-cli list, 2 cores", label, ours, "bare-job list (same table, 2 threads)", base, check)
        r = c.ratio(ours, base)
        c.TARGETS.append((f"tessarow-cli list over {label} ≥ {LIST_TARGET}× the bare job (2 cores)",
                          f"{c.fmt(r, 2)}× ({c.fmt(ours.wall)} s against {c.fmt(base.wall)} s; CPU "
                          f"{c.fmt(c.cpu_ratio(ours, base), 2)}×); {check}" if r else "not measured",
                          c.verdict(r, LIST_TARGET)))
        if size > 500 * c.MB:
            rss, per_text, err = c.peak_text_ratio(["taskset", "-c", CPUS, c.CLI, "list", "--format", "tsv", folder],
                                                   size, env)
            c.add_memory("tessarow-cli list (/usr/bin/time -v)", os.path.basename(folder), size, rss, err)
            base_rss, _, _ = c.peak_text_ratio(["taskset", "-c", CPUS, baseline, "2", folder], size, env)
            c.add_memory("bare-job list (/usr/bin/time -v)", os.path.basename(folder), size, base_rss, None)
            c.TARGETS.append((f"peak memory of tessarow-cli list over {os.path.basename(folder)} < "
                              f"{LIST_MEMORY_TARGET}× the text",
                              f"{c.fmt(per_text, 3)}× ({rss / c.MB:.0f} MB; the bare job "
                              f"{(base_rss or 0) / c.MB:.0f} MB)" if rss else "not measured",
                              "not measured" if per_text is None else
                              ("met" if per_text < LIST_MEMORY_TARGET else "missed")))


def timed_peak(c, cmd, env):
    """(wall seconds, peak RSS bytes, error) of one run of cmd under /usr/bin/time -v."""
    t0 = time.perf_counter()
    rss, err = c.peak_rss(cmd, env)
    return time.perf_counter() - t0, rss, err


def memory_targets(c, env):
    folder = os.path.join(c.CORPORA, "english1000")
    if c.QUICK or not os.path.isdir(folder):
        return
    size = c.folder_bytes(folder)
    for what, args in (("collocation of \"the\"", ["collocation", "--query", "the"]),
                       ("keywords against inaugural", ["keyword", "--reference", c.REFERENCE])):
        wall, rss, err = timed_peak(c, ["taskset", "-c", CPUS, c.CLI, *args, "--format", "tsv", folder], env)
        c.add_memory(f"tessarow-cli {what} (/usr/bin/time -v; {wall:.1f} s)", os.path.basename(folder), size, rss,
                     err)
        c.TARGETS.append((f"peak memory of tessarow-cli {what} over {os.path.basename(folder)} < "
                          f"{MEMORY_TARGET:g}× the text",
                          f"{rss / size:.2f}× ({rss / c.MB:.0f} MB, {wall:.1f} s on 2 cores)" if rss else
                          "not measured", "not measured" if not rss else
                          ("met" if rss / size < MEMORY_TARGET else "missed")))


def one_text_target(c, env):
    """The window's search of a very common word over one 1 GiB text, through the real window and
    its worker: each process within 3× the text."""
    folder = os.path.join(c.CORPORA, "english1gib")
    if c.QUICK or not os.path.isdir(folder):
        return
    name = "the window's search of \"the\" over one 1 GiB text: each process < 3× the text"
    steps, whole, err = window_steps(c, folder, ["import", "search"], env)
    if err:
        c.TARGETS.append((name, f"not measured: {err}", "not measured"))
        return
    size = whole["text_bytes"]
    c.add_memory("one 1 GiB text, the window's search: the window's process", "english1gib", size,
                 whole["rss_window"], None)
    c.add_memory("one 1 GiB text, the window's search: the worker process", "english1gib", size, whole["rss_worker"],
                 None)
    worst = max(whole["rss_window"], whole["rss_worker"]) / size
    search = steps["search"]
    c.TARGETS.append((name, f"window {whole['rss_window'] / size:.2f}×, worker {whole['rss_worker'] / size:.2f}× "
                            f"({search['rows']} lines, {search['wall']:.1f} s)",
                      "met" if worst < MEMORY_TARGET else "missed"))


def window_steps(c, folder, steps, env):
    """The steps of window_path_bench --window over `folder`: a dict of step to its line, and the
    line of the whole path; or an error."""
    args = [folder, *steps]
    groups, err = c.bench_samples(c.WINDOW_PATH_BENCH, "--window", *args, env=env, pin=CPUS)
    if err:
        return None, None, err
    if "window-whole" not in groups:
        return None, None, "the window's path did not finish"
    return {s["step"]: s for s in groups.get("window-step", [])}, groups["window-whole"][-1], None


def window_whole_path_target(c, env):
    """Import, List, a search of "the", a sort by Left Context, a filter and a collocation of "the"
    through the real window and its worker: both processes together within 3× the text."""
    folder = os.path.join(c.CORPORA, "english400")
    name = ("the window's whole path (import, List, search \"the\", sort by Left Context, filter, collocation "
            "\"the\") over english400: both processes together < 3× the text")
    if c.QUICK or not os.path.isdir(folder):
        return
    steps, whole, err = window_steps(c, folder, [], env)
    if err:
        c.TARGETS.append((name, f"not measured: {err}", "not measured"))
        return
    size = whole["text_bytes"]
    label = f"english400 ({size / c.MB:.1f} MB, {files_in(folder)} files)"
    for step, f in steps.items():
        c.add(f"window's whole path: {step} (longest wait for input {f['stall']:.2f} s)", label,
              c.Figure([f["wall"]], [], size), check=f"{f['rows']} rows shown")
    c.add_memory("window's whole path: the window's process", "english400", size, whole["rss_window"], None)
    c.add_memory("window's whole path: the worker process", "english400", size, whole["rss_worker"], None)
    both = (whole["rss_window"] + whole["rss_worker"]) / size
    c.TARGETS.append((name, f"{both:.2f}× (window {whole['rss_window'] / size:.2f}×, worker "
                            f"{whole['rss_worker'] / size:.2f}×)", "met" if both < MEMORY_TARGET else "missed"))


WINDOW_STEP_SECONDS = 5.0
WINDOW_WAIT_SECONDS = 0.5


def window_gigabyte_target(c, env):
    """A 1 GB corpus in the window: import, List and a search of "the" each under 5 s on two cores,
    the window answering input throughout (its longest wait for input under half a second)."""
    folder = os.path.join(c.CORPORA, "english1000")
    if c.QUICK or not os.path.isdir(folder):
        return
    runs = []
    for _ in range(3):
        steps, whole, err = window_steps(c, folder, ["import", "list", "search"], env)
        if err:
            c.TARGETS.append(("a 1 GB corpus in the window", f"not measured: {err}", "not measured"))
            return
        runs.append(steps)
    size = runs[0]["import"]["text_bytes"]
    label = f"english1000 ({size / c.MB:.1f} MB, {files_in(folder)} files)"
    for step in ("import", "list", "search"):
        walls = [r[step]["wall"] for r in runs]
        wait = max(r[step]["stall"] for r in runs)
        c.add(f"the window, 1 GB: {step} (longest wait for input {wait:.2f} s)", label, c.Figure(walls, [], size),
              check=f"{runs[-1][step]['rows']} rows shown")
        wall = statistics.median(walls)
        c.TARGETS.append((f"the window over 1 GB ({label}): {step} < {WINDOW_STEP_SECONDS:g} s on 2 cores, the "
                          f"window waiting at most {WINDOW_WAIT_SECONDS:g} s to answer input",
                          f"{wall:.2f} s (median of {len(walls)}), longest wait for input {wait:.2f} s",
                          "met" if wall < WINDOW_STEP_SECONDS and wait < WINDOW_WAIT_SECONDS else "missed"))


def run(c, tmp):
    c.log(f"List, thread and memory targets at scale, two cores ({PIN}, TESSAROW_THREADS=2)")
    env = c.threads_env(2)
    threads_target(c)
    list_targets(c, tmp, env)
    memory_targets(c, env)
    one_text_target(c, env)
    window_whole_path_target(c, env)
    window_gigabyte_target(c, env)
