# Tarnwick: `make demo` runs the simulated server on the demo scenario; `make test` runs every test.
# Both install what is missing first (Debian packages through apt-get) and are safe to run twice.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

DEBS := cmake make g++ pkg-config libspdlog-dev libfmt-dev nlohmann-json3-dev \
        libgtest-dev libgmock-dev googletest libbenchmark-dev

.PHONY: all deps build test demo clean

# The Windows stage: the same project cross-built with mingw-w64, its tests run under wine.
WIN_BUILD ?= build-win
WIN_DEBS := mingw-w64 wine wine64
WIN_CMAKE_FLAGS ?= -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: test-linux deps-windows test-windows package

all: build

deps:
	@scripts/deps.sh $(DEBS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

test: test-linux test-windows

test-linux: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

demo: build
	$(BUILD)/tarnwick-sim run examples/demo.json

deps-windows: deps
	@scripts/deps.sh $(WIN_DEBS)

$(WIN_BUILD)/CMakeCache.txt: | deps-windows
	cmake -S . -B $(WIN_BUILD) $(WIN_CMAKE_FLAGS)

# Under `make test` the Windows stage runs after the Linux tests, with -j as well.
ifneq ($(filter test,$(MAKECMDGOALS)),)
test-windows: test-linux
endif
test-windows: deps-windows $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j$(JOBS)
	ctest --test-dir $(WIN_BUILD) --output-on-failure -j$(JOBS)

# dist/Tarnwick-<version>.zip: ArkApi/Plugins/Tarnwick/ with Tarnwick.dll, config.json, INSTALL.txt.
package: deps-windows $(WIN_BUILD)/CMakeCache.txt
	@scripts/deps.sh zip
	cmake --build $(WIN_BUILD) -j$(JOBS) --target tw_package

clean:
	rm -rf $(BUILD) $(WIN_BUILD)
