#!/usr/bin/env python3
"""Runs the self-check and its spying twin: EMULATOR LATTREN LATTREN_SPY [NO_LIMITS]
(EMULATOR may be empty or a ';'-separated command; NO_LIMITS, when given, is why the run
under a limit on address space is skipped)."""
import resource
import subprocess
import sys

emulator = [w for w in sys.argv[1].split(";") if w]
no_limits = sys.argv[4] if len(sys.argv) > 4 else ""


def run(program, limit=None):
    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return subprocess.run(emulator + [program], capture_output=True, stdin=subprocess.DEVNULL,
                          preexec_fn=limited if limit else None)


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
if no_limits:
    print(f"skip under 64 MiB of address space: {no_limits}")
else:
    # About 27 MiB resident: the engine maps little more than it uses.
    limited = run(sys.argv[2], 64 << 20)
    checks.append(("under 64 MiB of address space: x=y: TRUE and status 0",
                   limited.stderr == b"Lattren.Test...\nx=y: TRUE\n" and limited.returncode == 0))
failed = [what for what, ok in checks if not ok]
for what, ok in checks:
    print(("ok   " if ok else "FAIL ") + what)
if failed:
    print("stderr was:", plain.stderr, spy.stderr)
print(f"{len(checks) - len(failed)} passed, {len(failed)} failed, {1 if no_limits else 0} skipped")
sys.exit(1 if failed else 0)
