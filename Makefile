# `make` builds the game; `make help` lists the targets. BUILD picks the build folder, CMAKE_FLAGS
# passes options to CMake, PREFIX and DESTDIR place an install.
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

.PHONY: all help play test bench build configure clean package install uninstall

# The game and its compressed documents: what `make install` puts in place.
all: configure
	@cmake --build $(BUILD) --target wordsearch compressed_docs -j$$(nproc)

help:
	@echo "make            build the game alone (no test packages needed)"
	@echo "make play       build the game alone and start it"
	@echo "make test       build everything and run every test through CTest"
	@echo "make build      build the game, the tests and the benchmarks"
	@echo "make bench      build and run the benchmarks"
	@echo "make package    build the Debian package, $(BUILD)/wordsearch_VERSION_ARCH.deb"
	@echo "make install    install the game under PREFIX (now $(PREFIX)), inside DESTDIR if set"
	@echo "make uninstall  remove what make install put there (same PREFIX and DESTDIR)"
	@echo "make clean      remove the build folder ($(BUILD))"
	@echo "Variables: BUILD=DIR, CMAKE_FLAGS='-DOPTION=VALUE ...', PREFIX=DIR, DESTDIR=DIR"

# Only the game itself, so that the first start does not wait for the tests.
play: configure
	@cmake --build $(BUILD) --target wordsearch -j$$(nproc)
	@"$(abspath $(BUILD))/wordsearch"

# Configure again when the tests were left out: their packages may have been
# installed since.
test: configure
	@if [ -f $(BUILD)/tests-missing ]; then cmake -S . -B $(BUILD) >/dev/null; fi
	@if [ -f $(BUILD)/tests-missing ]; then \
	  echo "make test: the tests need packages that are not installed:" \
	       "$$(cat $(BUILD)/tests-missing) (sudo apt-get install $$(cat $(BUILD)/tests-missing))" >&2; \
	  exit 1; \
	fi
	cmake --build $(BUILD) -j$$(nproc)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j$$(nproc)

bench: build
	@test -x $(BUILD)/bench/bench_bytes || { echo "bench: not built (needs libncurses-dev and libbenchmark-dev)"; exit 1; }
	./$(BUILD)/bench/bench_bytes
	./$(BUILD)/bench/bench_console --benchmark_repetitions=5 --benchmark_display_aggregates_only=true
	python3 bench/latency.py $(BUILD)/wordsearch

build: configure
	cmake --build $(BUILD) -j$$(nproc)

# A release build of its own in $(BUILD)/package, installed for /usr with the
# program in /usr/games, packed by dpkg-deb; the .deb lands in $(BUILD). The
# script prints the package's path; when a step fails it shows why.
package:
	@deb=$$(packaging/build-deb.sh $(BUILD)/package) && cp "$$deb" $(BUILD)/ && \
	  echo "$(BUILD)/$$(basename "$$deb")"

# The program, its manual page, the licence and changelog, the menu entry
# and its icon, under PREFIX; DESTDIR stages the whole tree elsewhere.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes exactly the files an install with this PREFIX puts in place (found
# by installing into a scratch folder), then the folder of its own docs.
uninstall: all
	@scratch=$$(mktemp -d) && \
	  DESTDIR="$$scratch" cmake --install $(BUILD) --prefix "$(PREFIX)" >/dev/null && \
	  (cd "$$scratch" && find . -type f) | sed 's|^\./|/|' | while read -r file; do \
	    if [ -e "$(DESTDIR)$$file" ]; then echo "rm $(DESTDIR)$$file"; rm -f "$(DESTDIR)$$file"; fi; \
	  done; \
	  rm -rf "$$scratch"; \
	  rmdir "$(DESTDIR)$(PREFIX)/share/doc/wordsearch" 2>/dev/null || true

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
