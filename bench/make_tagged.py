#!/usr/bin/env python3
"""Builds the annotated benchmark corpus from the English benchmark corpus, deterministically.

  tagged/        ~100 MB of vertical files (one token a line: word, tag, lemma; <s> elements around
                 sentences), the English texts tagged and lemmatized by a small rule-based tagger,
                 one file per English text, in ten sub-folders
  tagged-plain/  the same words as plain texts, a sentence a line (the text an annotated document
                 holds), for the baselines

  make_tagged.py ENGLISH_FOLDER OUTPUT_FOLDER

The tags need not be right; they must be many and uneven, as a real tagset's are. Nothing here is
committed: the output lives beside the other benchmark corpora and is rebuilt when RECIPE changes.
"""
import json
import os
import re
import shutil
import sys

RECIPE = 2
MB = 1_000_000
TARGET = 100 * MB

LEXICON = {
    "the": ("AT0", "the"), "a": ("AT0", "a"), "an": ("AT0", "a"), "of": ("PRF", "of"), "and": ("CJC", "and"),
    "or": ("CJC", "or"), "but": ("CJC", "but"), "to": ("TO0", "to"), "in": ("PRP", "in"), "on": ("PRP", "on"),
    "by": ("PRP", "by"), "for": ("PRP", "for"), "with": ("PRP", "with"), "from": ("PRP", "from"),
    "at": ("PRP", "at"), "is": ("VBZ", "be"), "are": ("VBB", "be"), "was": ("VBD", "be"), "were": ("VBD", "be"),
    "be": ("VBI", "be"), "been": ("VBN", "be"), "has": ("VHZ", "have"), "have": ("VHB", "have"),
    "had": ("VHD", "have"), "we": ("PNP", "we"), "our": ("DPS", "we"), "us": ("PNP", "we"), "it": ("PNP", "it"),
    "its": ("DPS", "it"), "they": ("PNP", "they"), "their": ("DPS", "they"), "i": ("PNP", "i"),
    "my": ("DPS", "i"), "this": ("DT0", "this"), "that": ("CJT", "that"), "these": ("DT0", "this"),
    "which": ("DTQ", "which"), "not": ("XX0", "not"), "will": ("VM0", "will"), "can": ("VM0", "can"),
    "men": ("NN2", "man"), "people": ("NN0", "people"),
}
TOKEN = re.compile(r"[A-Za-z0-9][A-Za-z0-9'-]*|[^\sA-Za-z0-9]")


def tag(word):
    lower = word.lower()
    if lower in LEXICON:
        return LEXICON[lower]
    if not word[0].isalnum():
        return word, word
    if word[0].isdigit():
        return "CRD", lower
    for tail, t, cut, add in (("ly", "AV0", 0, ""), ("ing", "VVG", 3, ""), ("ed", "VVD", 2, ""),
                              ("ies", "NN2", 3, "y"), ("s", "NN2", 1, "")):
        if len(lower) > len(tail) + 2 and lower.endswith(tail) and not lower.endswith("ss"):
            return t, (lower[:-cut] if cut else lower) + add
    if word[0].isupper():
        return "NP0", word
    return "NN1", lower


def sentences(text):
    out, sentence = [], []
    for word in TOKEN.findall(text):
        sentence.append(word)
        if word in ".!?":
            out.append(sentence)
            sentence = []
    if sentence:
        out.append(sentence)
    return out


def vertical(text):
    out = ["<text>"]
    for sentence in sentences(text):
        out.append("<s>")
        for word in sentence:
            t, lemma = tag(word)
            out.append(f"{word}\t{t}\t{lemma}")
        out.append("</s>")
    out.append("</text>")
    return ("\n".join(out) + "\n").encode("utf-8")


def plain(text):
    return "\n".join(" ".join(s) for s in sentences(text)).encode("utf-8")


def build(english, out):
    shutil.rmtree(out, ignore_errors=True)
    twin = out.rstrip("/") + "-plain"
    shutil.rmtree(twin, ignore_errors=True)
    files = sorted(os.path.join(d, f) for d, _, fs in os.walk(english) for f in fs if f.endswith(".txt"))
    total = 0
    for i, path in enumerate(files):
        if total >= TARGET:
            break
        with open(path, encoding="utf-8") as f:
            text = f.read()
        data = vertical(text)
        rel = os.path.join(f"part{i % 10}", os.path.basename(path)[:-4])
        for folder, extension, content in ((out, ".vrt", data), (twin, ".txt", plain(text))):
            os.makedirs(os.path.join(folder, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(folder, rel + extension), "wb") as f:
                f.write(content)
        total += len(data)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_tagged.py ENGLISH_FOLDER OUTPUT_FOLDER")
    english, out = sys.argv[1], sys.argv[2]
    stamp = out.rstrip("/") + ".json"
    try:
        with open(stamp) as f:
            if json.load(f) == {"recipe": RECIPE} and os.path.isdir(out):
                return
    except (OSError, ValueError):
        pass
    print(f"Building the tagged benchmark corpus in {out} ...", flush=True)
    build(english, out)
    with open(stamp, "w") as f:
        json.dump({"recipe": RECIPE}, f)


if __name__ == "__main__":
    main()
