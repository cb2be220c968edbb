#!/bin/sh
# Host side of the trash-clean link tests. Wine lists a unix link to a file as a plain file and one to
# a folder as a reparse folder; the engine must never reach through either. "setup" builds, in the
# test prefix, a tree outside every clean root with its checksums, a junk folder holding links into
# it, and a root that is itself a link; "check" fails when anything outside changed, then removes all.
set -eu
: "${WINEPREFIX:?WINEPREFIX names the test prefix}"
base="$WINEPREFIX/drive_c/mt_trashclean"
case "${1:-}" in
setup)
  rm -rf "$base"
  mkdir -p "$base/outside/sub" "$base/junk/nested"
  printf 'outside file a\n' > "$base/outside/a.tmp"
  printf 'outside file b\n' > "$base/outside/b.log"
  printf 'outside nested\n' > "$base/outside/sub/c.tmp"
  (cd "$base/outside" && find . -type f -exec sha256sum {} + > "$base/outside.sha256")
  printf 'junk one' > "$base/junk/plain.tmp"
  printf 'junk two!' > "$base/junk/nested/ok.tmp"
  ln -s "$base/outside" "$base/junk/dirlink"
  ln -s "$base/outside/a.tmp" "$base/junk/filelink.tmp"
  ln -s "$base/outside" "$base/rootlink"
  ;;
check)
  status=0
  (cd "$base/outside" && sha256sum --quiet -c "$base/outside.sha256") || status=1
  rm -rf "$base"
  exit $status
  ;;
*)
  echo "usage: $0 setup|check" >&2
  exit 2
  ;;
esac
