#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs to build, test and run.
# Safe to run repeatedly: only missing packages are installed, and apt is
# left alone when nothing is missing.
#   install-deps.sh web   also what the browser build needs: Emscripten, chromium, node and the pinned
#                         node packages of web/package-lock.json
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libpng-dev zlib1g-dev
  libhiredis-dev redis-server redis-tools redis-sentinel libcpp-httplib-dev libssl-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libimgui-dev libmongoc-dev
  fonts-dejavu-core
  xvfb xauth xdotool imagemagick
  clang libclang-rt-14-dev clang-format
  time
)
WEB=0
if [[ "${1:-}" == web ]]; then
  WEB=1
  PACKAGES+=(emscripten chromium curl lame fonttools)
  # node and npm may come from elsewhere than Debian; only a machine without them gets Debian's.
  command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

# The node packages of the browser build, exactly as locked; their install scripts are not run (the
# build only takes the SQLite amalgamation from one of them).
web_packages() {
  [[ $WEB -eq 1 ]] || return 0
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../web" && pwd)"
  if [[ ! -f "$dir/node_modules/.package-lock.json" ||
    "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]]; then
    echo "installing the node packages of web/package-lock.json"
    (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund >&2)
  fi
}

# One dpkg-query for the whole list (one per package costs a third of a second): it prints a line for
# each package it knows; anything not fully installed ("ii") or not printed at all is missing.
installed=" $(dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' "${PACKAGES[@]}" 2>/dev/null |
  sed -n 's/^ii *//p' | tr '\n' ' ' || true) "
missing=()
for pkg in "${PACKAGES[@]}"; do
  if [[ "$installed" != *" $pkg "* ]]; then
    missing+=("$pkg")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "all packages present"
  web_packages
  exit 0
fi

if [[ "$(id -u)" -eq 0 ]]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: missing packages: ${missing[*]}" >&2
  echo "Not root and sudo is not available. As root, run:" >&2
  echo "  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "installing missing packages: ${missing[*]}"
# env rather than a plain assignment so the variable survives sudo.
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
web_packages
