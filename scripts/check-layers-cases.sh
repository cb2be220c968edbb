#!/usr/bin/env bash
# The layer check on one-file trees: each case is a file, the line it holds, and whether the check
# must fail on it. Guards the check itself against a rule that never fires.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"

# expected | file | its line
cases=(
  'fail|face/source/Page.cpp|#include "app/MainHandler.h"'
  'fail|face/source/Page.h|#  include <app/MainHandler.h>'
  'fail|face/source/Page.cpp|#include "../../app/MainHandler.h"'
  'fail|shell/Store.cpp|#include "face/source/Page.h"'
  'fail|shell/Store.h|#include "app/MainHandler.h"'
  'fail|pagecontrols/Row.cpp|#include "shell/Store.h"'
  'fail|framework/controls/Button.cpp|#include "pagecontrols/Row.h"'
  'fail|sysrepair/Engine.cpp|#include "framework/DuiSystem.h"'
  'pass|face/source/Page.cpp|#include "shell/Store.h"'
  'pass|face/source/Page.cpp|#include "../../shell/Store.h"'
  'pass|shell/Store.cpp|#include "pagecontrols/Row.h"'
  'pass|app/MainHandler.cpp|#include "face/source/Page.h"'
  'pass|face/source/Page.cpp|// #include "app/MainHandler.h" once lived here'
  'pass|face/source/Page.cpp|#include "apps/Other.h"'
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for c in "${cases[@]}"; do
  IFS='|' read -r expected file text <<<"$c"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$text" >"$tree/$file"
  if bash "$check" "$tree" >/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "expected $expected, got $got: $file: $text"
    status=1
  fi
done
exit $status
