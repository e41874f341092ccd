# Quick start: `make play` builds and starts the game; `make test` builds and
# runs every test through CTest.
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

.PHONY: play test build configure clean

play: build
	@./$(BUILD)/wordsearch

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$$(nproc)

build: configure
	cmake --build $(BUILD) -j$$(nproc)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_FLAGS)

clean:
	rm -rf $(BUILD)
