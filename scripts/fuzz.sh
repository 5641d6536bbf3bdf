#!/usr/bin/env bash
# A short run of every fuzz target (fuzz/FuzzTargets.h): builds them with clang's libFuzzer and the
# sanitizers in build/fuzz, then runs each for FUZZ_SECONDS (default 3) from its committed corpus in
# fuzz/corpus/<name>. New inputs go to a scratch folder, so the corpus stays as committed; a crash
# leaves its input in build/fuzz/crashes/ and fails the run. Skipped, with a note, without clang.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-3}"
jobs="${JOBS:-2}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; the fuzz targets are skipped" >&2
  exit 0
fi
cmake --preset fuzz >&2
if ! grep -q '^VELMORA_HAVE_LIBFUZZER:INTERNAL=1$' build/fuzz/CMakeCache.txt; then
  echo "fuzz: clang++ has no libFuzzer here; the fuzz targets are skipped" >&2
  exit 0
fi
cmake --build --preset fuzz --target velmora_fuzzers -j"$jobs" >&2

mkdir -p build/fuzz/crashes
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for fuzzer in build/fuzz/fuzz/velmora_fuzz_*; do
  name="${fuzzer##*/velmora_fuzz_}"
  mkdir -p "$scratch/$name"
  echo "fuzz: $name for ${seconds}s" >&2
  status=0
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/crashes/$name-" "$scratch/$name" "fuzz/corpus/$name" >"$scratch/$name.log" 2>&1 ||
    status=$?
  grep -E '^stat::number_of_executed_units' "$scratch/$name.log" >&2 || true
  if [[ "$status" -ne 0 ]]; then
    tail -n 40 "$scratch/$name.log" >&2
    echo "fuzz: $name failed (status $status); the input is in build/fuzz/crashes/" >&2
    exit 1
  fi
done
