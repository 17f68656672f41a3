#!/usr/bin/env python3
"""Runs the self-check and its spying twin: EMULATOR LATTREN LATTREN_SPY (EMULATOR may be
empty or a ';'-separated command)."""
import subprocess
import sys

emulator = [w for w in sys.argv[1].split(";") if w]


def run(program):
    return subprocess.run(emulator + [program], capture_output=True, stdin=subprocess.DEVNULL)


plain, spy = run(sys.argv[2]), run(sys.argv[3])
checks = [
    ("Debug receives exactly the two texts, in order", plain.stderr == b"Lattren.Test...\nx=y: TRUE\n"),
    ("nothing on stdout", plain.stdout == b""),
    ("status 0", plain.returncode == 0),
    # Each text with 10, 1 and 0; the first before any variable exists, the second after 500.
    ("Debug's arguments and timing",
     spy.stderr == b"Lattren.Test...|10 1 0|next id 2\nx=y: TRUE|10 1 0|next id 502\n"),
    ("the spying run's status 0", spy.returncode == 0),
]
failed = [what for what, ok in checks if not ok]
for what, ok in checks:
    print(("ok   " if ok else "FAIL ") + what)
if failed:
    print("stderr was:", plain.stderr, spy.stderr)
print(f"{len(checks) - len(failed)} passed, {len(failed)} failed")
sys.exit(1 if failed else 0)
