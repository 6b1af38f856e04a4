#!/usr/bin/env python3
"""Regenerates every expected "ACCRES" of the deck folder from the reference
model and compares it byte for byte with the committed file and, when a
groundsim executable is given, with what groundsim writes for the same deck.

Usage:
    python3 check_decks.py DECK_DIR [GROUNDSIM]

Exit status 0 when every deck agrees, 1 otherwise; each deck gets one line.
"""

import os
import pathlib
import subprocess
import sys
import tempfile

MODEL = pathlib.Path(__file__).resolve().parent / "groundsim_model.py"


def runModel(deck):
    """(ACCRES bytes, end line) the model derives for the deck."""
    done = subprocess.run([sys.executable, str(MODEL), str(deck)], capture_output=True, check=False)
    if done.returncode != 0:
        raise RuntimeError("the model failed on %s:\n%s" % (deck.name, done.stderr.decode(errors="replace")))
    return done.stdout, done.stderr.decode().strip()


def runGroundsim(exe, deck, scratch):
    """(ACCRES bytes or None, exit status) of groundsim run on the deck in scratch."""
    scratch.mkdir()
    (scratch / "DATA").write_bytes(deck.read_bytes())
    done = subprocess.run([exe], cwd=scratch, capture_output=True, check=False)
    accres = scratch / "ACCRES"
    return (accres.read_bytes() if accres.exists() else None), done.returncode


def expectedStatus(end):
    """The exit status an end line of the model stands for, or None when it names none."""
    words = end.split()
    if words[:2] == ["end:", "status"] or words[:2] == ["end:", "stop"]:
        return int(words[2])
    return None


def firstDifference(want, got):
    a, b = want.split(b"\n"), got.split(b"\n")
    for line, (x, y) in enumerate(zip(a, b), start=1):
        if x != y:
            return "line %d: expected %r, got %r" % (line, x, y)
    return "same lines up to line %d; expected %d lines, got %d" % (min(len(a), len(b)), len(a), len(b))


def checkDeck(deck, exe, scratch):
    """A list of what disagrees for one deck (empty when all agrees)."""
    faults = []
    golden = deck.with_suffix(".ACCRES")
    model, end = runModel(deck)
    if not golden.exists():
        faults.append("no committed %s" % golden.name)
    elif golden.read_bytes() != model:
        faults.append("model and committed %s differ: %s" % (golden.name, firstDifference(golden.read_bytes(), model)))
    if exe is not None:
        written, status = runGroundsim(exe, deck, scratch / deck.stem)
        if written is None:
            faults.append("groundsim wrote no ACCRES")
        elif written != model:
            faults.append("groundsim and model differ: %s" % firstDifference(model, written))
        want = expectedStatus(end)
        if want is not None and status != want:
            faults.append("groundsim ended with status %d, the model says %s" % (status, end))
    return end, faults


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    decks = sorted(pathlib.Path(argv[1]).glob("*.DATA"))
    exe = os.path.abspath(argv[2]) if len(argv) == 3 else None
    orphans = sorted(p.name for p in pathlib.Path(argv[1]).glob("*.ACCRES") if not p.with_suffix(".DATA").exists())
    if not decks:
        print("no decks in %s" % argv[1])
        return 1
    bad = 0
    with tempfile.TemporaryDirectory(prefix="check-decks-") as tmp:
        for deck in decks:
            end, faults = checkDeck(deck, exe, pathlib.Path(tmp))
            print("%-20s %s  %s" % (deck.stem, "FAIL" if faults else "ok", end))
            for fault in faults:
                print("    " + fault)
            bad += 1 if faults else 0
    for name in orphans:
        print("%s has no deck beside it" % name)
    print("%d of %d decks agree%s" % (len(decks) - bad, len(decks), "" if exe else " (model and committed files only)"))
    return 1 if bad or orphans else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
