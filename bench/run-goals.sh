#!/usr/bin/env bash
# Builds and runs every benchmark that has a goal and prints the table of goals met and
# missed. Each benchmark measures its goal in pairs (the work and its anchor, the real
# limit, in turn in one process) and prints one line per goal:
#   goal | <name> | <min> | <median> | <max> | <= <goal> | met|missed
# The display benchmarks run on the test X server.
#   bench/run-goals.sh [build directory]      (default build/test)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
benches=(io_zip_member_bench io_rar_extract_bench io_rar_solid_bench script_parser_bench demo_bench
  sound_mix_bench texture_load_bench gl_states_bench)

cmake --build "$build" -j 6 --target "${benches[@]}" >/dev/null 2>&1 ||
  for bench in "${benches[@]}"; do cmake --build "$build" -j 6 --target "$bench" >/dev/null 2>&1; done
source tools/test-xserver.sh
export SDL_AUDIODRIVER=disk

lines=$(mktemp)
trap 'rm -f "$lines"' RETURN
missing() { echo "goal | $1 | - | - | - | - | missed ($2)" >>"$lines"; }

# Each benchmark's goal lines as it prints them.
for bench in "${benches[@]}"; do
  exe=$(find "$build/bench" -name "$bench" -type f -perm -u+x | head -1)
  if [ -z "$exe" ]; then
    missing "$bench" "not built"
    continue
  fi
  echo "running $bench ..." >&2
  (cd "$(dirname "$exe")" && "./$bench" --goals 2>/dev/null) | grep '^goal |' >>"$lines" ||
    missing "$bench" "no goal line"
done

met=$(grep -c '| met$' "$lines")
total=$(wc -l <"$lines")
echo
echo "| goal | min | median | max | goal | |"
echo "|---|---|---|---|---|---|"
sed -e 's/^goal | /| /' -e 's/$/ |/' "$lines"
echo
echo "$met of $total goals met"
