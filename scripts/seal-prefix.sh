#!/usr/bin/env bash
# Seals a Wine prefix: nothing in it leads outside it, apart from drive z:, which maps the given
# folder (or is removed when none is given), and Wine's own port links. Wine makes the user's
# Desktop, Documents, Downloads, Music, Pictures, Videos and Templates links to the host's home; each
# becomes an empty folder of the prefix (the home and what it holds stay as they are). Wine makes
# such a link again only for a folder that is missing, so sealed folders stay sealed. Safe to repeat;
# it mends a prefix made before it existed. Fails, naming what is left, when a link still leads out.
#   bash scripts/seal-prefix.sh PREFIX [FOLDER]
set -euo pipefail
pfx="${1:?usage: $0 PREFIX [FOLDER]}"
folder="${2:-}"
[ -d "$pfx/drive_c" ] || { echo "not a Wine prefix: $pfx" >&2; exit 2; }
pfx=$(realpath "$pfx")

while IFS= read -r -d '' link; do
  target=$(realpath -m "$link")
  case "$target/" in "$pfx"/*) continue ;; esac
  # Only a link to a folder stands for a shell folder; anything else is left for the check to name.
  [ -d "$target" ] || continue
  rm "$link"
  mkdir "$link"
done < <(find "$pfx/drive_c" -type l -print0)

# Drive z: maps the host's whole root in a new prefix.
rm -f "$pfx/dosdevices/z:"
if [ -n "$folder" ]; then ln -s "$(realpath "$folder")" "$pfx/dosdevices/z:"; fi

bash "$(dirname "$0")/check-prefix.sh" ${folder:+-m "$folder"} "$pfx"
