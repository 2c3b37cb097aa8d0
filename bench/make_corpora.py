#!/usr/bin/env python3
"""Builds the benchmark corpora from the shared real corpora, deterministically, into a cache folder.

Nothing here is committed: the output lives under the build folder and is rebuilt only when this
builder's RECIPE changes or a corpus folder is missing.

  english/    ~100 MB of English (state_union, inaugural, movie_reviews), UTF-8, documents repeated
              and shuffled with a fixed seed, spread over ten sub-folders (ten subcorpora)
  english.zip the same members in one deflated archive
  english.txt the same texts joined into one file (a line feed after each), for the text-tool baselines,
              which then read one file as the engine reads its already imported texts
  english10/  the first ~10 MB of the same shuffle, for the analyses whose tables grow with hits
  english40/  the first ~40 MB of the same shuffle (about 8,000 texts), with english40.txt, for the
              list of a folder of many small files end to end
  english200/ ~200 MB, shuffled with a seed of its own, with english200.txt, for the search at scale
  english1000/ ~1 GB (about 200,000 texts), shuffled with a seed of its own, with english1000.txt, for
              lists, collocation and keywords at scale
  english400/ the first ~400 MB of english1000 (about 80,000 texts), for the window's whole path
  english1gib/ one text of 1 GiB (english1000's texts joined, repeated), for a single huge text
  chinese/    ~20 MB: udhr2's Chinese members and sinica_treebank's raw text in 100-line pieces
  latin/      ~20 MB: genesis's Windows-1252 members (Finnish, French, German), bytes untouched
  levels/     words/en-basic and the dolch lists, extracted as word lists
  reference/  inaugural alone, the reference corpus of keyword comparison
"""
import json
import os
import random
import shutil
import sys
import zipfile

RECIPE = 7  # bump when the output changes, so stale caches are rebuilt
SEED = 20240611
MB = 1_000_000


def members(archive, wanted):
    """(name, bytes) of the archive's members accepted by `wanted`, in central-directory order."""
    with zipfile.ZipFile(archive) as z:
        return [(i.filename, z.read(i)) for i in z.infolist() if not i.is_dir() and wanted(i.filename)]


def as_utf8(data):
    # The import decodes UTF-8 first and falls back to Windows-1252; the English corpus is stored in
    # the form the engine will hold, so text baselines see exactly the engine's text.
    try:
        data.decode("utf-8")
        return data
    except UnicodeDecodeError:
        return data.decode("cp1252").encode("utf-8")


