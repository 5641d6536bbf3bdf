#!/usr/bin/env bash
# Assembles the browser site: make-site.sh SOURCE_DIR GENERATED_DIR WEB_BUILD_DIR SITE_DIR
set -euo pipefail
src="$1" gen="$2" build="$3" site="$4"
mkdir -p "$site/sounds" "$site/icons" "$site/fonts"
cp "$src"/web/site/index.html "$src"/web/site/velmora.js "$src"/web/site/manifest.webmanifest "$site/"
cp "$build/velmora-web.js" "$build/velmora-web.wasm" "$build/velmora-web.data" "$site/"
cp "$src/assets/fonts/DejaVuSans-Bold.ttf" "$site/fonts/"
cp "$gen"/sounds/*.wav "$site/sounds/"
# The art is packed again only when the generator made it again.
if [[ ! -f "$site/art/art.json" || "$gen/sprites/manifest.json" -nt "$site/art/art.json" ]]; then
  rm -rf "$site/art"
  "$src/web/tools/pack-art.py" "$gen/sprites" "$site"
fi
# The home-screen icons: the splash's prisoner behind bars, cut square.
if [[ ! -f "$site/icons/icon-512.png" || "$gen/sprites/splash.png" -nt "$site/icons/icon-512.png" ]]; then
  for size in 192 512; do
    convert "$gen/sprites/splash.png" -gravity center -crop 1080x1080+0+0 +repage -resize "${size}x${size}" \
      "$site/icons/icon-$size.png"
  done
fi
# Every file of this build, for the service worker to cache, and the build's version from their contents:
# a new build gets a new cache, and two builds never mix.
(cd "$site" && find . -type f ! -name sw.js ! -name files.json ! -name settings.json | sed 's|^\./||' | sort) \
  >"$build/site-files.txt"
version="$(cd "$site" && xargs sha256sum <"$build/site-files.txt" | sha256sum | cut -c1-16)"
python3 - "$build/site-files.txt" "$site/files.json" "$version" <<'PY'
import json, sys
files = [line.strip() for line in open(sys.argv[1]) if line.strip()]
json.dump({"version": sys.argv[3], "files": ["./"] + files}, open(sys.argv[2], "w"), indent=1)
PY
sed "s/__VELMORA_BUILD__/$version/" "$src/web/site/sw.js" >"$site/sw.js"
# settings.json beside the page: empty (the safe defaults ship with the game); the host may fill it.
[[ -f "$site/settings.json" ]] || echo "{}" >"$site/settings.json"
echo "site: $site (build $version)"
