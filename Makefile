# The two commands: `make demo` runs the app against the reference server, `make check` runs every test.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAKONETT_WERROR=ON

.PHONY: demo check load build deps configure clean sanitize tsan fuzz package

deps:
	@scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)

# The Debian packages `vakonett` and `vakonett-server`, into $(BUILD)/packages/.
package: build
	@cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/packages
	@ls $(BUILD)/packages/*.deb

check: build
	@scripts/with-keyring ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

# Load figures of the reference server (wrk, loopback, several minutes): on SQLite, then on a throw-away
# PostgreSQL cluster; then what the event loop holds (parked polls, slow readers, throughput beside nginx).
# Not part of check.
load: build
	@python3 bench/server/event-loop.py --server $(BUILD)/server/vakonett-server --config resources/demo/config.json
	@$(BUILD)/bench/server/server-bench.sh
	@tests/server/with-postgresql sh -c 'DATABASE="$$VAKONETT_TEST_DATABASE" exec $(BUILD)/bench/server/server-bench.sh'
	@MEMBERS=1000000 ONLY=candidates $(BUILD)/bench/server/server-bench.sh

# The same tests built with AddressSanitizer + UndefinedBehaviorSanitizer (gcc) in build-asan/; -O1 with line
# tables only keeps the uncached build of the whole tree affordable and the reports' stacks exact.
SANITIZE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
sanitize: deps
	@[ -f build-asan/build.ninja ] || cmake -S . -B build-asan -G Ninja $(SANITIZE_FLAGS) \
	  -DVAKONETT_SANITIZE=address,undefined
	@cmake --build build-asan -j $(JOBS)
	@scripts/sanitizer-env scripts/with-keyring ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 1200

# ThreadSanitizer over the test programs whose code runs on worker threads, in build-tsan/: the user list decoded
# on several threads (unit app_matching), picture decoding on the run loop's pool (unit app_profile), picture and
# strip downloads started from worker threads (unit platform_net) and the server's listener, request and chat
# partner threads (server tests).
TSAN_TARGETS ?= unit_app_matching unit_app_profile unit_platform_net server_tests
TSAN_TESTS ?= ^(unit_app_matching|unit_app_profile|unit_platform_net|server_tests)
tsan: deps
	@[ -f build-tsan/build.ninja ] || cmake -S . -B build-tsan -G Ninja $(SANITIZE_FLAGS) \
	  -DVAKONETT_SANITIZE=thread
	@cmake --build build-tsan -j $(JOBS) --target $(TSAN_TARGETS)
	@VAKONETT_TEST_TIME_FACTOR=$${VAKONETT_TEST_TIME_FACTOR:-10} scripts/sanitizer-env \
	  ctest --test-dir build-tsan --output-on-failure -R '$(TSAN_TESTS)' --timeout 1800

# libFuzzer targets (clang) in build-fuzz/, each run for FUZZ_SECONDS on its seed corpus in fuzz/corpus/.
FUZZ_SECONDS ?= 60
fuzz: deps
	@[ -f build-fuzz/build.ninja ] || CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAKONETT_FUZZ=ON
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@fuzz/run build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
