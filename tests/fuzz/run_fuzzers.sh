#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for
# SECONDS on a copy of its seed corpus. Fails when a fuzzer finds a crash.
#   tests/fuzz/run_fuzzers.sh 30
set -euo pipefail

seconds=${1:?usage: tests/fuzz/run_fuzzers.sh SECONDS}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz

# The fuzzer runtime is a separate package on Debian.
probe='extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }'
if ! echo "$probe" | clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq || true
  $sudo apt-get install -y -qq libclang-rt-14-dev
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORDSEARCH_FUZZ=ON >/dev/null
else
  cmake -S "$root" -B "$build" -DWORDSEARCH_FUZZ=ON >/dev/null
fi
# A target that is no longer defined must not run from an old binary.
rm -f "$build"/tests/fuzz/*_fuzz
cmake --build "$build" --target fuzzers -j"$(nproc)"

failed=0
for name in key_decoder number_grammar; do
  binary=$build/tests/fuzz/${name}_fuzz
  if [ ! -x "$binary" ]; then
    echo "$name: FAILED, not built"
    failed=1
    continue
  fi
  work=$build/fuzz-runs/$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$root/tests/fuzz/corpus/$name/." "$work/corpus/" -r
  status=0
  "$binary" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  echo "$name: ${runs:-?} executions, ${rate:-?} per second, corpus $(ls "$work/corpus" | wc -l) inputs"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    echo "$name: FAILED (exit $status); log $work/log, inputs in $work/artifacts"
    tail -n 30 "$work/log"
    failed=1
  fi
done
exit "$failed"
