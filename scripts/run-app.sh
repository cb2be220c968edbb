#!/usr/bin/env bash
# Sets up, builds and starts the program under 64-bit Wine (on a virtual display when there is none).
# Says where it runs and how to stop it, and saves a picture of the main window once it is up.
source "$(dirname "$0")/env.sh"
source "$MT_ROOT/scripts/wine-session.sh"
bash "$MT_ROOT/scripts/build.sh"
export WINEPREFIX="${MT_APP_PREFIX:-$MT_CACHE/app-prefix}"
# A prefix kept from before prefixes were sealed still links its user folders to the host's home.
if [ -d "$WINEPREFIX" ]; then mt_seal_prefix; else mt_fresh_prefix "$WINEPREFIX"; fi
watcher=
end_run() {
  if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null || true; fi
  if [ -n "$MT_XVFB_PID" ]; then mt_end_session; fi
}
trap end_run EXIT
mt_start_display
# The kept prefix follows the display: the Xvfb started here has no window manager, which Wine's X11
# driver is told (it would wait two seconds for one at every hide of a shown window); on a display
# the user already has, the program runs with Wine's default.
x11_key='HKCU\Software\Wine\X11 Driver'
if [ -n "$MT_XVFB_PID" ]; then
  "$MT_WINE" reg add "$x11_key" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
    { mt_log "cannot tell Wine that the display has no window manager"; exit 1; }
  mt_log "no display: the program runs on a virtual display, Xvfb $DISPLAY (pid $MT_XVFB_PID)"
else
  "$MT_WINE" reg delete "$x11_key" /v Managed /f >/dev/null 2>&1 || true
  mt_log "the program runs on display $DISPLAY"
fi
mt_log "to stop it: close its window, press Ctrl+C here, or run WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k"

# The main window is a visible 900 x 600 window of our program; wndshot copies it once it has
# painted. The watch gives up after a bound so that a program that never shows leaves no waiter.
shot="$MT_BUILD/screenshots/run-app.png"
watch_main_window() {
  local id="" title size i
  for ((i = 0; i < 120; i++)); do
    for id in $(xdotool search --onlyvisible --class 'morveltavrin.exe' 2>/dev/null); do
      size=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')
      [ "$size" = "900x600" ] && break 2
      id=""
    done
    sleep 0.5
  done
  if [ -z "$id" ]; then
    mt_log "no main window showed within a minute: no picture taken"
    return 0
  fi
  title=$(xdotool getwindowname "$id")
  mkdir -p "$(dirname "$shot")"
  rm -f "$shot"
  # The window maps before its first paint has reached the screen: a moment for it.
  sleep 1
  if (cd "$MT_BUILD/bin" && "$MT_WINE" wndshot.exe "$title" "$(mt_build_dos_path "$shot")" >/dev/null 2>&1); then
    mt_log "the main window is up; a picture of it: $shot"
  else
    mt_log "the main window is up, but its picture could not be taken"
  fi
}
watch_main_window &
watcher=$!
cd "$MT_BUILD/bin"
"$MT_WINE" MorvelTavrin.exe "$@"
/usr/lib/wine/wineserver -w
