#!/usr/bin/env bash
# For developers, not CI: runs the whole suite several times in a row while one busy loop per core
# keeps the machine loaded, and stops at the first failing run. A suite that passes here passes on a
# busy CI machine first time; a failure here is a test that waits on time instead of on a state.
#   bash scripts/run-tests-under-load.sh [ctest args...]
#   MT_LOAD_RUNS   runs in a row (default 3)
#   MT_LOAD_LOOPS  busy loops (default: one per core)
#   MT_LOAD_MAX_S  the loops end by themselves after this many seconds even if this script is killed
#                  hard (default 14400)
source "$(dirname "$0")/env.sh"
runs="${MT_LOAD_RUNS:-3}"
loops="${MT_LOAD_LOOPS:-$(nproc)}"
max_s="${MT_LOAD_MAX_S:-14400}"
logdir="$MT_BUILD/load-runs"
mkdir -p "$logdir"

busy_pids=()
suite_pid=
stop_load() {
  local pid
  # An interrupted run ends its suite too: its process group (ctest and the tests) gets the signal,
  # and its own exit trap then stops its Wine and Xvfb.
  if [ -n "$suite_pid" ]; then kill -- "-$suite_pid" 2>/dev/null || true; wait "$suite_pid" 2>/dev/null || true; fi
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy_pids=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
# Each loop in a session of its own: where the kernel groups a session's processes for scheduling
# (autogroup), loops started in this script's session would share one group's slice against the
# suite's, and load the machine far less than independent programs do.
for _ in $(seq "$loops"); do
  setsid timeout "$max_s" bash -c 'while :; do :; done' &
  busy_pids+=("$!")
done
mt_log "load: $loops busy loops (pids ${busy_pids[*]}), up to $runs runs, logs in $logdir"

summary=()
status=0
for i in $(seq "$runs"); do
  log="$logdir/run-$i.log"
  start=$(date +%s)
  # In the background, in a process group of its own, so that an interrupt is handled at once.
  setsid bash "$MT_ROOT/scripts/run-tests.sh" "$@" >"$log" 2>&1 &
  suite_pid=$!
  set +e
  wait "$suite_pid"
  rc=$?
  set -e
  suite_pid=
  secs=$(( $(date +%s) - start ))
  failed=$(sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^\s+[0-9]+ - ' | sed -E 's/^\s+[0-9]+ - //' | tr '\n' ';' || true)
  line=$(grep -E 'tests passed, [0-9]+ tests failed' "$log" | tail -1 || true)
  if [ "$rc" -eq 0 ]; then
    summary+=("run $i: passed in ${secs} s: ${line:-no ctest summary}")
  else
    summary+=("run $i: FAILED (exit $rc) in ${secs} s: ${line:-no ctest summary}${failed:+; failed: $failed} (log: $log)")
    status=$rc
  fi
  mt_log "${summary[-1]}"
  [ "$status" -eq 0 ] || break
done

stop_load
printf '\n== %s busy loops on %s cores, %s run(s) asked ==\n' "$loops" "$(nproc)" "$runs"
printf '%s\n' "${summary[@]}"
exit "$status"
