#!/usr/bin/env bash
# Fails when anything in a Wine prefix leads outside it, and names each such link. Inside the prefix
# every link must stay inside it: Wine links the user's Desktop, Documents, Downloads, ... to the
# host's home, where the tests' shortcuts and the program's shortcut repair would then act. The one
# way out is a drive: c: is the prefix's own, a drive may map a folder named with -m (the clone's
# build folder, where the program folder is), and Wine's own port links (comN, lptN) lead to
# devices, not folders.
#   bash scripts/check-prefix.sh [-m FOLDER]... [PREFIX]     (PREFIX defaults to WINEPREFIX)
set -euo pipefail
mapped=()
while getopts m: opt; do
  case "$opt" in
  m) mapped+=("$(realpath -m "$OPTARG")") ;;
  *) echo "usage: $0 [-m FOLDER]... [PREFIX]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
pfx="${1:-${WINEPREFIX:-}}"
[ -n "$pfx" ] && [ -d "$pfx/drive_c" ] || { echo "not a Wine prefix: '$pfx'" >&2; exit 2; }
pfx=$(realpath "$pfx")

inside() {
  case "$1/" in "$pfx"/*) return 0 ;; esac
  return 1
}

allowed_drive() {
  local name="$1" target="$2" folder
  case "$name" in
  com[0-9]* | lpt[0-9]*)
    case "$target" in /dev/*) return 0 ;; esac
    ;;
  [a-z]:)
    for folder in "${mapped[@]}"; do [ "$target" = "$folder" ] && return 0; done
    ;;
  esac
  return 1
}

status=0
while IFS= read -r -d '' link; do
  target=$(realpath -m "$link")
  inside "$target" && continue
  rel="${link#"$pfx"/}"
  if [ "$(dirname "$rel")" = dosdevices ] && allowed_drive "$(basename "$rel")" "$target"; then continue; fi
  echo "leads outside the prefix: $rel -> $(readlink "$link")"
  status=1
done < <(find "$pfx" -type l -print0)
exit $status
