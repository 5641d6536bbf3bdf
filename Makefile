# Thin wrapper over the CMake presets so a fresh Debian machine needs one command.
# Build chatter goes to stderr so `make sim` leaves stdout to the simulator.

JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: all deps test sim bench bench-server play play-dev asan clean verify-levels format server web web-deps web-sim web-serve web-test web-online web-bench

all: test

deps:
	@./scripts/install-deps.sh >&2

test: deps
	@cmake --preset dev
	@cmake --build --preset dev -j$(JOBS)
	@ctest --preset dev -j$(JOBS)

sim: deps
	@cmake --preset dev >&2
	@cmake --build --preset dev --target velmora-sim -j$(JOBS) >&2
	@./build/dev/velmora-sim

# The online service on loopback over a throw-away redis-server; prints its address (Ctrl-C stops it).
server: deps
	@cmake --preset dev >&2
	@cmake --build --preset dev --target velmora-server -j$(JOBS) >&2
	@./scripts/server.sh build/dev

# Every benchmark on the release build: in-process (Google Benchmark), the window's frame when SDL is
# there, then whole-process start-up and peak memory. BENCH_CPUS=0,1 pins them to those cores.
BENCH_PIN := $(if $(BENCH_CPUS),taskset -c $(BENCH_CPUS))
bench: deps
	@cmake --preset release
	@cmake --build --preset release --target velmora_bench velmora-sim -j$(JOBS)
	@if grep -qx 'VELMORA_WINDOW_APP:INTERNAL=ON' build/release/CMakeCache.txt && ls bench/sdl/*.cpp >/dev/null 2>&1; then \
	  cmake --build --preset release --target velmora_sdl_bench velmora -j$(JOBS); \
	fi
	@$(BENCH_PIN) ./build/release/velmora_bench
	@if [ -x build/release/velmora_sdl_bench ]; then $(BENCH_PIN) ./build/release/velmora_sdl_bench; fi
	@$(BENCH_PIN) ./bench/process.sh build/release

# The online service under load on loopback, 1,000,000 records first (docs/SERVER.md has the figures).
bench-server: deps
	@cmake --preset release
	@cmake --build --preset release --target velmora-server velmora_server_load -j$(JOBS)
	@./bench/server-load.sh build/release

# The game window as a player gets it (the release build: no developer console, no start-up coins);
# without a display, levels 1-3 played headless by velmora-sim, summarised. ARGS='--data DIR' goes to the
# window app. Configure runs only for a new build folder or changed presets: ninja itself re-runs it when
# a CMakeLists.txt changes. `make play-dev` is the same with
# the development build: the developer console over the game and 10000 coins to spend.
PLAY_PRESET ?= release
PLAY_DIR := build/$(PLAY_PRESET)
play: deps
	@if [ ! -f $(PLAY_DIR)/build.ninja ] || [ CMakePresets.json -nt $(PLAY_DIR)/build.ninja ]; then \
	  cmake --preset $(PLAY_PRESET) >&2; \
	fi
	@if grep -qx 'VELMORA_WINDOW_APP:INTERNAL=ON' $(PLAY_DIR)/CMakeCache.txt; then \
	  cmake --build $(PLAY_DIR) --target velmora-sim velmora -j$(JOBS) >&2; \
	else \
	  cmake --build $(PLAY_DIR) --target velmora-sim -j$(JOBS) >&2; \
	fi
	@BUILD=$(PLAY_DIR) ./scripts/play.sh $(ARGS)

play-dev:
	@$(MAKE) play PLAY_PRESET=dev

# Every level's solution tapped through the real game scene headless (release build, some minutes).
# VELMORA_LEVELS=A-B narrows it.
verify-levels: deps
	@cmake --preset release
	@cmake --build --preset release --target velmora_tests -j$(JOBS)
	@./build/release/velmora_tests --gtest_also_run_disabled_tests --gtest_filter='SolverScene.DISABLED_EverySolutionWinsItsLevel'

asan: deps
	@cmake --preset asan
	@cmake --build --preset asan -j$(JOBS)
	@VELMORA_LONG_RUN=1 ctest --preset asan -j$(JOBS)
	@JOBS=$(JOBS) ./scripts/fuzz.sh

# Applies .clang-format to every C++ file (the test suite checks it).
format: deps
	@./scripts/check-format.sh --fix

# The browser build (Debian's Emscripten): the site in build/web/site, the art made by the host tools of
# the release tree first. `make web-serve` serves it on 127.0.0.1 (HOST=0.0.0.0 for a phone on the same
# network; PORT=N, default a free one). `make web-test`: velmora-sim in node and in headless chromium
# against the native build, then the site in headless chromium.
export NODE_PATH := /usr/share/nodejs
web-deps:
	@./scripts/install-deps.sh web >&2

web-sim: web-deps
	@cmake --preset web >&2
	@cmake --build --preset web --target velmora-sim -j$(JOBS) >&2

web: web-deps
	@cmake --preset release >&2
	@cmake --build --preset release --target velmora_assets velmora-sim -j$(JOBS) >&2
	@cmake --preset web -DVELMORA_WEB_ASSETS=$(CURDIR)/build/release/generated >&2
	@cmake --build --preset web --target velmora-sim velmora_site -j$(JOBS) >&2
	@echo "site: build/web/site" >&2

web-serve: web
	@node web/serve.mjs build/web/site

web-test: web
	@cmake --build --preset web --target velmora_tests velmora-sim-browser -j$(JOBS) >&2
	@web/test/node-suite.sh build/web
	@web/test/sim-parity.sh build/release/velmora-sim build/web/velmora-sim.js
	@node web/test/sim-parity-browser.mjs build/release/velmora-sim build/web/sim-browser
	@web/test/serve-check.sh build/web/site
	@if cmake --build --preset release --target velmora -j$(JOBS) >&2 && \
	    web/test/window-picture.sh build/release build/web/window-pictures 420 >&2; then \
	  VELMORA_WINDOW_PICTURES=build/web/window-pictures node web/test/browser.mjs build/web/site; \
	else echo "no window build: level 500 is not compared with the window" >&2; \
	  node web/test/browser.mjs build/web/site; fi
	@$(WEB_ONLINE)

# The site against a throw-away redis-server and velmora-server (the host build's: dev when it is
# there, which `make test` leaves, else release), cross-origin as a real host would serve it.
WEB_ONLINE = if [ -f build/dev/build.ninja ]; then tree=build/dev; else tree=build/release; fi; \
	  cmake --build $$tree --target velmora-server -j$(JOBS) >&2 && \
	  node web/test/online.mjs build/web/site $$tree/velmora-server
web-online: web
	@$(WEB_ONLINE)

# The browser build's figures (docs/PERFORMANCE.md): sizes, start-up, frame times, velmora-sim in node.
web-bench: web
	@node web/bench/web-bench.mjs build/web/site build/release/velmora-sim build/web/velmora-sim.js

clean:
	@rm -rf build
