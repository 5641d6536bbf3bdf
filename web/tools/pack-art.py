#!/usr/bin/env python3
"""Packs the generated sprites for the page: the full-screen pictures each as one WebP, every other
sprite into a few atlas pages (WebP, shelf-packed, 2 px apart), plus art.json naming each sprite's page,
rect and pivot, whether it is a whole opaque picture (nothing drawn under it shows), and whether the
game's first frame shows it (the page waits for those alone). Uses ImageMagick's convert.

    pack-art.py SPRITES_DIR OUT_DIR
"""
import json
import os
import subprocess
import sys

PAGE = 2048
GAP = 2
QUALITY = "88"
# The game opens on the splash, which covers the whole view: its first frame shows nothing else.
FIRST = {"splash"}


def convert(args):
    subprocess.run(["convert", *args], check=True)


def opaque(path):
    out = subprocess.run(["convert", path, "-format", "%[opaque]", "info:"], check=True, capture_output=True, text=True)
    return out.stdout.strip().lower() == "true"


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.join(out, "art"), exist_ok=True)
    manifest = json.load(open(os.path.join(src, "manifest.json")))
    sprites = manifest["sprites"]
    art = {"pixelsPerUnit": manifest.get("pixelsPerUnit", 64), "sprites": {}}
    singles, packed = [], []
    for name, s in sprites.items():
        (singles if s["width"] * s["height"] >= 1000 * 1000 else packed).append(name)

    for name in sorted(singles):
        s = sprites[name]
        file = f"art/{name}.webp"
        convert([os.path.join(src, s["file"]), "-quality", QUALITY, "-define", "webp:method=6",
                 os.path.join(out, file)])
        art["sprites"][name] = {"image": file, "rect": [0, 0, s["width"], s["height"]], "pivot": s["pivot"],
                                "opaque": opaque(os.path.join(src, s["file"])), "first": name in FIRST}

    # Tallest first onto shelves; a new page when one is full.
    packed.sort(key=lambda n: (-sprites[n]["height"], -sprites[n]["width"], n))
    pages = [[]]
    x = y = shelf = 0
    for name in packed:
        w, h = sprites[name]["width"], sprites[name]["height"]
        if x + w > PAGE:
            x, y, shelf = 0, y + shelf + GAP, 0
        if y + h > PAGE:
            pages.append([])
            x = y = shelf = 0
        pages[-1].append((name, x, y))
        x += w + GAP
        shelf = max(shelf, h)
    for index, page in enumerate(pages):
        file = f"art/atlas{index}.webp"
        height = max(y + sprites[n]["height"] for n, _, y in page)
        args = ["-size", f"{PAGE}x{height}", "xc:none"]
        for name, px, py in page:
            args += [os.path.join(src, sprites[name]["file"]), "-geometry", f"+{px}+{py}", "-composite"]
            s = sprites[name]
            art["sprites"][name] = {"image": file, "rect": [px, py, s["width"], s["height"]],
                                    "pivot": s["pivot"]}
        convert(args + ["-quality", QUALITY, "-define", "webp:method=6", "-define", "webp:alpha-quality=100",
                        os.path.join(out, file)])
    with open(os.path.join(out, "art", "art.json"), "w") as f:
        json.dump(art, f, separators=(",", ":"), sort_keys=True)


if __name__ == "__main__":
    main()
