# Airport K9 — set-up, build, play, test.
#   make play    install missing packages, build, run the game (window; headless bot where no display)
#   make test    install missing packages, check the layout, build with warnings as errors, run every test
#   make demo    build, then let the bot play all fifteen missions headless (and each kind with every dog)
#   make bench   build optimised benchmarks and print their figures (the soak among them)
#   make fuzz    build the libFuzzer targets (clang) and run each for SECONDS seconds (default 60)
#   make package build the Debian package of the game (build/package/airport-k9_*.deb)
#   make tidy    run clang-tidy (.clang-tidy's checks) over src/; fails on any finding (minutes: not in make test)
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BIN    := $(BUILD)/airport-k9
SECONDS ?= 60

.PHONY: deps configure build play test demo bench fuzz package tidy clean

deps:
	@tools/install-deps deps/debian.txt

configure: deps
	@cmake --preset $(PRESET) >/dev/null

# The game alone (the tests and benchmarks are built by their own targets).
build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target k9_game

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

# The Debian package (build/package/airport-k9_<version>_amd64.deb): the game and what an installed tree holds,
# in a build folder of its own. Debian keeps games in /usr/games; the game's own files stay in
# /usr/share/airport-k9, the same place relative to it as to /usr/bin. Compiled with Debian's hardening flags.
PKG_FLAGS = $(shell dpkg-buildflags --get CPPFLAGS 2>/dev/null)
package: deps
	@CFLAGS="$$(dpkg-buildflags --get CFLAGS) $(PKG_FLAGS)" CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $(PKG_FLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now" \
	  cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_BINDIR=games >/dev/null
	@cmake --build build/package -j $(JOBS) --target k9_game k9_icons k9_packaging_docs
	@cd build/package && cpack -G DEB
	@ls build/package/airport-k9_*.deb

tidy: deps
	@command -v run-clang-tidy >/dev/null || { echo "make tidy: run-clang-tidy not found (Debian: clang-tidy)"; exit 1; }
	@cmake --preset ci >/dev/null
	@run-clang-tidy -p build/ci -j $(JOBS) -quiet "$(CURDIR)/src/"

clean:
	rm -rf build
