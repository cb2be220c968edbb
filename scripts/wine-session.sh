# What the run scripts share once the program folder is built: a Wine prefix of their own and a
# display. Source it after env.sh; it only defines functions.

# A fresh copy of the cached Chinese prefix at $1, exported as WINEPREFIX: what runs in it changes
# nothing that another run sees.
mt_fresh_prefix() {
  local pfx
  pfx=$(bash "$MT_ROOT/scripts/prefix.sh")
  export WINEPREFIX="$1"
  rm -rf "$WINEPREFIX"
  cp -a "$pfx" "$WINEPREFIX"
  mt_seal_prefix
}

# Seals WINEPREFIX (mending one made before prefixes were sealed): z: maps this clone's build folder,
# where the program folder is, and nothing else leads outside the prefix. Programs on the host are
# reached by their \\?\unix\ path. Fails when a link still leads outside.
mt_seal_prefix() {
  bash "$MT_ROOT/scripts/seal-prefix.sh" "$WINEPREFIX" "$MT_BUILD" ||
    { mt_log "the prefix $WINEPREFIX leads outside itself"; return 1; }
}

# The Windows path of a file in this clone's build folder (drive z:).
mt_build_dos_path() {
  local rel="${1#"$MT_BUILD"}"
  printf 'Z:%s' "$(printf '%s' "$rel" | tr / '\\')"
}

# Without a display, starts Xvfb on a free display number and exports DISPLAY; MT_XVFB_PID names it.
MT_XVFB_PID=
mt_start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local fifo dnum
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  MT_XVFB_PID=$!
  read -r dnum < "$fifo"
  rm -f "$fifo"
  export DISPLAY=":$dnum"
}

# Ends this prefix's Wine processes and the Xvfb started above (only those: others run beside us).
mt_end_session() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  if [ -n "$MT_XVFB_PID" ]; then kill "$MT_XVFB_PID" 2>/dev/null || true; fi
}
