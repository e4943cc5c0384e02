#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time.
#
#   tools/fuzz.sh <target> [seconds] [extra libFuzzer options...]
#
# Builds fuzz_<target> with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build/<target>-fuzz (override with ORB_FUZZ_BUILD), seeds the corpus with the target's
# fixtures and keeps the corpus and any crash files in that build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: tools/fuzz.sh <target> [seconds] [libFuzzer options...]}
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
build=${ORB_FUZZ_BUILD:-build/${target}-fuzz}

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
    -DORBELUNE_FUZZ=ON -DORBELUNE_SANITIZE=ON -DORBELUNE_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi
cmake --build "$build" --target "fuzz_${target}" -j 4

corpus="$build/corpus-${target}"
crashes="$build/crashes-${target}"
mkdir -p "$corpus" "$crashes"
# Seeds: the shared fixtures of the target's format, when the shared folder is there.
# The rar target reads a leading control byte (see tests/fuzz/RarFuzz.cpp): its seeds get a zero one.
prefix=
# The demo_script target starts from the sample production's script and the scripts of
# tests/fuzz/seeds/demo_script.
case "$target" in
  rar) seeds=../shared/fixtures/rar; prefix='\0' ;;
  demo_script) seeds=tests/fuzz/seeds/demo_script; cp samples/demo.txt "$corpus/seed-sample-demo.txt" ;;
  *) seeds=../shared/fixtures/${target} ;;
esac
if [ -d "$seeds" ]; then
  for seed in "$seeds"/*; do
    case "$seed" in *.md) continue ;; esac
    out="$corpus/seed-$(basename "$seed")"
    [ -f "$out" ] || { printf "$prefix"; cat "$seed"; } >"$out"
    # The rar target's control bit 2 encrypts the members: each seed once that way too.
    if [ "$target" = rar ] && [ ! -f "$corpus/seed-encrypted-$(basename "$seed")" ]; then
      { printf '\4'; cat "$seed"; } >"$corpus/seed-encrypted-$(basename "$seed")"
    fi
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# From the build directory: with -jobs, libFuzzer writes its fuzz-N.log files there.
cd "$build"
exec "./tests/fuzz/fuzz_${target}" "corpus-${target}" -artifact_prefix="crashes-${target}/" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=80000 -print_final_stats=1 "$@"
