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

folders=()
for rule in "${rules[@]}"; do
  [ -d "${rule%%|*}" ] && folders+=("${rule%%|*}")
done
[ ${#folders[@]} -gt 0 ] || exit 0
# One pass over every include line: a process per line would make the check take minutes.
find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.rc' \) -print0 |
  { xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' || true; } |
  awk -v rules="$(IFS=';'; echo "${rules[*]}")" '
    # "a/b/../c/./d.h" -> "a/c/d.h"
    function normalise(path,    parts, n, i, out, depth) {
      n = split(path, parts, "/"); depth = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (depth > 0) depth--; continue }
        out[++depth] = parts[i]
      }
      path = ""
      for (i = 1; i <= depth; i++) path = path (i > 1 ? "/" : "") out[i]
      return path
    }
    BEGIN { nrules = split(rules, row, ";") }
    {
      p = index($0, ":"); file = substr($0, 1, p - 1); rest = substr($0, p + 1)
      p = index(rest, ":"); line = substr(rest, 1, p - 1); text = substr(rest, p + 1)
      if (!match(text, /[<"][^">]*[">]/)) next
      target = substr(text, RSTART + 1, RLENGTH - 2)
      if (substr(target, 1, 3) == "../") {
        dir = file; sub(/\/[^\/]*$/, "", dir)
        target = normalise(dir "/" target)
      }
      for (r = 1; r <= nrules; r++) {
        split(row[r], kv, "|")
        if (index(file, kv[1] "/") != 1) continue
        nb = split(kv[2], banned, " ")
        for (b = 1; b <= nb; b++)
          if (index(target, banned[b] "/") == 1) {
            printf "%s:%s: %s/ may not include %s/: %s\n", file, line, kv[1], banned[b], target
            bad = 1
          }
      }
    }
    END { exit bad }'