def shuffled_to(docs, target, seed):
    """Repeats the documents until `target` bytes are reached, shuffled as a whole, then cut."""
    copies = max(1, -(-target // max(1, sum(len(d) for _, d in docs))) + 1)
    pool = [(copy, name, data) for copy in range(copies) for name, data in docs]
    random.Random(seed).shuffle(pool)
    out, total = [], 0
    for copy, name, data in pool:
        if total >= target:
            break
        out.append((copy, name, data))
        total += len(data)
    return out


def write_folder(folder, docs, parts):
    shutil.rmtree(folder, ignore_errors=True)
    paths = []
    for i, (copy, name, data) in enumerate(docs):
        base = os.path.basename(name)
        if not base.endswith(".txt"):
            base += ".txt"
        rel = os.path.join(f"part{i % parts}", f"{i:05d}-{copy}-{base}")
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        paths.append(rel)
    return paths


def write_zip(archive, folder, rels):
    tmp = archive + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for rel in rels:
            z.write(os.path.join(folder, rel), os.path.join(os.path.basename(folder), rel))
    os.replace(tmp, archive)


def write_joined(path, folder, rels):
    """The folder's texts in one file, a line feed after each so no word runs into the next text."""
    with open(path, "wb") as f:
        for rel in rels:
            with open(os.path.join(folder, rel), "rb") as doc:
                f.write(doc.read() + b"\n")


def write_one_text(path, docs, size):
    """The texts joined by line feeds, repeated until `size` bytes, cut at the last line feed before."""
    shutil.rmtree(os.path.dirname(path), ignore_errors=True)
    os.makedirs(os.path.dirname(path))
    with open(path, "wb") as f:
        total = 0
        while total < size:
            for _, _, data in docs:
                piece = data + b"\n"
                if total + len(piece) > size:
                    return
                f.write(piece)
                total += len(piece)


def lines_in_pieces(data, lines_per_piece):
    lines = data.splitlines(keepends=True)
    return [b"".join(lines[i:i + lines_per_piece]) for i in range(0, len(lines), lines_per_piece)]


def build(src, out):
    txt = lambda n: n.endswith(".txt")
    english = [(n, as_utf8(d)) for z in ("state_union.zip", "inaugural.zip", "movie_reviews.zip")
               for n, d in members(os.path.join(src, z), txt)]
    big = shuffled_to(english, 100 * MB, SEED)
    rels = write_folder(os.path.join(out, "english"), big, 10)
    write_zip(os.path.join(out, "english.zip"), os.path.join(out, "english"), rels)
    write_joined(os.path.join(out, "english.txt"), os.path.join(out, "english"), rels)
    for name, size in (("english10", 10 * MB), ("english40", 40 * MB)):
        small, total = [], 0
        for doc in big:
            if total >= size:
                break
            small.append(doc)
            total += len(doc[2])
        rels = write_folder(os.path.join(out, name), small, 10)
        write_joined(os.path.join(out, name + ".txt"), os.path.join(out, name), rels)
    huge = shuffled_to(english, 200 * MB, SEED + 3)
    rels = write_folder(os.path.join(out, "english200"), huge, 10)
    write_joined(os.path.join(out, "english200.txt"), os.path.join(out, "english200"), rels)
    giant = shuffled_to(english, 1000 * MB, SEED + 4)
    rels = write_folder(os.path.join(out, "english1000"), giant, 10)
    write_joined(os.path.join(out, "english1000.txt"), os.path.join(out, "english1000"), rels)
    part, total = [], 0
    for doc in giant:
        if total >= 400 * MB:
            break
        part.append(doc)
        total += len(doc[2])
    write_folder(os.path.join(out, "english400"), part, 10)
    write_one_text(os.path.join(out, "english1gib", "english.txt"), giant, 1 << 30)

    chinese = members(os.path.join(src, "udhr2.zip"), lambda n: n in ("udhr2/cmn_hans.txt", "udhr2/cmn_hant.txt"))
    raw = dict(members(os.path.join(src, "sinica_treebank.zip"), lambda n: n == "sinica_treebank/raw"))
    chinese += [(f"sinica-raw-{i:03d}", piece)
                for i, piece in enumerate(lines_in_pieces(raw["sinica_treebank/raw"], 100))]
    write_folder(os.path.join(out, "chinese"), shuffled_to(chinese, 20 * MB, SEED + 1), 4)

    # The Swedish member is 8-bit too, but in a DOS code page (0x8F for Å), which the import's
    # automatic decoding (UTF-8, then Windows-1252) rightly refuses; it would only add error lines.
    eight_bit = ("genesis/finnish.txt", "genesis/french.txt", "genesis/german.txt")
    latin = members(os.path.join(src, "genesis.zip"), lambda n: n in eight_bit)
    write_folder(os.path.join(out, "latin"), shuffled_to(latin, 20 * MB, SEED + 2), 4)

    levels = os.path.join(out, "levels")
    shutil.rmtree(levels, ignore_errors=True)
    os.makedirs(levels)
    lists = members(os.path.join(src, "words.zip"), lambda n: n == "words/en-basic")
    lists += members(os.path.join(src, "dolch.zip"), lambda n: n.startswith("dolch/") and not n.endswith("README"))
    for name, data in lists:
        with open(os.path.join(levels, os.path.basename(name)), "wb") as f:
            f.write(data)

    reference = os.path.join(out, "reference")
    shutil.rmtree(reference, ignore_errors=True)
    for name, data in members(os.path.join(src, "inaugural.zip"), txt):
        path = os.path.join(reference, os.path.basename(name))
        os.makedirs(reference, exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_corpora.py SHARED_CORPORA_FOLDER OUTPUT_FOLDER")
    src, out = sys.argv[1], sys.argv[2]
    stamp = os.path.join(out, "recipe.json")
    expected = {"recipe": RECIPE, "seed": SEED}
    try:
        with open(stamp) as f:
            if json.load(f) == expected:
                return
    except (OSError, ValueError):
        pass
    for z in ("state_union.zip", "inaugural.zip", "movie_reviews.zip", "udhr2.zip", "sinica_treebank.zip",
              "genesis.zip", "words.zip", "dolch.zip"):
        if not os.path.isfile(os.path.join(src, z)):
            sys.exit(f"The corpus {z} is missing from {src}; the benchmarks need the shared corpora.")
    os.makedirs(out, exist_ok=True)
    print(f"Building benchmark corpora in {out} ...", flush=True)
    build(src, out)
    with open(stamp, "w") as f:
        json.dump(expected, f)


if __name__ == "__main__":
    main()
