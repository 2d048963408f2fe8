#!/bin/sh
# cluster.sh start|stop TOOL BASE — the throwaway cluster of one test run.
set -u
verb=$1 tool=$2 base=$3
case "$verb" in
  start)
    "$tool" stop "$base/data" "$base/run" >/dev/null 2>&1 || true
    rm -rf "$base"
    mkdir -p "$base"
    exec "$tool" start "$base/data" "$base/run" --throwaway ;;
  stop)
    "$tool" stop "$base/data" "$base/run" || true
    rm -rf "$base"
    exit 0 ;;
esac
exit 2
