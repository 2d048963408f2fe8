#!/bin/sh
# testpart.sh BINARY K N — runs every N-th test function of a Qt Test program, starting
# with the K-th (1-based), so one long program can run as N ctest entries side by side.
set -eu
bin=$1 part=$2 parts=$3
functions=$("$bin" -functions | sed 's/()$//' | awk -v k="$part" -v n="$parts" '(NR - k) % n == 0')
[ -n "$functions" ] || exit 0
# shellcheck disable=SC2086
exec "$bin" $functions
