#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under ASan and UBSan
# (installing clang and its fuzzer runtime when they are missing) and runs
# every target for FUZZ_SECONDS at the same time. Each starts from its
# committed seeds in fuzz/corpus/NAME and keeps what it finds in
# build-fuzz/corpus/NAME. Prints executions and corpus size per target;
# fails when any target reports a finding (saved in build-fuzz/findings/).
# Every target runs confined (tests/support/confine.sh): it can write only
# its corpus, the findings and a work directory of its own, its working
# directory and TMPDIR, since the program's target saves nets under any
# path its keys type.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-6}

fuzzer_links() {
  local dir
  dir=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$dir/t.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/t.cpp" -o "$dir/t" >/dev/null 2>&1
  local ok=$?
  rm -rf "$dir"
  return $ok
}

if ! command -v clang++ >/dev/null || ! fuzzer_links; then
  apt-get update -qq
  # Debian bookworm: clang 14, whose libFuzzer and sanitizer runtimes are
  # in libclang-rt-14-dev.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev
  fuzzer_links || { echo "fuzz: clang cannot link a libFuzzer target" >&2; exit 1; }
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVILON_FUZZ=ON >/dev/null
fi
# Warnings are errors where BREVILON_WERROR=ON (CI), as in the Makefile's builds.
cmake -S . -B "$build" -DBREVILON_WERROR="${BREVILON_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

confine="$PWD/tests/support/confine.sh"
how=$("$confine" --describe) || { echo "fuzz: the targets cannot be confined" >&2; exit 1; }
echo "fuzz: every target runs ${how%%, read-only*}, writing only its corpus, the findings and its work directory"

rm -rf "$build/work"
mkdir -p "$build/findings" "$build/logs" "$build/work"
# Absolute paths: every target works in a directory of its own.
build=$(cd "$build" && pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
names=()
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  target="$build/fuzz/${name}_fuzz"
  [ -x "$target" ] || { echo "fuzz: no target for the corpus $name" >&2; exit 1; }
  work="$build/work/$name"
  mkdir -p "$build/corpus/$name" "$work"
  (cd "$work" && TMPDIR="$work" exec "$confine" --writable "$build/corpus/$name" --writable "$build/findings" \
    --writable "$work" -- "$target" "$build/corpus/$name" "$OLDPWD/$seeds" -max_total_time="$seconds" \
    -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$name-") \
    >"$build/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
printf '%-12s %12s %8s  %s\n' target executions corpus result
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then result=clean; else result=FINDING; failed=1; fi
  execs=$(sed -n 's/^stat::number_of_executed_units: //p' "$build/logs/$name.log" | tail -1)
  corpus=$(find "$build/corpus/$name" -type f | wc -l)
  printf '%-12s %12s %8s  %s\n' "$name" "${execs:-?}" "$corpus" "$result"
  if [ "$result" != clean ]; then
    grep -m1 -A30 -e 'ERROR' -e 'finding:' -e 'runtime error' "$build/logs/$name.log" >&2 || tail -40 "$build/logs/$name.log" >&2
  fi
done
exit $failed
