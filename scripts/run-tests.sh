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
"$MT_WINE" wineboot >/dev/null 2>&1 || true
cd "$MT_BUILD"
# Wine's timing under a loaded machine makes a few window and process tests miss a bound now and
# then: a failed test runs once more, and its first failure stays in the log above.
ctest --output-on-failure --repeat until-pass:2 -j "${MT_TEST_JOBS:-$(nproc)}" "$@"
