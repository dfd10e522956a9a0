# Tarnwick: `make demo` runs the simulated server on the demo scenario; `make test` runs every test.
# Both install what is missing first (Debian packages through apt-get) and are safe to run twice.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

DEBS := cmake make g++ pkg-config libspdlog-dev libfmt-dev nlohmann-json3-dev \
        libgtest-dev libgmock-dev googletest libbenchmark-dev

.PHONY: all deps build test demo bench clean e2e-deps

all: build

deps:
	@scripts/deps.sh $(DEBS)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

# node and npm for the end-to-end RCON client (asked for by command, not by package, since a node
# from another source may already provide them), then its npm packages, pinned by
# tests/e2e/package-lock.json, installed once.
e2e-deps: deps
	@command -v node >/dev/null && command -v npm >/dev/null || scripts/deps.sh nodejs npm
	@[ -d tests/e2e/node_modules ] || npm ci --prefix tests/e2e

test: build e2e-deps
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

demo: build
	$(BUILD)/tarnwick-sim run examples/demo.json

# The benchmarks, in a Release build of their own. BENCH_ARGS passes options through, e.g.
# BENCH_ARGS=--benchmark_filter=WorstTick
BENCH_BUILD ?= build-bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j$(JOBS) --target tarnwick_bench
	$(BENCH_BUILD)/tarnwick_bench $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)
