#!/usr/bin/env python3
"""Builds the README's example as a user would and checks what it prints.

  consumer_test.py SOURCE_DIR BUILD_DIR WORK_DIR COMPILER CXX_FLAGS LINKER_FLAGS BUILD_TYPE

Twice: against corbix installed from BUILD_DIR into a staging prefix (find_package), and
with SOURCE_DIR as a subproject. Beside it, a program that ends with the fatal report shows
where the report says the failure lies. The expected output is in the example's own comments:
each line that writes "\\n" ends with a comment that starts with the line printed, up to
": " if it goes on.
"""

import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "platform" / "test"))
import fatal_report  # noqa: E402

# What a subproject must not build: corbix's programs, tests and benchmark.
NOT_BUILT = ("corbix", "lattren", "depth", "bdd_test", "platform_test", "bench_ours")


def fail(message):
    sys.exit(f"consumer_test: {message}")


def example(readme):
    section = readme.split("## Using it", 1)[1]
    found = re.search(r"```cpp\n(.*?)```", section, re.S)
    if not found:
        fail("README.md: no C++ block under 'Using it'")
    return found.group(1)


def expected(source):
    lines = []
    for line in source.splitlines():
        if '"\\n"' in line and "// " in line:
            lines.append(line.split("// ", 1)[1].split(": ", 1)[0])
    return lines


def run(*args, cwd=None):
    p = subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, text=True)
    if p.returncode != 0:
        fail(f"{' '.join(map(str, args))} exited {p.returncode}:\n{p.stdout}\n{p.stderr}")
    return p.stdout


def build_and_check(name, work, configure, want, source_dir):
    build = work / name
    shutil.rmtree(build, ignore_errors=True)
    run("cmake", "-S", Path(__file__).resolve().parent, "-B", build, *configure)
    run("cmake", "--build", build, "-j", "8")
    got = run(build / "app").splitlines()
    if got != want:
        fail(f"{name}: the example printed\n" + "\n".join(got) + "\nnot\n" + "\n".join(want))
    # The fatal report names the file relative to corbix's root, not the parent's.
    p = subprocess.run([build / "fatal"], capture_output=True)
    if p.returncode != -6 or not fatal_report.match(p.stderr, "null node", "bdd/src/BDDImpl.cpp"):
        fail(f"{name}: the fatal program exited {p.returncode} with\n{p.stderr.decode()}")
    if name == "subproject":
        built = {p.name for p in build.rglob("*") if p.is_file()}
        if built & set(NOT_BUILT):
            fail(f"subproject: built {sorted(built & set(NOT_BUILT))}, not only the library")
    print(f"{name}: ok, {len(want)} lines")


def main():
    source_dir, build_dir, work, compiler, cxx_flags, linker_flags, build_type = sys.argv[1:]
    source_dir, build_dir, work = Path(source_dir), Path(build_dir), Path(work)
    work.mkdir(parents=True, exist_ok=True)
    source = example((source_dir / "README.md").read_text())
    want = expected(source)
    if not want:
        fail("the example prints nothing that its comments show")
    (work / "example.cpp").write_text(source)
    (work / "fatal.cpp").write_text("#include <corbix/BDD.h>\n\nint main() { BDD::Not(BDD::T()); }\n")

    common = [f"-DEXAMPLE={work / 'example.cpp'}", f"-DFATAL={work / 'fatal.cpp'}",
              f"-DCMAKE_CXX_COMPILER={compiler}",
              f"-DCMAKE_CXX_FLAGS={cxx_flags}", f"-DCMAKE_EXE_LINKER_FLAGS={linker_flags}",
              f"-DCMAKE_BUILD_TYPE={build_type}"]
    stage = work / "stage"
    shutil.rmtree(stage, ignore_errors=True)
    run("cmake", "--install", build_dir, "--prefix", stage)
    # Only corbix/ on the consumer's path, and no header that serves the tests alone.
    if [p.name for p in (stage / "include").iterdir()] != ["corbix"]:
        fail(f"{stage / 'include'} holds more than corbix/")
    for header in ("BDDTestHooks.h", "TestSupport.h", "FatalReport.h"):
        if (stage / "include" / "corbix" / header).exists():
            fail(f"{header} is installed")
    # Nor any of the test hooks, which could reset the engine's counters.
    libraries = list(stage.glob("lib*/libcorbix.a"))
    if not libraries:
        fail(f"no libcorbix.a under {stage}")
    for library in libraries:
        symbols = subprocess.run(["nm", "-C", library], capture_output=True, text=True,
                                 check=True).stdout
        if "BDDTestHooks" in symbols:
            fail(f"{library} defines the test hooks")
    build_and_check("installed", work, common + [f"-DCMAKE_PREFIX_PATH={stage}"], want, source_dir)
    build_and_check("subproject", work, common + [f"-DCORBIX_SOURCE_DIR={source_dir}"], want,
                    source_dir)


if __name__ == "__main__":
    main()
