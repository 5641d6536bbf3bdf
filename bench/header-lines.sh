#!/bin/sh
# Preprocessed lines of translation units, as the dev build compiles them: a measure of what a header
# drags into every file that includes it. Usage: bench/header-lines.sh [build dir] [source ... | --components | --headers]
# --components measures the source of every component class (a class deriving from engine::Component,
# directly or through another component) and ends with how many are within 25k lines.
# --headers measures the header of every component class alone (`#include "header"` and nothing else,
# with core/Bottle.cpp's flags), worst first: what including that component costs any file.
set -eu
BUILD=${1:-build/dev}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- presentation/ColorSymbol.cpp engine/SpriteRenderer.cpp boosters/BackUIControl.cpp core/Bottle.cpp
exec python3 - "$BUILD" "$@" <<'PY'
import glob, json, os, re, shlex, subprocess, sys
build, files = sys.argv[1], sys.argv[2:]
commands = json.load(open(build + "/compile_commands.json"))


def headers_alone(commands):
    decl = re.compile(r"class\s+(\w+)(?:\s+final)?\s*:\s*public\s+([\w:]+)")
    headers = sorted(h for h in glob.glob("**/*.h", recursive=True) if not h.startswith(("build", "tests", "bench", "web")))
    found = [(h, m.group(1), m.group(2).split("::")[-1]) for h in headers for m in decl.finditer(open(h).read())]
    bases, grew = {"Component"}, True
    while grew:  # components of components
        grew = False
        for h, name, base in found:
            if base in bases and name not in bases:
                bases.add(name)
                grew = True
    entry = next(e for e in commands if e["file"].endswith("/core/Bottle.cpp"))
    args, skip = [], False
    for a in shlex.split(entry["command"]):
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c" and not a.endswith("Bottle.cpp"):
            args.append(a)
    lines = []
    for h in sorted({h for h, name, base in found if name in bases and name != "Component"}):
        source = f'#include "{os.path.abspath(h)}"\n'
        out = subprocess.run(args + ["-E", "-x", "c++", "-"], input=source, cwd=entry["directory"], capture_output=True, text=True)
        if out.returncode != 0:  # a header that needs another included first: counted as not within
            print(f"{h}: does not preprocess alone: {out.stderr.strip().splitlines()[0]}")
        lines.append((len(out.stdout.splitlines()) if out.returncode == 0 else 10**9, h))
    for n, h in sorted(lines, reverse=True):
        print(f"{h}: {n} preprocessed lines")
    print(f"{sum(n <= 25000 for n, h in lines)} of {len(lines)} component headers within 25000 lines")


if files == ["--headers"]:
    headers_alone(commands)
    sys.exit(0)
if files == ["--components"]:
    decl = re.compile(r"class\s+(\w+)(?:\s+final)?\s*:\s*public\s+([\w:]+)")
    bases, where = {"engine::Component", "Component"}, {}
    headers = sorted(h for h in glob.glob("**/*.h", recursive=True) if not h.startswith(("build", "tests", "bench")))
    found = [(h, m.group(1), m.group(2)) for h in headers for m in decl.finditer(open(h).read())]
    grew = True
    while grew:  # components of components
        grew = False
        for h, name, base in found:
            if base.split("::")[-1] in {b.split("::")[-1] for b in bases} and name not in bases:
                bases.add(name)
                grew = True
    if files == ["--headers"]:
        headers_alone(sorted({h for h, name, base in found if name in bases and name != "Component"}))
    for h, name, base in found:
        if name in bases and name not in ("Component",) and os.path.exists(h[:-2] + ".cpp"):
            where[h[:-2] + ".cpp"] = True
    files = sorted(where)
within, total = 0, 0
for name in files:
    entry = next((e for e in commands if e["file"].endswith("/" + name)), None)
    if entry is None:
        print(f"{name}: not in {build}/compile_commands.json")
        continue
    args, skip = [], False
    for a in shlex.split(entry["command"]):
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c":
            args.append(a)
    out = subprocess.run(args + ["-E"], cwd=entry["directory"], capture_output=True, text=True)
    lines = len(out.stdout.splitlines())
    total += 1
    within += lines <= 25000
    print(f"{name}: {lines} preprocessed lines")
if total > 1:
    print(f"{within} of {total} files within 25000 lines")
PY
