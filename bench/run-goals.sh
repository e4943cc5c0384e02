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

# Benchmarks of ours: their goal lines as they print them.
for bench in io_zip_member_bench io_rar_extract_bench script_parser_bench sound_mix_bench texture_load_bench \
  gl_states_bench; do
  exe=$(find "$build/bench" -name "$bench" -type f -perm -u+x | head -1)
  if [ -z "$exe" ]; then
    missing "$bench" "not built"
    continue
  fi
  echo "running $bench ..." >&2
  (cd "$(dirname "$exe")" && "./$bench" --goals 2>/dev/null) | grep '^goal |' >>"$lines" ||
    missing "$bench" "no goal line"
done

# The solid-archive benchmark prints its own table: one row per order of loading, ratios to
# one extraction of the last member, goal 1.3.
exe=$(find "$build/bench" -name io_rar_solid_bench -type f -perm -u+x | head -1)
if [ -n "$exe" ]; then
  echo "running io_rar_solid_bench ..." >&2
  (cd "$(dirname "$exe")" && ./io_rar_solid_bench 2>/dev/null) |
    awk '$0 ~ /[0-9.]+x +[0-9.]+x +[0-9.]+x/ {
           n = 0; name = "";
           for (i = 1; i <= NF; i++) if ($i ~ /^[0-9.]+x$/) r[++n] = substr($i, 1, length($i) - 1);
                                    else if (n == 0) name = name (name == "" ? "" : " ") $i;
           printf "goal | rar solid: %s / one extraction of the last member | %s | %s | %s | <= 1.30 | %s\n",
                  name, r[1], r[2], r[3], (r[2] <= 1.3 ? "met" : "missed") }' >>"$lines"
else
  missing "rar solid archive" "io_rar_solid_bench not built"
fi

# The script load: its goal lines when it prints them, else its own report.
exe=$(find "$build/bench" -name demo_bench -type f -perm -u+x | head -1)
if [ -n "$exe" ]; then
  echo "running demo_bench ..." >&2
  out=$( (cd "$(dirname "$exe")" && ./demo_bench --goals 2>/dev/null) )
  if grep -q '^goal |' <<<"$out"; then
    grep '^goal |' <<<"$out" >>"$lines"
  else
    missing "script load (demo_bench)" "prints no goal line"
  fi
else
  missing "script load" "demo_bench not built"
fi

met=$(grep -c '| met$' "$lines")
total=$(wc -l <"$lines")
echo
echo "| goal | min | median | max | goal | |"
echo "|---|---|---|---|---|---|"
sed -e 's/^goal | /| /' -e 's/$/ |/' "$lines"
echo
echo "$met of $total goals met"
