#!/usr/bin/env python3
"""Prints the code points the page's font keeps (for pyftsubset --unicodes-file), one U+XXXX a line:

    font-glyphs.py SOURCE_DIR

- printable ASCII;
- every character of the game's data files and of its code (a text added later with a new character is
  kept without touching this list; comments add a few glyphs, which costs nothing that matters);
- what the login field and the score table can show: a login is lower-cased for the letters of Latin-1,
  Latin Extended-A, Greek and Cyrillic, so those blocks are kept whole. Anything else a player types
  (another script, an emoji) is drawn by the browser's own fallback font, as the page's text style names
  one after this font.
"""
import os
import sys

CODE_DIRS = ["app", "boosters", "core", "engine", "presentation", "progression", "rules", "scene",
             "services", "shop", "solver", "ui"]
DATA_DIRS = ["assets/data"]
SUFFIXES = (".cpp", ".h", ".json", ".csv")
# The blocks whose letters the login rules know.
LOGIN_BLOCKS = [(0x20, 0x7E), (0xA0, 0xFF), (0x100, 0x17F), (0x370, 0x3FF), (0x400, 0x45F)]


def main():
    src = sys.argv[1]
    points = set()
    for first, last in LOGIN_BLOCKS:
        points.update(range(first, last + 1))
    for top in CODE_DIRS + DATA_DIRS:
        for root, dirs, files in os.walk(os.path.join(src, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    points.update(ord(c) for c in f.read() if ord(c) >= 0x20 and c != "\ufffd")
    for p in sorted(points):
        print(f"U+{p:04X}")


if __name__ == "__main__":
    main()
