#!/usr/bin/env bash
# Sets up, builds and starts the program under 64-bit Wine (on a virtual display when there is none).
source "$(dirname "$0")/env.sh"
bash "$MT_ROOT/scripts/build.sh"
PFX=$(bash "$MT_ROOT/scripts/prefix.sh")
export WINEPREFIX="${MT_APP_PREFIX:-$MT_CACHE/app-prefix}"
[ -d "$WINEPREFIX" ] || cp -a "$PFX" "$WINEPREFIX"
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r dnum < "$fifo"; rm -f "$fifo"
  export DISPLAY=":$dnum"
  mt_log "no display: started Xvfb on $DISPLAY"
  trap '/usr/lib/wine/wineserver -k 2>/dev/null; kill $xvfb_pid 2>/dev/null' EXIT
fi
cd "$MT_BUILD/bin"
"$MT_WINE" MorvelTavrin.exe "$@"
/usr/lib/wine/wineserver -w
