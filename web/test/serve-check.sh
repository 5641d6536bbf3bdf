#!/usr/bin/env bash
# `make web-serve` as a player runs it: the server prints its address, and the page, the game and the
# service worker come back from it with the right types; a path outside the site is refused.
#   web/test/serve-check.sh SITE_DIR
set -euo pipefail
site="$1"
log="$(mktemp)"
node "$(dirname "${BASH_SOURCE[0]}")/../serve.mjs" "$site" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do
  grep -q "http://127.0.0.1:" "$log" && break
  sleep 0.1
done
url="$(grep -o 'http://127.0.0.1:[0-9]*/' "$log" | head -1)"
[[ -n "$url" ]] || { echo "serve-check: no address printed: $(cat "$log")" >&2; exit 1; }
type_of() { curl -s -o /dev/null -w '%{http_code} %{content_type}' "$url$1"; }
check() {
  local got
  got="$(type_of "$1")"
  [[ "$got" == "$2"* ]] || { echo "serve-check: $1 gave '$got', expected '$2'" >&2; exit 1; }
}
check "" "200 text/html"
check "velmora-web.wasm" "200 application/wasm"
check "sw.js" "200 text/javascript"
check "manifest.webmanifest" "200 application/manifest+json"
check "%2e%2e/%2e%2e/etc/passwd" "40"
echo "serve-check: $url serves the site"
