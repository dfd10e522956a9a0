# Tarnwick: `make demo` runs the simulated server on the demo scenario; `make test` runs every test.
# Both install what is missing first (Debian packages through apt-get) and are safe to run twice.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

# CI (CI=true, as CI services set it) fails on any warning in our code and keeps only line tables
# for debug information (the same code, a third less compile time; see docs/development.md).
# Every build directory below is configured with these.
ifeq ($(CI),true)
CI_CMAKE_FLAGS ?= -DTW_WARNINGS_AS_ERRORS=ON -DTW_DEBUG_INFO=lines
endif

# ccache is used by every build when installed (cmake/build_options.cmake).
DEBS := cmake make g++ pkg-config python3 ccache libspdlog-dev libfmt-dev nlohmann-json3-dev libcli11-dev \
        libgtest-dev libgmock-dev googletest libbenchmark-dev

.PHONY: all deps build test demo bench clean e2e-deps sanitize sanitize-build fuzz fuzz-smoke \
        fuzz-build soak

# The Windows stage: the same project cross-built with mingw-w64, its tests run under wine.
WIN_BUILD ?= build-win
WIN_DEBS := mingw-w64 wine wine64
WIN_CMAKE_FLAGS ?= -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: test-linux deps-windows build-windows test-windows package package-linux package-windows

all: build

deps:
	@scripts/deps.sh $(DEBS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(CI_CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

# node and npm for the end-to-end tests (asked for by command, not by package, since a node from
# another source may already provide them), then their npm packages (the RCON clients and
# playwright-core), pinned by tests/e2e/package-lock.json, installed again only when the lock file
# is newer than the install; and Debian's Chromium, with a font, for the HTML page's browser test.
E2E_INSTALLED := tests/e2e/node_modules/.package-lock.json
BROWSER_DEBS := chromium fonts-dejavu-core
e2e-deps: deps
	@command -v node >/dev/null && command -v npm >/dev/null || scripts/deps.sh nodejs npm
	@[ $(E2E_INSTALLED) -nt tests/e2e/package-lock.json ] || npm ci --prefix tests/e2e
	@scripts/deps.sh $(BROWSER_DEBS)

test: test-linux test-windows

test-linux: build e2e-deps
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

demo: build
	$(BUILD)/tarnwick-sim run examples/demo.json

# The benchmarks, in a Release build of their own, without unity batching (a batch changes how
# the compiler inlines and lays out code, and so the figures). BENCH_ARGS passes options through,
# e.g. BENCH_ARGS=--benchmark_filter=WorstTick. Instruction counts: scripts/bench_instructions.sh.
BENCH_BUILD ?= build-bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF -DTW_UNITY_BUILD=OFF
	cmake --build $(BENCH_BUILD) -j$(JOBS) --target tarnwick_bench
	$(BENCH_BUILD)/tarnwick_bench $(BENCH_ARGS)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in its own
# build directory; any report fails the run.
ASAN_BUILD ?= build-asan
SANITIZERS ?= address,undefined
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
                 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize-build: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) $(CI_CMAKE_FLAGS) -DTW_SANITIZE=$(SANITIZERS) \
	  -DTW_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)

sanitize: sanitize-build
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# libFuzzer targets (clang), each run for FUZZ_SECONDS from its seed corpus in fuzz/corpus.
# `make fuzz-smoke` is the short pass CI runs.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 10
FUZZ_TARGETS := config_fuzz blueprint_fuzz rcon_packet_fuzz
FUZZ_DEBS := clang libclang-rt-14-dev

fuzz-build: deps
	@scripts/deps.sh $(FUZZ_DEBS)
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF $(CI_CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	scripts/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

fuzz-smoke: fuzz-build
	scripts/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS) $(FUZZ_TARGETS)

# The full soak: a million creatures over simulated hours through the real plugin.
SOAK_ARGS ?= --creatures 1000000 --hours 6

soak: build
	$(BUILD)/tarnwick-soak $(SOAK_ARGS)

deps-windows: deps
	@scripts/deps.sh $(WIN_DEBS)

$(WIN_BUILD)/CMakeCache.txt: | deps-windows
	cmake -S . -B $(WIN_BUILD) $(WIN_CMAKE_FLAGS) $(CI_CMAKE_FLAGS) \
	  -DTW_LINUX_SIM=$(abspath $(BUILD))/tarnwick-sim

# Under `make test` the Windows stage runs after the Linux tests, with -j as well.
ifneq ($(filter test,$(MAKECMDGOALS)),)
test-windows: test-linux
endif
build-windows: deps-windows $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j$(JOBS)

# The Linux build's tarnwick-sim is the reference the Windows one is compared with.
test-windows: build build-windows
	ctest --test-dir $(WIN_BUILD) --output-on-failure -j$(JOBS)

# dist/Tarnwick-<version>.zip: ArkApi/Plugins/Tarnwick/ with Tarnwick.dll, config.json, INSTALL.txt
# (scripts/make_package.py); the admin's tools, tarnwick-sim with its libraries, the examples and a
# README, as dist/tarnwick-sim-<version>-windows-x64.zip and -linux-x86_64.tar.gz
# (scripts/make_sim_package.py). Each the same bytes from every run of one commit. package-linux
# alone needs neither mingw nor wine.
package: package-linux package-windows

package-linux: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target tw_package_sim

package-windows: deps-windows $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j$(JOBS) --target tw_package tw_package_sim

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD)

# `make check-page`: dist/tarnwick-check.html, the check in a browser page.
include sim/web/web.mk
