#!/usr/bin/env bash
# Runs one test program under Wine, in the program folder, and passes only when it ran to its end:
# it exited with 0 and GoogleTest wrote its report of every test (build/test-reports/<name>.xml).
# A Wine process ended from outside (its server killed, say) also exits with 0, having run only the
# tests before that.
#   run-gtest.sh <wine loader> <program.exe> [arguments...]
wine=$1 exe=$2
shift 2
name=${exe%.exe}
mkdir -p ../test-reports
report="../test-reports/$name.xml"
rm -f "$report"
"$wine" "$exe" "--gtest_output=xml:..\\test-reports\\$name.xml" "$@"
rc=$?
if ((rc == 0)) && [ ! -s "$report" ]; then
  echo "$exe exited with 0 but wrote no report: it did not run to its end"
  exit 1
fi
# A program that fails before its first line of output leaves nothing else to go by.
((rc == 0)) || echo "$exe exited with $rc"
exit "$rc"
