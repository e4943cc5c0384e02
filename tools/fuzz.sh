#!/usr/bin/env bash
# Runs libFuzzer targets for a bounded time.
#
#   tools/fuzz.sh <target> [seconds] [extra libFuzzer options...]
#   tools/fuzz.sh all [seconds]      every target at once, one log each, then their final figures
#
# Targets: rar, demo_script, zip, texture, tracker, midi, stream. Builds fuzz_<target> with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz (override with
# ORB_FUZZ_BUILD), seeds the corpus from the target's seeds and keeps the corpus and any crash
# files in that build directory. The rar target's seeds are the shared fixtures
# (ORB_SHARED_FIXTURES, by default ../shared/fixtures); without them it is not started.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(rar demo_script zip texture tracker midi stream)
target=${1:?usage: tools/fuzz.sh <target>|all [seconds] [libFuzzer options...]}
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
build=${ORB_FUZZ_BUILD:-build/fuzz}

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
    -DORBELUNE_FUZZ=ON -DORBELUNE_SANITIZE=ON -DORBELUNE_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi

if [ "$target" = all ]; then
  cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j 4
  pids=()
  for t in "${targets[@]}"; do
    "$0" "$t" "$seconds" "$@" >"$build/fuzz-$t.log" 2>&1 &
    pids+=($!)
  done
  status=0
  for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || { status=1; echo "${targets[$i]}: FAILED (see $build/fuzz-${targets[$i]}.log)"; }
  done
  for t in "${targets[@]}"; do
    echo "== $t: $(grep -E '^#[0-9]+.*(DONE|cov:)' "$build/fuzz-$t.log" | tail -1)"
    grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$build/fuzz-$t.log" || true
  done
  exit $status
fi

case " ${targets[*]} " in *" $target "*) ;; *) echo "fuzz.sh: no target $target (${targets[*]})" >&2; exit 2 ;; esac
cmake --build "$build" --target "fuzz_${target}" -j 4

corpus="$build/corpus-${target}"
crashes="$build/crashes-${target}"
mkdir -p "$corpus" "$crashes"

# Copies the seeds of a folder into the corpus, each after the given leading bytes (a printf
# format) that the target reads as its control byte.
seed_from() {
  local folder=$1
  for seed in "$folder"/*; do
    case "$seed" in *.md) continue ;; esac
    out="$corpus/seed-$(basename "$seed")"
    [ -f "$out" ] || { printf "$(control_byte "$seed")"; cat "$seed"; } >"$out"
    # The rar target's control bit 2 encrypts the members: each seed once that way too.
    if [ "$target" = rar ] && [ ! -f "$corpus/seed-encrypted-$(basename "$seed")" ]; then
      { printf '\4'; cat "$seed"; } >"$corpus/seed-encrypted-$(basename "$seed")"
    fi
  done
}
control_byte() { :; }

case "$target" in
  rar)
    # The shared RAR fixtures are the only seeds: without them the fuzzer would start blind.
    rar_seeds="${ORB_SHARED_FIXTURES:-../shared/fixtures}/rar"
    if ! ls "$rar_seeds"/*.rar >/dev/null 2>&1; then
      echo "fuzz.sh: the rar target is seeded from $rar_seeds, which holds no archive; not started" >&2
      exit 1
    fi
    # The target reads a leading control byte (see tests/fuzz/RarFuzz.cpp): zero for the seeds.
    control_byte() { printf '\\0'; }
    seed_from "$rar_seeds" ;;
  demo_script)
    cp samples/demo.txt "$corpus/seed-sample-demo.txt"
    seed_from tests/fuzz/seeds/demo_script ;;
  texture)
    # The leading byte picks the extension the image is decoded as (see tests/fuzz/TextureFuzz.cpp).
    control_byte() {
      case "${1##*.}" in bmp) printf '\\0' ;; jpg) printf '\\1' ;; png) printf '\\2' ;; tga) printf '\\3' ;; tif) printf '\\4' ;; esac
    }
    seed_from tests/fuzz/seeds/texture ;;
  *) seed_from "tests/fuzz/seeds/$target" ;;
esac

# The decoders ask for huge blocks when a header lies and cope with a refusal, as malloc gives
# one outside the sanitizer: the run goes on to catch what happens after it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# From the build directory: with -jobs, libFuzzer writes its fuzz-N.log files there.
cd "$build"
exec "./tests/fuzz/fuzz_${target}" "corpus-${target}" -artifact_prefix="crashes-${target}/" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=80000 -print_final_stats=1 "$@"
