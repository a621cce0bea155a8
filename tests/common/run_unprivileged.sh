#!/usr/bin/env bash
# Runs a command (the arguments) as a user without privileges, as a developer runs the tests,
# when it is started as root (CI): as the user nobody, with a home and temporary folder of its
# own. Started by anyone else, the tests already run without privileges: it skips (77).
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the tests already run without privileges"
  exit 77
fi
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
for arg in "$@"; do
  case $arg in
    /*)
      if ! "${as_nobody[@]}" test -r "$arg"; then
        echo "the user nobody cannot read $arg (a private checkout): not run"
        exit 77
      fi
      ;;
  esac
done
home=$(mktemp -d "${TMPDIR:-/tmp}/zz-nobody.XXXXXX")
trap 'rm -rf "$home"' EXIT
chown nobody:nogroup "$home"
rc=0
env -u XDG_RUNTIME_DIR HOME="$home" TMPDIR="$home" "${as_nobody[@]}" "$@" || rc=$?
exit "$rc"
