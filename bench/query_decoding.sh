#!/usr/bin/env bash
# Counts with callgrind how often one protocol call decodes a character of its address (calls
# of utf8proc_iterate) and how many instructions it takes, for three spellings of one address
# over an index of the bundled extract. The target: each character decoded at most twice.
#
#   bench/query_decoding.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
pelsund="$build/geocoder/pelsund"
command -v valgrind >/dev/null || { echo "bench: needs valgrind (apt-get install valgrind)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" PELSUND_INDEX="$work/index.db"
# Without a runtime directory no lookup service answers: the call does the lookup itself, where
# callgrind counts it.
unset PELSUND_GAZETTEER XDG_RUNTIME_DIR
"$pelsund" index --output index.db "$source_dir/examples/liechtenstein.osm.pbf" >/dev/null 2>&1

# decodes OUT_PREFIX: the calls of utf8proc_iterate in the callgrind files OUT_PREFIX.*, whose
# function names are compressed to "(id)" after their first mention.
decodes() {
  local total=0 file ids calls
  for file in "$1".*; do
    ids=$(grep -o 'fn=([0-9]*) utf8proc_iterate$' "$file" | grep -o '([0-9]*)' | sort -u | tr '\n' ' ' || true)
    calls=$(awk -v ids="$ids" '
      BEGIN { n = split(ids, list, " "); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
      /^cfn=/ { match($0, /\([0-9]+\)/); want = (substr($0, RSTART, RLENGTH) in wanted); next }
      /^calls=/ { if (want) { split($1, c, "="); sum += c[2] } want = 0 }
      END { print sum + 0 }' "$file")
    total=$((total + calls))
  done
  echo "$total"
}

echo "| address | characters | decodes | a character | instructions | answer | at most 2 a character |"
echo "|---|---|---|---|---|---|---|"
for address in "Städtle 36, 9490 Vaduz" "9490 Vaduz, Städtle 36" \
  "FL-9490 Vaduz Städtle 36, Fürstentum Liechtenstein"; do
  "$pelsund" "$address" /q  # the caches made before the count
  rm -f cg.*
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=cg.%p "$pelsund" "$address" /q \
    >/dev/null 2>valgrind.log
  characters=$(printf '%s' "$address" | LC_ALL=C.UTF-8 wc -m)
  count=$(decodes cg)
  instructions=$(cat cg.* | awk '/^summary:/ { sum += $2 } END { print sum }')
  answer=$(tr -d '\r' <PELSUND.SNG)
  verdict=$(awk -v d="$count" -v c="$characters" 'BEGIN { print (d <= 2 * c ? "met" : "MISSED") }')
  per=$(awk -v d="$count" -v c="$characters" 'BEGIN { printf "%.2f", d / c }')
  echo "| $address | $characters | $count | $per | $instructions | $answer | $verdict |"
done
