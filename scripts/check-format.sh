#!/usr/bin/env bash
# Checks (or, with --fix, applies) the repository's .clang-format on every C++ file we keep.
# `make format` fixes; the test suite runs the check so a file that drifts fails `make test`.
set -euo pipefail
cd "$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")"

if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [[ -f "$f" ]] && echo "$f"; done)
else
  mapfile -t files < <(find . -path ./build -prune -o -path ./node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||' | sort)
fi

if [[ "${1:-}" == "--fix" ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r clang-format -i
  echo "formatted ${#files[@]} files"
  exit 0
fi

# --dry-run -Werror names each file that differs; several clang-format processes at once keep it quick.
if ! out="$(printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc 2>/dev/null || echo 2)" \
            clang-format --dry-run -Werror 2>&1)"; then
  bad="$(printf '%s\n' "$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)"
  echo "files differ from .clang-format (run 'make format'):" >&2
  printf '  %s\n' $bad >&2
  exit 1
fi
echo "all ${#files[@]} C++ files follow .clang-format"
