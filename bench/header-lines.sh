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


def component_headers():
    """Headers declaring a class that derives from engine::Component, directly or through another component."""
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
    return sorted({h for h, name, base in found if name in bases and name != "Component"})


def preprocess_args(entry, drop_source=False):
    """The entry's compile command without its output and -c (and without the source file, if asked)."""
    args, skip = [], False
    for a in shlex.split(entry["command"]):
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c" and not (drop_source and a == entry["file"]):
            args.append(a)
    return args


if files == ["--headers"]:
    entry = next(e for e in commands if e["file"].endswith("/core/Bottle.cpp"))
    args = preprocess_args(entry, drop_source=True)
    lines = []
    for h in component_headers():
        source = f'#include "{os.path.abspath(h)}"\n'
        out = subprocess.run(args + ["-E", "-x", "c++", "-"], input=source, cwd=entry["directory"], capture_output=True, text=True)
        if out.returncode != 0:  # a header that needs another included first: counted as not within
            print(f"{h}: does not preprocess alone: {out.stderr.strip().splitlines()[0]}")
        lines.append((len(out.stdout.splitlines()) if out.returncode == 0 else 10**9, h))
    for n, h in sorted(lines, reverse=True):
        print(f"{h}: {n} preprocessed lines")
    print(f"{sum(n <= 25000 for n, h in lines)} of {len(lines)} component headers within 25000 lines")
    sys.exit(0)
if files == ["--components"]:
    files = [h[:-2] + ".cpp" for h in component_headers() if os.path.exists(h[:-2] + ".cpp")]
within, total = 0, 0
for name in files:
    entry = next((e for e in commands if e["file"].endswith("/" + name)), None)
    if entry is None:
        print(f"{name}: not in {build}/compile_commands.json")
        continue
    out = subprocess.run(preprocess_args(entry) + ["-E"], cwd=entry["directory"], capture_output=True, text=True)
    lines = len(out.stdout.splitlines())
    total += 1
    within += lines <= 25000
    print(f"{name}: {lines} preprocessed lines")
if total > 1:
    print(f"{within} of {total} files within 25000 lines")
PY
