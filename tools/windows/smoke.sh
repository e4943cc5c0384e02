#!/usr/bin/env bash
# The Windows build under Wine: the sample played loose and packed to its end on a virtual X
# screen with SDL's disk audio, unattended, then the Windows test suites. Run after
# tools/windows/build.sh. Each run must end with exit code 1, log every texture as loaded and
# leave the soundtrack's length of samples in the disk driver's file.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$PWD/build/windows
dist=$build/dist/orbelune
loose=$build/sample/loose
cache=${ORBELUNE_WINDOWS_CACHE:-/var/cache/orbelune/windows}
jobs=${ORBELUNE_WINDOWS_JOBS:-$(nproc)}
[ -f "$dist/orbelune.exe" ] || { echo "smoke.sh: no $dist/orbelune.exe; run tools/windows/build.sh" >&2; exit 1; }
# sox measures the sound; it is one of tools/packages.txt, which ./test installs.
command -v sox >/dev/null || { echo "smoke.sh: no sox; run tools/install-deps.sh" >&2; exit 1; }

say() { echo "smoke: $*"; }
fail() { echo "smoke: FAILED: $*" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The screen has the size of the script's window: a full-screen run asks Wine for that mode,
# and on Xvfb Wine's X11 driver offers no size but the screen's own (any other is
# DISP_CHANGE_BADMODE, and the player ends with "Error setting fullscreen mode.").
script_value() { sed -n "s/.*#$1[[:space:]]*=[[:space:]]*\([^#]*\).*/\1/p" "$loose/demo.txt" | head -n 1; }
read -r width height < <(script_value Window | tr -d '()' | tr ',' ' ')
length=$(script_value DemoLength | tr -d ' ')
[ -n "$width" ] && [ -n "$height" ] && [ -n "$length" ] || fail "no #Window or #DemoLength in $loose/demo.txt"

display=
for n in $(seq 300 399); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=:$n; break; }
done
[ -n "$display" ] || fail "no free display number"
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
export DISPLAY=$display

source tools/windows/wine-prefix.sh

play() {
  local variant=$1 folder=$work/$1 code=0
  mkdir -p "$folder"
  cp -r "$dist"/. "$folder/"
  if [ "$variant" = loose ]; then
    rm "$folder/demo.dat"
    cp -r "$loose/demo.txt" "$loose/data" "$folder/"
  fi
  local started=$SECONDS
  (cd "$folder" && ORBELUNE_UNATTENDED=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw \
    timeout 900 wine orbelune.exe -log >"$work/$variant.out" 2>&1) || code=$?
  local log=$folder/log.txt
  [ "$code" -eq 1 ] || fail "$variant: exit code $code, not 1; $(tail -n 20 "$work/$variant.out"; tail -n 20 "$log" 2>/dev/null)"
  local data=NULL
  [ "$variant" = packed ] && data=demo.dat
  grep -q "Loading demoscript demo.txt (data file $data)" "$log" || fail "$variant: the script was not read from $data"
  grep -q '^Endframe' "$log" || fail "$variant: no Endframe in the log"
  ! grep -q ERROR "$log" || fail "$variant: $(grep -m 3 ERROR "$log")"
  # Every texture the script names, and the loading picture, was loaded.
  local named asked loaded
  named=$(($(grep -c '#Class = "Texture2D[A-Za-z]*" *#File = ' "$loose/demo.txt") + 1))
  asked=$(grep -c '^Loading texture\. Name = ' "$log" || true)
  loaded=$(grep -c '^Texture loaded succesfully\.' "$log" || true)
  [ "$asked" -eq "$named" ] && [ "$loaded" -eq "$named" ] ||
    fail "$variant: $loaded of $asked textures loaded, the script names $named"
  # The disk driver writes 16-bit stereo at 44.1 kHz as the device plays, pacing itself with
  # sleeps of whole milliseconds: the soundtrack's length, less what those sleeps lose under
  # Wine (a run of 61.4 s gave 60.6 s), plus at most two seconds of buffers; and not silence.
  local bytes low high rms
  bytes=$(stat -c %s "$folder/audio.raw" 2>/dev/null || echo 0)
  low=$(awk -v s="$length" 'BEGIN { printf "%d", s * 0.9 * 44100 * 4 }')
  high=$(awk -v s="$length" 'BEGIN { printf "%d", (s + 2) * 44100 * 4 }')
  [ "$bytes" -ge "$low" ] && [ "$bytes" -le "$high" ] || fail "$variant: $bytes sound bytes, not $low to $high"
  rms=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$folder/audio.raw" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')
  awk -v r="${rms:-0}" 'BEGIN { exit !(r > 0.01) }' || fail "$variant: the sound is silent (RMS ${rms:-unknown})"
  say "$variant: exit code 1, $loaded textures, $(grep -c '^Frame ' "$log") frames, $bytes sound bytes (RMS $rms), $((SECONDS - started)) s"
}
play loose
play packed

# The Windows test suites, each started under Wine by ctest.
if [ -f "$build/CTestTestfile.cmake" ] && ctest --test-dir "$build" -N | grep -q 'Total Tests: [1-9]'; then
  started=$SECONDS
  ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs" || fail "the Windows test suites"
  say "Windows test suites passed in $((SECONDS - started)) s"
fi
