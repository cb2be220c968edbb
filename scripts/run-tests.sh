#!/usr/bin/env bash
# Sets up, builds and runs every test under 64-bit Wine in a fresh copy of the Chinese test prefix.
source "$(dirname "$0")/env.sh"
source "$MT_ROOT/scripts/wine-session.sh"
bash "$MT_ROOT/scripts/build.sh"
bash "$MT_ROOT/scripts/check-records.sh"

# The tests own this prefix: a fresh copy each run, so registry, file and service changes never leak.
mt_fresh_prefix "$MT_BUILD/wineprefix"
trap mt_end_session EXIT
mt_start_display
[ -n "$MT_XVFB_PID" ] && mt_log "Xvfb on $DISPLAY"
/usr/lib/wine/wineserver -p
# Wine ends the desktop process a second after the last program of the prefix ends, and the next
# window waits at most 10 s for a new one, then fails to be created: on a busy machine that start
# can take longer. A program that reads a pipe it holds open itself (so the read never ends) holds
# the desktop for the whole run; wineserver -k ends it.
keeper_pipe=$(mktemp -u); mkfifo "$keeper_pipe"
exec 7<>"$keeper_pipe"; rm -f "$keeper_pipe"
"$MT_WINE" cmd /c "set /p keep=" <&7 >/dev/null 2>&1 &
exec 7>&-
"$MT_WINE" wineboot >/dev/null 2>&1 || true
cd "$MT_BUILD"
# No retries: every test waits on the state it checks, so a failure is a fault, even on a busy machine.
ctest --output-on-failure -j "${MT_TEST_JOBS:-$(nproc)}" "$@"
