#!/usr/bin/env python3
"""Runs corbix and checks its exact output and its failures: EMULATOR CORBIX [NO_LIMITS]
(EMULATOR may be empty or a ';'-separated command; NO_LIMITS, when given, is why the run
under a limit on address space is skipped)."""
import os
import resource
import signal
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "platform", "test"))
import fatal_report  # noqa: E402

emulator = [w for w in sys.argv[1].split(";") if w]
cmd = emulator + [sys.argv[2]]
failures = []
checks = 0


def check(what, ok):
    global checks
    checks += 1
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def reported(stderr):
    at = fatal_report.match(stderr, "write failed on standard output", emulator=bool(emulator))
    if not at:
        return False
    # The file is named relative to the source tree, and the line lies in it.
    file, line = at
    path = os.path.join(ROOT, file)
    if os.path.isabs(file) or not os.path.isfile(path):
        return False
    with open(path, "rb") as f:
        return 1 <= line <= len(f.readlines())


def aborted(code):
    # An emulator that dies of the program's signal shows it as its own.
    return code in (-signal.SIGABRT, 128 + signal.SIGABRT)


for args in ([], ["x", "--help", "-"]):
    run = subprocess.run(cmd + args, capture_output=True, stdin=subprocess.DEVNULL)
    check(f"run {args}: stdout is exactly 'a' and a line feed", run.stdout == b"a\n")
    check(f"run {args}: nothing on stderr", run.stderr == b"")
    check(f"run {args}: status 0", run.returncode == 0)

# Output that cannot be written: closed, a pipe whose reader has gone, a full device.
r, w = os.pipe()
os.close(r)
full = os.open("/dev/full", os.O_WRONLY)
for what, stdout, before in [("closed stdout", None, lambda: os.close(1)),
                             ("broken pipe", w, None), ("full device", full, None)]:
    run = subprocess.run(cmd, stdout=stdout, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                         preexec_fn=before)
    check(f"{what}: fatal report", reported(run.stderr))
    check(f"{what}: aborts", aborted(run.returncode))
os.close(w)
os.close(full)

# A small program needs little address space: nothing is reserved ahead of use.
if len(sys.argv) > 3 and sys.argv[3]:
    print(f"skip under 12 MiB of address space: {sys.argv[3]}")
    skipped = 1
else:
    limit = 12 << 20
    run = subprocess.run(cmd, capture_output=True, stdin=subprocess.DEVNULL,
                         preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
    check("under 12 MiB of address space: 'a' and status 0", run.stdout == b"a\n" and
          run.stderr == b"" and run.returncode == 0)
    skipped = 0

print(f"{checks - len(failures)} passed, {len(failures)} failed, {skipped} skipped")
sys.exit(1 if failures else 0)
