#!/usr/bin/env bash
# The disk an index build takes beside its output: the temporary index and the spill files,
# which the builder unlinks as soon as it makes them, so that only its open descriptors show
# them. Samples them every 50 ms while `pelsund index` runs and prints the peak, in bytes and in
# bytes an address.
#
#   bench/build_disk.sh PELSUND EXTRACT ADDRESSES [--memory SIZE]
#
# EXTRACT is indexed into a fresh directory under TMPDIR, which is removed at the end;
# ADDRESSES, the number of addresses it holds (make_extract prints it), divides the peak.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: bench/build_disk.sh PELSUND EXTRACT ADDRESSES [--memory SIZE]" >&2
  exit 2
fi
pelsund="$1" extract="$2" addresses="$3"
shift 3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The blocks of every file open in the build's processes that lies in the output's directory,
# each counted once, and of the files in it.
sample() {
  local pids=("$@") fd target
  declare -A seen=()
  for pid in "${pids[@]}"; do
    for fd in /proc/"$pid"/fd/*; do
      target=$(readlink "$fd" 2>/dev/null) || continue
      [[ "$target" == "$work"/* ]] || continue
      seen[$(stat -L -c '%d:%i' "$fd" 2>/dev/null || echo gone)]=$(stat -L -c '%b*%B' "$fd" 2>/dev/null || echo 0)
    done
  done
  for file in "$work"/*; do
    [ -e "$file" ] || continue
    seen[$(stat -c '%d:%i' "$file" 2>/dev/null || echo gone)]=$(stat -c '%b*%B' "$file" 2>/dev/null || echo 0)
  done
  local total=0 size
  for size in "${seen[@]}"; do total=$((total + size)); done
  echo "$total"
}

XDG_CACHE_HOME="$work/cache" "$pelsund" index "$@" --output "$work/index.db" "$extract" \
  >"$work.log" 2>&1 &
build=$!
peak=0
while kill -0 "$build" 2>/dev/null; do
  # The builder is a child of pelsund (pelsund index runs pelsund-index).
  mapfile -t pids < <(echo "$build"; pgrep -P "$build" || true)
  now=$(sample "${pids[@]}")
  [ "$now" -gt "$peak" ] && peak=$now
  sleep 0.05
done
status=0
wait "$build" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work.log" >&2
  rm -f "$work.log"
  exit "$status"
fi
rm -f "$work.log"
index=$(stat -c %s "$work/index.db")
awk -v peak="$peak" -v idx="$index" -v n="$addresses" 'BEGIN {
  printf "peak disk during the build: %.0f bytes, %.0f bytes an address\n", peak, peak / n
  printf "index: %.0f bytes, %.1f bytes an address\n", idx, idx / n }'
