# Front door: `make run` starts the simulator, `make test` runs every test,
# `make install` installs the programs, their manual pages and the samples.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# `make run` works on copies of the samples here, so that saving a net in
# the walkthrough never changes a file of the checkout.
RUN_DIR ?= $(BUILD)/run
RUN_ARGS ?= xor.net xor.dbf
# A command to start the simulator under (the tests give it the confinement
# of tests/support/confine.sh); nothing by default.
RUN_WITH ?=
SAMPLE_FILES := $(wildcard samples/*.net samples/*.dbf samples/*.csv)
# Warnings of our code are errors where BREVILON_WERROR=ON (.ci/run sets it
# in the environment). A build folder configured with another value is
# configured again before it builds, so the setting always holds.
BREVILON_WERROR ?= OFF
werror = @grep -qx 'BREVILON_WERROR:BOOL=$(BREVILON_WERROR)' '$(1)/CMakeCache.txt' || \
	cmake -S . -B '$(1)' -DBREVILON_WERROR=$(BREVILON_WERROR) >/dev/null

# GoogleTest is installed where it is missing (the programs need it not),
# and a build folder configured without it looks for it again.
gtest = @sh scripts/build-deps.sh test && \
	{ ! grep -q '^GTest_DIR:PATH=GTest_DIR-NOTFOUND' '$(1)/CMakeCache.txt' || cmake -S . -B '$(1)' >/dev/null; }

.PHONY: all build programs run test asan-test bench bench-compare fuzz soak install uninstall clean

all: build

$(BUILD)/CMakeCache.txt:
	@sh scripts/build-deps.sh
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVILON_WERROR=$(BREVILON_WERROR)

build: $(BUILD)/CMakeCache.txt
	$(call werror,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

programs: $(BUILD)/CMakeCache.txt
	$(call werror,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target programs

# Copies a sample only where the run folder lacks it: a net trained and
# saved there stays until it is deleted.
run: $(BUILD)/CMakeCache.txt
	$(call werror,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target brevilon
	@mkdir -p '$(RUN_DIR)'
	@for f in $(SAMPLE_FILES); do \
	  [ -e '$(RUN_DIR)'/"$${f##*/}" ] || cp "$$f" '$(RUN_DIR)'/; \
	done
	@echo "Running in $(RUN_DIR), on copies of the samples"
	@# The checkout's path may hold blanks: the build folder is found by the shell.
	build_dir="$$(cd '$(BUILD)' && pwd)" && cd '$(RUN_DIR)' && $(RUN_WITH) "$$build_dir/brevilon" $(RUN_ARGS)

test: $(BUILD)/CMakeCache.txt
	$(call gtest,$(BUILD))
	$(call werror,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target all brevilon_tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	@sh scripts/build-deps.sh
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBREVILON_SANITIZE=ON -DBREVILON_WERROR=$(BREVILON_WERROR)

asan-test: $(ASAN_BUILD)/CMakeCache.txt
	$(call gtest,$(ASAN_BUILD))
	$(call werror,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target all brevilon_tests
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench:
	@sh scripts/build-deps.sh
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBREVILON_BENCH=ON
	cmake --build build-bench -j $(JOBS)

# Our engines against FANN and R kohonen, interleaved (bench/README.md).
bench-compare:
	bench/compare.sh

# Every libFuzzer target of fuzz/ for FUZZ_SECONDS (default 60), all at once.
fuzz:
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) JOBS=$(JOBS) bash fuzz/run.sh

# The real program under ASan and UBSan in a pseudo-terminal, fed random
# keys for SOAK_SECONDS (default 180), confined to its own directories.
soak: $(ASAN_BUILD)/CMakeCache.txt
	$(call werror,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target brevilon
	/usr/bin/python3 tests/soak/soak.py --program $(ASAN_BUILD)/brevilon --seconds $(or $(SOAK_SECONDS),180)

# DESTDIR stages the files under another root, as packagers do. The
# installation keeps the list of what it wrote in share/brevilon/.
install: programs
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# Removes what `make install` wrote under the same PREFIX and DESTDIR, by
# its list: those files, the list, and the folders of Brevilon's own once
# they are empty. Nothing else is touched.
uninstall:
	sh scripts/uninstall.sh '$(DESTDIR)$(PREFIX)'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-nogtest build-fuzz build-compare-* build-revisions
	-git worktree prune 2>/dev/null
