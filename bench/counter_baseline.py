#!/usr/bin/env python3
"""Baseline word counter: what a researcher would write in a few lines of Python.

Reads the given files and every .txt file under the given folders, lower-cases the text, takes the runs of the token
characters, counts them with collections.Counter and prints "count term" lines, most frequent first.
The token total and type count go to standard error, so the benchmark can check both programs
counted the same thing.
"""
import collections
import os
import re
import sys

PATTERNS = {
    "english": re.compile(r"[A-Za-z0-9-]+"),
    "chinese": re.compile(r"[\u4e00-\u9fa5Ａ-ＺA-Za-zａ-ｚ0-9０-９.%％]+"),
}


def text_files(folder):
    if os.path.isfile(folder):
        yield folder
        return
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(".txt"):
                yield os.path.join(root, name)


def read_text(path):
    data = open(path, "rb").read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1252")


def main():
    pattern = PATTERNS[sys.argv[1]]
    counts = collections.Counter()
    for folder in sys.argv[2:]:
        for path in text_files(folder):
            counts.update(pattern.findall(read_text(path).lower()))
    out = sys.stdout
    for term, n in counts.most_common():
        out.write(f"{n} {term}\n")
    print(f"tokens={sum(counts.values())} types={len(counts)}", file=sys.stderr)


if __name__ == "__main__":
    main()
