#!/usr/bin/env bash
# Dependencies point one way: a folder's sources include nothing from the folders above it. The link
# order follows the folder order (platform, framework, framework/controls, pagecontrols, shell,
# face/source, app), and the back-ends take nothing from window code.
#   bash scripts/check-layers.sh [root]   name each include that breaks a rule; exit 1 if any does
# Includes are read as written: "dir/File.h" from the root, "../dir/File.h" from the including file.
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root"

# folder | folders its files may not include
rules=(
  "platform|framework pagecontrols shell face app"
  "util|framework pagecontrols shell face app"
  "interfaces|framework pagecontrols shell face app"
  "sysrepair|framework pagecontrols shell face app"
  "loudongxiufu|framework pagecontrols shell face app"
  "youhuajiashu|framework pagecontrols shell face app"
  "framework|pagecontrols shell face app"
  "pagecontrols|shell face app"
  "shell|face app"
  "face|app"
)

status=0
for rule in "${rules[@]}"; do
  folder="${rule%%|*}"
  read -r -a banned <<<"${rule#*|}"
  [ -d "$folder" ] || continue
  while IFS=: read -r file line text; do
    target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*)[">].*/\1/' <<<"$text")"
    case "$target" in
      ../*) target="$(realpath -m --relative-to="$root" "$(dirname "$file")/$target")" ;;
    esac
    for b in "${banned[@]}"; do
      case "$target" in
        "$b"/*)
          echo "$file:$line: $folder/ may not include $b/: $target"
          status=1
          ;;
      esac
    done
  done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.rc' \) -print0 |
             xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' || true)
done
exit $status
