#!/usr/bin/env bash
# Sets up, builds and runs every benchmark (bench_*.exe, *_bench.exe) under 64-bit Wine in a fresh
# copy of the test prefix, one after another, and prints one table: benchmark, what it compares,
# ratio, aim, met or missed. Arguments, if any, are patterns: only benchmarks whose name matches one
# of them run. Each benchmark's whole output is kept in build/benchmarks/<name>.log. Every benchmark
# must leave the prefix as it found it (registry and files); one that does not is named below the
# table. Exits 0 when every benchmark ran, whatever the ratios.
source "$(dirname "$0")/env.sh"
source "$MT_ROOT/scripts/wine-session.sh"

# The clean-up engine's benchmark holds it against BleachBit, run natively.
if ! dpkg-query -W -f='${Status}' bleachbit 2>/dev/null | grep -q 'install ok installed'; then
  mt_log "installing: bleachbit"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends bleachbit >/dev/null
fi
bash "$MT_ROOT/scripts/build.sh"

# Helpers that benchmarks start, not benchmarks themselves.
helpers=" bench_minimal_window bench_bare_entry "
patterns=("$@")
benches=()
for exe in "$MT_BUILD"/bin/bench_*.exe "$MT_BUILD"/bin/*_bench.exe; do
  [ -e "$exe" ] || continue
  name=$(basename "$exe" .exe)
  [[ "$helpers" == *" $name "* ]] && continue
  if ((${#patterns[@]})); then
    keep=0
    for p in "${patterns[@]}"; do [[ "$name" =~ $p ]] && keep=1; done
    ((keep)) || continue
  fi
  benches+=("$name")
done
mapfile -t benches < <(printf '%s\n' "${benches[@]}" | sort -u)
((${#benches[@]})) || { mt_log "no benchmark matches: $*"; exit 1; }

mt_fresh_prefix "$MT_BUILD/benchprefix"
# Every link a benchmark saves would start Wine's menu builder, a process that takes the CPU from
# both sides of whatever ratio is measured while it runs.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
trap mt_end_session EXIT
mt_start_display
[ -n "$MT_XVFB_PID" ] && mt_log "Xvfb on $DISPLAY"
# The server ends on its own a few seconds after the last Wine process; one that a benchmark left
# running is ended after a bound.
end_wine() {
  timeout 120 /usr/lib/wine/wineserver -w || /usr/lib/wine/wineserver -k 2>/dev/null || true
}
"$MT_WINE" wineboot >/dev/null 2>&1 || true
end_wine
# The first session after the set-up of a fresh prefix registers the host's fonts, and the first
# shown window rewrites the display's device classes: the minimal window, shown once and closed
# after its first paint, does both here, so they are not counted as changes the first benchmark made.
(cd "$MT_BUILD/bin" && timeout 60 "$MT_WINE" bench_minimal_window.exe once >/dev/null 2>&1) || true
end_wine

logs="$MT_BUILD/benchmarks"
rm -rf "$logs"; mkdir -p "$logs"

# What a benchmark may not change: the registry as saved (key times, the save time, and the date and
# the date-typed properties Wine stamps on its devices when it sets up a display, left out) and the files under drive_c with their sizes. The
# server has ended before each look, so the registry on disk is complete.
prefix_state() {
  {
    for hive in system.reg user.reg userdef.reg; do
      sed -e '/^#time=/d' -e '/^"DriverDate"=/d' -e '/^"DriverDateData"=/d' -e '/^@=hex(ffff1003):/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' "$WINEPREFIX/$hive" |
        sed "s/^/$hive: /"
    done
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows/Installer -prune -o -printf 'file: %p %s\n' | sort)
  } > "$1"
}

rows=()
failed=()
changed=()
for name in "${benches[@]}"; do
  log="$logs/$name.log"
  prefix_state "$logs/.before"
  mt_log "running $name"
  start=$(date +%s)
  set +e
  (cd "$MT_BUILD/bin" && timeout "${MT_BENCH_TIMEOUT:-2400}" "$MT_WINE" "$name.exe") > "$log" 2>&1
  rc=$?
  set -e
  end_wine
  took=$(( $(date +%s) - start ))
  prefix_state "$logs/.after"
  if ! diff "$logs/.before" "$logs/.after" > "$logs/$name.prefix-diff"; then
    changed+=("$name")
  else
    rm -f "$logs/$name.prefix-diff"
  fi
  found=0
  while IFS= read -r line; do
    rows+=("${line#RESULT }")
    found=1
  done < <(grep -a '^RESULT ' "$log" | tr -d '\r')
  if ((rc != 0)) || ((found == 0)); then
    failed+=("$name")
    rows+=("$name|did not run to its end (exit $rc, see $log)|-|-|-")
  fi
  mt_log "$name: exit $rc after ${took} s"
done
rm -f "$logs/.before" "$logs/.after"

{
  printf 'benchmark|what it compares|ratio|aim|met\n'
  printf '%s\n' "${rows[@]}"
} | column -t -s '|' -o '  '
echo "why each aim is met or missed: $MT_ROOT/docs/performance.md"
for name in "${changed[@]}"; do
  echo "$name left the prefix changed: $logs/$name.prefix-diff"
done
echo "logs: $logs"
((${#failed[@]} == 0 && ${#changed[@]} == 0))
