"""The fatal report as the programs' tests expect it. Its shape is FatalReport.inc, which the
C++ death tests read too (FatalReport.h)."""
import ast
import os
import re

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "FatalReport.inc")) as f:
    SHAPE = ast.literal_eval("\n".join(l for l in f if not l.startswith("//"))).encode()


def pattern(kind, file=None, emulator=False):
    """The whole of standard error of a process ended by a failure of the given kind: the
    report, naming the given file (any, if None), and under an emulator perhaps a line of its
    own after it. The file and line are the groups "file" and "line"."""
    parts = {b"<kind>": re.escape(kind.encode()),
             b"<file>": b"(?P<file>" + (re.escape(file.encode()) if file else rb"[^\n]+") + b")",
             b"<line>": rb"(?P<line>[0-9]+)"}
    p = re.escape(SHAPE)
    for name, part in parts.items():
        p = p.replace(name, part, 1)
    return re.compile(p + (rb"(qemu: [^\n]*\n)?" if emulator else b""))


def match(stderr, kind, file=None, emulator=False):
    """The file and line that the report, all of stderr (bytes), names; None if it is not so."""
    m = pattern(kind, file, emulator).fullmatch(stderr)
    return (m.group("file").decode(), int(m.group("line"))) if m else None
