#!/bin/sh
# Preprocessed lines of translation units, as the dev build compiles them: a measure of what a header
# drags into every file that includes it. Usage: bench/header-lines.sh [build dir] [source ...]
set -eu
BUILD=${1:-build/dev}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- presentation/ColorSymbol.cpp engine/SpriteRenderer.cpp boosters/BackUIControl.cpp core/Bottle.cpp
exec python3 - "$BUILD" "$@" <<'PY'
import json, shlex, subprocess, sys
build, files = sys.argv[1], sys.argv[2:]
commands = json.load(open(build + "/compile_commands.json"))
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
    print(f"{name}: {len(out.stdout.splitlines())} preprocessed lines")
PY
