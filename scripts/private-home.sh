# Sourced by the harness scripts: `private_home DIR` points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and
# XDG_PICTURES_DIR into DIR, so the game runs that follow never read or write the invoking user's
# progress, settings or screenshots. The generated-content cache stays where it was: it is keyed by
# the build and holds nothing of the player's, and a warm one keeps the runs' launch times real.
private_home() {
  local dir="$1"
  mkdir -p "$dir/data" "$dir/config" "$dir/pictures"
  export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:-$dir}/.cache}"
  export HOME="$dir" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_PICTURES_DIR="$dir/pictures"
}
