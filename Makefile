# Thin wrapper over the CMake presets so a fresh Debian machine needs one command.
# Build chatter goes to stderr so `make sim` leaves stdout to the simulator.

JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: all deps test sim bench play asan clean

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

bench: deps
	@cmake --preset release
	@cmake --build --preset release --target velmora_bench -j$(JOBS)
	@./build/release/velmora_bench

# The window build lands later; until then this builds everything and says so.
play: deps
	@cmake --preset dev
	@cmake --build --preset dev -j$(JOBS)
	@if [ -x ./build/dev/velmora ]; then \
	  ./build/dev/velmora; \
	else \
	  echo "The window build is not there yet (build/dev/velmora missing); try 'make sim'."; \
	fi

asan: deps
	@cmake --preset asan
	@cmake --build --preset asan -j$(JOBS)
	@ctest --preset asan -j$(JOBS)

clean:
	@rm -rf build
