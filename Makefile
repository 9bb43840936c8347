# Airport K9 — set-up, build, play, test.
#   make play    install missing packages, build, run the game (window; headless bot where no display)
#   make test    install missing packages, check the layout, build with warnings as errors, run every test
#   make demo    build, then let the bot play all fifteen missions headless (and each kind with every dog)
#   make bench   build optimised benchmarks and print their figures (the soak among them)
#   make fuzz    build the libFuzzer targets (clang) and run each for SECONDS seconds (default 60)
#   make tidy    run clang-tidy (.clang-tidy's checks) over src/; fails on any finding (minutes: not in make test)
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BIN    := $(BUILD)/airport-k9
SECONDS ?= 60

.PHONY: deps configure build play test demo bench fuzz tidy clean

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
	@tools/check-format
	@cmake --preset ci >/dev/null
	@cmake --build build/ci -j $(JOBS)
	@cd build/ci && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)
	@fuzz/run 3 $(JOBS)

demo: build
	@tools/demo $(BIN)

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target k9_bench
	@build/release/bench/k9_bench

fuzz: deps
	@fuzz/run $(SECONDS) $(JOBS)

tidy: deps
	@command -v run-clang-tidy >/dev/null || { echo "make tidy: run-clang-tidy not found (Debian: clang-tidy)"; exit 1; }
	@cmake --preset ci >/dev/null
	@run-clang-tidy -p build/ci -j $(JOBS) -quiet "$(CURDIR)/src/"

clean:
	rm -rf build
