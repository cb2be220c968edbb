#!/usr/bin/env bash
# The test runner (run-gtest.sh) on stand-in loaders: a program that wrote its report passes with
# its exit code, one that failed keeps its code, and one that exited with 0 without a report (what
# Wine gives a program ended from outside) fails.
#   bash scripts/run-gtest-cases.sh [FOLDER]    (the cases work in FOLDER, by default the system's
#                                                temporary folder, and go at the end)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d -p "${1:-${TMPDIR:-/tmp}}" gtest-cases.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# A stand-in loader: writes the report named by --gtest_output (a path relative to the program
# folder, in Windows form) when told to, then exits with the given code.
loader() {
  cat >"$work/$1" <<LOADER
#!/usr/bin/env bash
for a in "\$@"; do
  case "\$a" in --gtest_output=xml:*) report=\${a#--gtest_output=xml:} ;; esac
done
[ "$2" = report ] && printf '<testsuites/>\n' >"\${report//\\\\//}"
exit $3
LOADER
  chmod +x "$work/$1"
}
loader ended report 0
loader failed report 1
loader killed none 0
loader crashed none 3

status=0
# loader | the runner's exit code it must give
for c in ended:0 failed:1 killed:1 crashed:3; do
  name=${c%%:*} want=${c#*:}
  (cd "$work/bin" && bash "$here/run-gtest.sh" "$work/$name" case_tests.exe >/dev/null 2>&1)
  got=$?
  if [ "$got" != "$want" ]; then
    echo "case $name: the runner gave $got, expected $want"
    status=1
  fi
done
((status == 0)) && echo "all runner cases behave"
exit "$status"
