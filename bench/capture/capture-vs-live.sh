#!/usr/bin/env bash
# Capture speed against live play: the sample production played live with the frame trace
# (-log) on the test X server, then captured to MP4 at the same 800x600, in turn, on the same
# machine. The goal: capture fps at least 0.8 of live fps, so that encoding is not what limits
# a capture.
#
# Both sides are measured on the same frames. A capture draws frames evenly over the demo's
# time; live play draws as many as each stretch allows, so its frames over demo time (printed
# too, "frames/time") count the cheap stretches many times over (the sample's stretches run
# live from under 40 to over 200 fps) and would make a capture exactly as fast as live play
# look like 0.6 of it. Live fps at the capture's frames is what live play takes for frames
# spread evenly over the demo: per half second of demo time, live's mean time of a frame
# there, weighed by the time the stretch lasts. Capture fps is frames over the wall time from
# the first frame to the last.
#   bench/capture/capture-vs-live.sh [build dir (build/test)] [pairs (1)]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$here/build/test}" && pwd)"
pairs="${2:-1}"
player="$build/src/app/orbelune"
sample="$build/sample/loose"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -z "${DISPLAY:-}" ] || ! xset q >/dev/null 2>&1; then
  source "$here/tools/test-xserver.sh"
fi

live_fps() {
  rm -f "$sample/log.txt"
  (cd "$sample" && ORBELUNE_UNATTENDED=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    "$player" -log >/dev/null 2>&1 || true)
  # Per stretch b: the frames that start in it (count[b]) and the time they take (spent[b]).
  grep -a '^Frame [0-9]*, time' "$sample/log.txt" |
    awk -v stretch=0.5 '
      { t = $4 + 0; if (n > 0) { b = int(previous / stretch); spent[b] += t - previous; count[b]++ }
        previous = t; n++ }
      END {
        for (b in spent) { total += spent[b]; even += spent[b] * spent[b] / count[b] }
        if (even > 0) printf "%.1f %.1f %d\n", total / even, (n - 1) / total, n; else print "0 0 0" }'
}

capture_fps() {
  # No X display is used.
  env -u DISPLAY "$player" "$sample" -capture="$work/sample.mp4" -size=800x600 2>"$work/capture.txt" >/dev/null || true
  grep -a 'Capturing: frame' "$work/capture.txt" | tail -n 1 |
    sed -E 's/.*frame ([0-9]+)\/[0-9]+ .*, ([0-9.]+) fps.*/\2 \1/'
}

# Both runs share the machine's cores with whatever else runs: the load beside each pair
# tells whether they had the cores to themselves (a load near the core count or above
# measures the scheduler as much as the player).
echo "pair  live fps at the capture's frames (frames/time, frames)  capture fps (frames)  capture/live  load (cores $(nproc))"
for pair in $(seq 1 "$pairs"); do
  read -r live live_all live_frames < <(live_fps)
  read -r captured captured_frames < <(capture_fps)
  ratio=$(awk -v c="$captured" -v l="$live" 'BEGIN { if (l > 0) printf "%.2f", c / l; else print "n/a" }')
  printf "%4d  %31s (%6s, %5s)  %11s (%5s)  %12s  %s\n" "$pair" "$live" "$live_all" "$live_frames" "$captured" \
    "$captured_frames" "$ratio" "$(cut -d ' ' -f 1 /proc/loadavg)"
done
