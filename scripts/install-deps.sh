#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs to build, test and run.
# Safe to run repeatedly: only missing packages are installed, and apt is
# left alone when nothing is missing.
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
