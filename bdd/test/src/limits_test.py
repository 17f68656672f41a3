#!/usr/bin/env python3
"""Runs the helper `limits` under limits on address space: LIMITS [REASON]. With a REASON (an
emulator, or a sanitizer's own reservations, make such a limit meaningless) it skips, with
status 77."""
import os
import resource
import signal
import subprocess
import sys

MIB = 1 << 20
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "platform", "test"))
import fatal_report  # noqa: E402

if len(sys.argv) > 2 and sys.argv[2]:
    print(f"skipped: {sys.argv[2]}")
    sys.exit(77)
helper = sys.argv[1]
failures = []
checks = 0


def check(what, ok, detail=""):
    global checks
    checks += 1
    print(("ok   " if ok else "FAIL ") + what + (f" ({detail})" if detail and not ok else ""))
    if not ok:
        failures.append(what)


def run(limit, *args):
    """The helper's standard output, standard error, status and peak resident bytes."""
    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    child = subprocess.Popen([helper, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, preexec_fn=limited)
    out, err = child.stdout.read(), child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return out, err, child.returncode, usage.ru_maxrss * 1024


# Memory runs out in Format's text, in a text, in the generic set, and in the engine's own
# arrays: each ends with the report alone, then the pending output, then SIGABRT.
for limit, args in [(1024 * MIB, ["format", "40"]), (1024 * MIB, ["text"]),
                    (1024 * MIB, ["set"]), (2048 * MIB, ["fill"])]:
    out, err, code, peak = run(limit, *args)
    what = f"{' '.join(args)} under {limit // MIB} MiB"
    check(f"{what}: the report alone on standard error",
          fatal_report.match(err, "out of memory") is not None, err[-200:].decode(errors="replace"))
    check(f"{what}: pending output written", out == b"pending\n", out[:80])
    check(f"{what}: SIGABRT", code == -signal.SIGABRT, code)
    if args == ["fill"]:
        # The engine uses what it is given, not a share of it.
        print(f"     {what}: {peak / MIB:.0f} MiB resident at the report")
        check(f"{what}: at least 70% resident at the report", peak >= 0.7 * limit)

print(f"{checks - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
