#!/usr/bin/env bash
# Writes the manual page of ipcamfinder-cli from its own help texts with help2man: the usage,
# then each command's help. The program runs without any network (unshare -rn), in English,
# with an empty configuration folder, so that nothing of this machine shows in the page.
#
#   make_manpage.sh CLI OUTPUT
set -euo pipefail
cli=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"

isolated() {
  unshare -rn env -u XDG_RUNTIME_DIR XDG_CONFIG_HOME="$work/config" HOME="$work" LC_ALL=C.UTF-8 "$@"
}

commands=$(isolated "$cli" --lang en --help \
  | awk '/^Commands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 } listed && /^$/ { exit }')
[ -n "$commands" ] || { echo "make_manpage.sh: the usage lists no command" >&2; exit 1; }

# roff: a backslash is written \e, and a line may not begin with "." or "'".
roff() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"; }

{
  echo "[COMMANDS]"
  for command in $commands; do
    echo ".SS $command"
    echo ".nf"
    isolated "$cli" --lang en help "$command" | roff
    echo ".fi"
  done
  cat "$here/ipcamfinder-cli.h2m"
} >"$work/include.h2m"

isolated help2man --no-info --section 1 \
  --name "find the IP cameras on the local network and change their network settings" \
  --help-option "--lang en --help" --version-option "--lang en --version" \
  --include "$work/include.h2m" --output "$out" "$cli"
