#!/usr/bin/env bash
# The records that cross a DLL or process boundary keep the documented 32-bit layout: every header that
# asserts it under __i386__ is compiled once with the i686 compiler, syntax only.
source "$(dirname "$0")/env.sh"
cd "$MT_ROOT"
status=0
while IFS= read -r h; do
  # Included from a one-line unit rather than compiled as the main file, as a header is used.
  if ! printf '#include "%s"\n' "$h" | i686-w64-mingw32-g++-posix -std=c++17 -fsyntax-only -x c++ -DUNICODE -D_UNICODE \
       -I"$MT_ROOT" -finput-charset=UTF-8 -fexec-charset=CP936 -; then
    mt_log "32-bit layout check failed: $h"; status=1
  fi
done < <(git ls-files '*.h' | xargs -r grep -l 'defined(__i386__)' || true)
exit $status
