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
# Wine starts the desktop process for the first window of the prefix and ends it a second after the
# last program with a window has gone; the next window then waits at most 10 s for a new one, and on
# a busy machine that start can take longer. Started by a test, the desktop process would also hold
# that test's output pipe, so ctest would wait for the desktop long after the test had ended.
# deskhold starts it with no handle of ours and keeps it with a hidden window until
# wineserver -k: it reads a pipe it holds open itself, so the read never ends. It says "ready" once
# the desktop is up.
keeper_in=$(mktemp -u); keeper_out=$(mktemp -u); mkfifo "$keeper_in" "$keeper_out"
exec 7<>"$keeper_in" 8<>"$keeper_out"
"$MT_WINE" "$MT_BUILD/bin/deskhold.exe" <&7 >"$keeper_out" 2>/dev/null &
exec 7>&-
read -t 300 -r keeper_said <&8 || true
exec 8<&-
rm -f "$keeper_in" "$keeper_out"
[ "$keeper_said" = "ready" ] || { mt_log "the desktop keeper did not start"; exit 1; }
"$MT_WINE" wineboot >/dev/null 2>&1 || true
cd "$MT_BUILD"
# No retries: every test waits on the state it checks, so a failure is a fault, even on a busy machine.
ctest --output-on-failure -j "${MT_TEST_JOBS:-$(nproc)}" "$@"
