"""What the target modules of bench/run (scale_targets, search_targets, annotated_targets) share:
the two cores every timed pair runs on (BENCH_CPUS, default 0,1), timing two commands by turns,
comparing their outputs, and the corpora at scale that a run may lack.
"""
import os
import resource
import subprocess
import time

CPUS = os.environ.get("BENCH_CPUS", "0,1")
PIN = f"taskset -c {CPUS}"


def by_turns(c, cmd_a, cmd_b, runs, env):
    """Times two shell commands by turns (A B A B ...), so that a drift of the machine's speed
    touches both alike; a first run of each warms the page cache and is not counted."""
    c.log("  by turns:", cmd_a.replace(c.CORPORA + "/", ""), "|", cmd_b.replace(c.CORPORA + "/", ""))
    figures = [c.Figure(), c.Figure()]
    for turn in range(runs + 1):
        for fig, cmd in zip(figures, (cmd_a, cmd_b)):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            t0 = time.perf_counter()
            p = subprocess.run(["bash", "-o", "pipefail", "-c", cmd], capture_output=True, env=env)
            wall = time.perf_counter() - t0
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            if p.returncode != 0:
                fig.error = (p.stderr.decode("utf-8", "replace").strip().splitlines() or ["failed"])[-1]
                continue
            if turn == 0:
                continue
            fig.walls.append(wall)
            fig.cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return figures


def same_output(cmd_a, cmd_b, tmp, env):
    """Whether two commands print the very same bytes (once each, outside the timed runs)."""
    outs = [os.path.join(tmp, "a.out"), os.path.join(tmp, "b.out")]
    for cmd, path in zip((cmd_a, cmd_b), outs):
        if subprocess.run(["bash", "-c", f"{cmd} > {path} 2>/dev/null"], env=env).returncode != 0:
            return None
    same = subprocess.run(["cmp", "-s", *outs]).returncode == 0
    for path in outs:
        os.remove(path)
    return same


def present_folders(c, folders, what):
    """The folders of `folders` that exist, in order. Each missing one becomes a target row saying
    that `what` over it was not measured, so that a machine without the large corpora still gets
    its table and says what it left out."""
    for folder in folders:
        if os.path.isdir(folder):
            yield folder
        else:
            c.TARGETS.append((f"{what} {os.path.basename(folder)}", "not measured: corpus missing", "not measured"))
