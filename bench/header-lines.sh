#!/bin/sh
# Preprocessed lines of translation units, as the dev build compiles them: a measure of what a header
# drags into every file that includes it. Usage: bench/header-lines.sh [build dir] [source ... | --components | --headers]
# --components measures the source of every component class (a class deriving from engine::Component,
# directly or through another component) and ends with how many are within 25k lines; --headers measures
# those classes' headers alone, each in a one-line file that includes it, with core/Bottle.cpp's flags.
set -eu
BUILD=${1:-build/dev}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- presentation/ColorSymbol.cpp engine/SpriteRenderer.cpp boosters/BackUIControl.cpp core/Bottle.cpp
exec python3 - "$BUILD" "$@" <<'PY'
import glob, json, os, re, shlex, subprocess, sys
build, files = sys.argv[1], sys.argv[2:]
commands = json.load(open(build + "/compile_commands.json"))


def headers_alone(headers):
    entry = next(e for e in commands if e["file"].endswith("/core/Bottle.cpp"))
    args = [a for a in shlex.split(entry["command"]) if a != "-c" and not a.endswith("Bottle.cpp")]
    args = [a for i, a in enumerate(args) if a != "-o" and (i == 0 or args[i - 1] != "-o")]
    counted = []
    for h in headers:
        out = subprocess.run(args + ["-E", "-x", "c++", "-"], input=f'#include "{os.path.abspath(h)}"\n',
                             cwd=entry["directory"], capture_output=True, text=True)
        counted.append((len(out.stdout.splitlines()), h))
    for lines, h in sorted(counted, reverse=True):
        print(f"{h}: {lines} preprocessed lines")
    print(f"{sum(lines <= 25000 for lines, h in counted)} of {len(counted)} headers within 25000 lines")
    sys.exit(0)


if files in (["--components"], ["--headers"]):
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
