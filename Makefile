# Airport K9 — set-up, build, play, test.
#   make play    install missing packages, build, run the game (window; headless bot where no display)
#   make test    install missing packages, build with warnings as errors, run every test
#   make demo    build, then let the bot play mission 1 headless and print its progress
#   make bench   build optimised benchmarks and print their figures
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BIN    := $(BUILD)/airport-k9

.PHONY: deps configure build play test demo bench clean

deps:
	@tools/install-deps deps/debian.txt

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@tools/play $(BIN)

test: PRESET := ci
test: deps
	@cmake --preset ci >/dev/null
	@cmake --build build/ci -j $(JOBS)
	@cd build/ci && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

demo: build
	@SDL_AUDIODRIVER=dummy $(BIN) --headless --mission 1 --dog 1 --autoplay

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target k9_bench
	@build/release/bench/k9_bench

clean:
	rm -rf build
