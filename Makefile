# Quick start: `make play` builds and starts the game; `make test` builds and
# runs every test through CTest; `make bench` builds and runs the benchmarks;
# `make package` builds a Debian package.
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

.PHONY: play test bench build configure clean package

# Only the game itself, so that the first start does not wait for the tests.
play: configure
	@cmake --build $(BUILD) --target wordsearch -j$$(nproc)
	@./$(BUILD)/wordsearch

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$$(nproc)

bench: build
	@test -x $(BUILD)/bench/bench_bytes || { echo "bench: not built (needs libncurses-dev and libbenchmark-dev)"; exit 1; }
	./$(BUILD)/bench/bench_bytes
	./$(BUILD)/bench/bench_console --benchmark_repetitions=5 --benchmark_display_aggregates_only=true
	python3 bench/latency.py $(BUILD)/wordsearch

build: configure
	cmake --build $(BUILD) -j$$(nproc)

# A release build of its own in $(BUILD)/package, installed for /usr with the
# program in /usr/games, packed by dpkg-deb; the .deb lands in $(BUILD).
package:
	@deb=$$(packaging/build-deb.sh $(BUILD)/package | tail -n 1) && cp "$$deb" $(BUILD)/ && \
	  echo "$(BUILD)/$$(basename "$$deb")"

# Configures once; flags given on the command line are applied to an existing
# build too (`make test CMAKE_FLAGS=-DWORDSEARCH_WERROR=ON`).
configure:
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_FLAGS); \
	elif [ -n "$(strip $(CMAKE_FLAGS))" ]; then \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS); \
	fi

clean:
	rm -rf $(BUILD)
