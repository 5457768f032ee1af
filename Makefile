# Front door: `make run` starts the simulator, `make test` runs every test.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
RUN_ARGS ?= $(wildcard samples/xor.net) $(wildcard samples/xor.dbf)

.PHONY: all build run test asan-test bench fuzz soak clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/brevilon $(RUN_ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBREVILON_SANITIZE=ON

asan-test: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBREVILON_BENCH=ON
	cmake --build build-bench -j $(JOBS)

# Every libFuzzer target of fuzz/ for FUZZ_SECONDS (default 60), all at once.
fuzz:
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) JOBS=$(JOBS) bash fuzz/run.sh

# The real program under ASan and UBSan in a pseudo-terminal, fed random
# keys for SOAK_SECONDS (default 180).
soak: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target brevilon
	/usr/bin/python3 tests/soak/soak.py --program $(ASAN_BUILD)/brevilon --seconds $(or $(SOAK_SECONDS),180)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz
