#!/usr/bin/env bash
# Assembles the browser site: make-site.sh SOURCE_DIR GENERATED_DIR WEB_BUILD_DIR SITE_DIR
set -euo pipefail
src="$1" gen="$2" build="$3" site="$4"
mkdir -p "$site/sounds" "$site/icons" "$site/fonts"
cp "$src"/web/site/velmora.js "$src"/web/site/manifest.webmanifest "$site/"
cp "$build/velmora-web.js" "$build/velmora-web.wasm" "$build/velmora-web.data" "$site/"
# The font cut to the glyphs the game can draw (web/tools/font-glyphs.py says which): 351 KB of gzip'd
# font became about 42 KB. Made again only when the glyph list or the font changed.
font="$src/assets/fonts/DejaVuSans-Bold.ttf"
"$src/web/tools/font-glyphs.py" "$src" >"$build/font-glyphs.txt.new"
rm -f "$site/fonts/DejaVuSans-Bold.ttf"
if [[ ! -f "$site/fonts/velmora-text.ttf" || "$font" -nt "$site/fonts/velmora-text.ttf" ]] ||
  ! cmp -s "$build/font-glyphs.txt.new" "$build/font-glyphs.txt"; then
  pyftsubset "$font" --unicodes-file="$build/font-glyphs.txt.new" --output-file="$site/fonts/velmora-text.ttf" \
    2> >(grep -v "FFTM NOT subset" >&2)
fi
mv "$build/font-glyphs.txt.new" "$build/font-glyphs.txt"
# The sounds as MP3, the one compressed format every phone browser's decodeAudioData takes (iOS Safari
# included); the window keeps the generator's WAV. VBR about 64 kbit/s mono: 185 KB of gzip'd WAV became
# about 20 KB.
rm -f "$site"/sounds/*.wav
for wav in "$gen"/sounds/*.wav; do
  mp3="$site/sounds/$(basename "$wav" .wav).mp3"
  if [[ ! -f "$mp3" || "$wav" -nt "$mp3" ]]; then
    lame --quiet --noreplaygain -m m -V 5 "$wav" "$mp3"
  fi
done
# The art is packed again only when the generator made it again.
if [[ ! -f "$site/art/art.json" || "$gen/sprites/manifest.json" -nt "$site/art/art.json" ||
  "$src/web/tools/pack-art.py" -nt "$site/art/art.json" ]]; then
  rm -rf "$site/art"
  "$src/web/tools/pack-art.py" "$gen/sprites" "$site"
fi
# The page, with a preload hint for each picture the first frame shows.
python3 - "$site/art/art.json" "$src/web/site/index.html" "$site/index.html" <<'PY'
import json, sys
art = json.load(open(sys.argv[1]))
first = sorted({s["image"] for s in art["sprites"].values() if s.get("first")})
# As images: the page shows a full-screen one as its own element while the game's frame is only that
# picture, and the <img> it makes for it takes this download.
links = "\n".join(f'<link rel="preload" href="{f}" as="image" data-first-art>' for f in first)
open(sys.argv[3], "w").write(open(sys.argv[2]).read().replace("<!--first-art-->", links))
PY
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
python3 - "$build/site-files.txt" "$site/files.json" "$version" "$site" <<'PY'
import hashlib, json, os, sys
files = [line.strip() for line in open(sys.argv[1]) if line.strip()]
# Each file's digest: the service worker takes a file from the browser's cache (the page has just fetched
# it) only when it is this build's, so a first visit downloads the build once, and never two builds mixed.
def digest(name):
    with open(os.path.join(sys.argv[4], name), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
sha256 = {name: digest(name) for name in files}
sha256["./"] = sha256["index.html"]
json.dump({"version": sys.argv[3], "files": ["./"] + files, "sha256": sha256}, open(sys.argv[2], "w"), indent=1)
PY
sed "s/__VELMORA_BUILD__/$version/" "$src/web/site/sw.js" >"$site/sw.js"
# settings.json beside the page: empty (the safe defaults ship with the game); the host may fill it.
[[ -f "$site/settings.json" ]] || echo "{}" >"$site/settings.json"
echo "site: $site (build $version)"
