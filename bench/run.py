#!/usr/bin/env python3
"""Runs the benchmark: our engine against BuDDy, one process per measurement.

  bench/run.py             build, run every workload --rounds times, write the results
  bench/run.py --smoke     every workload once at its smallest size; checks only

The full run writes bench/results.md and bench/ratios.png and puts the table into
bench/README.md.
"""

import argparse
import datetime
import os
import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

BENCH = Path(__file__).resolve().parent
ROOT = BENCH.parent
LIBS = ("ours", "buddy")


def fail(message):
    sys.exit(f"run.py: {message}")


def build():
    out = ROOT / "build" / "bench"
    # The build a user gets: Release, without link-time optimisation.
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(out), "-DCMAKE_BUILD_TYPE=Release",
                    "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF", "-DCORBIX_TESTS=OFF",
                    "-DCORBIX_PROGRAMS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(out), "-j", str(os.cpu_count() or 1),
                    "--target", "bench_ours", "bench_buddy"], check=True, stdout=subprocess.DEVNULL)
    return out / "bench"


def run_one(exe, name, n):
    p = subprocess.run([str(exe), name, str(n)], capture_output=True, text=True)
    if p.returncode != 0:
        fail(f"{exe.name} {name} {n} exited {p.returncode}:\n{p.stderr}")
    fields = dict(kv.split("=", 1) for kv in p.stdout.split())
    for key in ("seconds", "bytes_per_node"):
        fields[key] = float(fields[key])
    for key in ("peak_rss_kb", "nodes_made"):
        fields[key] = int(fields[key])
    return fields


def measure(exes, workloads, rounds):
    """All runs, the libraries alternating process by process; the first swaps each round."""
    runs = {(w, lib): [] for w in workloads for lib in exes}
    for r in range(rounds):
        order = list(exes) if r % 2 == 0 else list(reversed(exes))
        for w in workloads:
            for lib in order:
                runs[w, lib].append(run_one(exes[lib], *w))
        print(f"round {r + 1}/{rounds} done", file=sys.stderr)
    for w in workloads:
        checks = {f["check"] for lib in exes for f in runs[w, lib]}
        if len(checks) != 1:
            fail(f"{w[0]}-{w[1]}: the libraries' results differ: check values {sorted(checks)}")
    return runs


def summarise(runs, workloads):
    rows = []
    for w in workloads:
        row = {"workload": f"{w[0]}-{w[1]}"}
        for lib in LIBS:
            times = [f["seconds"] for f in runs[w, lib]]
            row[lib] = {"median": statistics.median(times), "min": min(times),
                        "rss_mib": max(f["peak_rss_kb"] for f in runs[w, lib]) / 1024}
        ours = runs[w, "ours"]
        row["nodes"] = statistics.median(f["nodes_made"] for f in ours)
        row["bytes_per_node"] = statistics.median(f["bytes_per_node"] for f in ours)
        row["ratio"] = row["ours"]["median"] / row["buddy"]["median"]
        rows.append(row)
    return rows


def machine():
    model = "unknown"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    return f"{len(os.sched_getaffinity(0))} CPUs (nproc), {model}"


def table(rows, rounds):
    today = datetime.date.today().isoformat()
    lines = [
        f"Run of {today} on {machine()}; {rounds} rounds; times in seconds.",
        "",
        "| workload | ours median | ours min | BuDDy median | BuDDy min | ours/BuDDy "
        "| ours peak RSS MiB | BuDDy peak RSS MiB | ours nodes made | ours bytes/node |",
        "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|",
    ]
    for r in rows:
        o, b = r["ours"], r["buddy"]
        lines.append(
            f"| {r['workload']} | {o['median']:.4f} | {o['min']:.4f} | {b['median']:.4f} "
            f"| {b['min']:.4f} | {r['ratio']:.2f} | {o['rss_mib']:.1f} | {b['rss_mib']:.1f} "
            f"| {r['nodes']:,.0f} | {r['bytes_per_node']:.1f} |")
    return "\n".join(lines) + "\n"


def chart(rows, png):
    with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as data:
        for r in rows:
            data.write(f"{r['workload']} {r['ratio']:.4f}\n")
    script = f"""
set terminal pngcairo size 1000,520 font ",10"
set output "{png}"
set title "Time ours / BuDDy (median of rounds; below 1: ours is faster)"
set style fill solid 0.8
set boxwidth 0.7
set logscale y 2
set grid ytics
set xtics rotate by -40
set key off
set yrange [*:*]
plot "{data.name}" using 0:2:xtic(1) with boxes lc rgb "#4477aa", 1 with lines lc rgb "black" dt 2
"""
    try:
        subprocess.run(["gnuplot"], input=script, text=True, check=True)
    finally:
        os.unlink(data.name)


def put_into_readme(md):
    readme = BENCH / "README.md"
    text = readme.read_text()
    begin, end = "<!-- results:begin -->\n", "<!-- results:end -->"
    if begin not in text or end not in text:
        fail("README.md has no results markers")
    text = re.sub(re.escape(begin) + ".*?" + re.escape(end),
                  lambda _: begin + md + end, text, flags=re.S)
    readme.write_text(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--smoke", action="store_true", help="each workload once at its smallest size")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--bin", type=Path, help="use bench_ours and bench_buddy from here; no build")
    args = ap.parse_args()

    bindir = args.bin or build()
    exes = {lib: bindir / f"bench_{lib}" for lib in LIBS if (bindir / f"bench_{lib}").exists()}
    if "ours" not in exes:
        fail(f"no bench_ours in {bindir}")
    if "buddy" not in exes:
        if not args.smoke:
            fail(f"no bench_buddy in {bindir}: install libbdd-dev and rebuild")
        print("run.py: no bench_buddy (libbdd-dev missing): ours only", file=sys.stderr)

    listed = subprocess.run([str(exes["ours"]), "--list"], capture_output=True, text=True,
                            check=True).stdout.split("\n")
    workloads = [(name, int(n)) for name, n in (line.split() for line in listed if line)]

    if args.smoke:
        smallest = {}
        for name, n in workloads:
            smallest[name] = min(n, smallest.get(name, n))
        runs = measure(exes, list(smallest.items()), 1)
        for f in runs.values():
            print(" ".join(f"{k}={v}" for k, v in f[0].items()))
        print(f"smoke: {len(runs)} passed, 0 failed")
        return

    rows = summarise(measure(exes, workloads, args.rounds), workloads)
    md = table(rows, args.rounds)
    (BENCH / "results.md").write_text(md)
    chart(rows, BENCH / "ratios.png")
    put_into_readme(md)
    print(md)


if __name__ == "__main__":
    main()
