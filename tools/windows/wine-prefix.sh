# Source this file: the Wine prefix the Windows build and its smoke run share, kept in the
# cache and made once (wineboot --init, timed). No Mono or Gecko installer asks anything.
export WINEPREFIX=${ORBELUNE_WINDOWS_CACHE:-/var/cache/orbelune/windows}/wine
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  orb_wineboot_started=$SECONDS
  if ! wineboot --init >"$WINEPREFIX.boot.log" 2>&1 || ! wineserver -w; then
    echo "wineboot --init failed:" >&2
    tail -n 20 "$WINEPREFIX.boot.log" >&2
    exit 1
  fi
  echo "wineboot --init took $((SECONDS - orb_wineboot_started)) s" >&2
fi
