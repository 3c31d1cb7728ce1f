# The two commands: `make demo` runs the app against the reference server, `make check` runs every test.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAKONETT_WERROR=ON

.PHONY: demo check load build deps configure clean fuzz

deps:
	@scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)

check: build
	@scripts/with-keyring ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

# Load figures of the reference server (wrk, loopback, several minutes): on SQLite, then on a throw-away
# PostgreSQL cluster. Not part of check.
load: build
	@$(BUILD)/bench/server/server-bench.sh
	@tests/server/with-postgresql sh -c 'DATABASE="$$VAKONETT_TEST_DATABASE" exec $(BUILD)/bench/server/server-bench.sh'

# libFuzzer targets (clang) in build-fuzz/, each run for FUZZ_SECONDS on its seed corpus in fuzz/corpus/.
FUZZ_SECONDS ?= 60
fuzz: deps
	@[ -f build-fuzz/build.ninja ] || CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAKONETT_FUZZ=ON
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@fuzz/run build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-fuzz
