#!/usr/bin/env bash
# Measures the geocoder pelsund: building an address index from a synthetic OpenStreetMap
# extract against reading the extract alone, the index's size and the build's peak memory, and
# single protocol calls (address level from the index, town level without any index, a large
# gazetteer file) against the bare start of a program that only opens the index file.
# bench/run.sh calls it with its build directory.
#
#   bench/geocoder.sh BUILD_DIR           about 1,000,000 addresses on 50,000 streets in 2,000 towns
#   bench/geocoder.sh BUILD_DIR --smoke   a small extract, a few calls, no verdict
set -euo pipefail
build="$(cd "$1" && pwd)"
smoke=no
towns=2000 streets_per_town=25 calls=1000 rounds=3 gazetteer_lines=200000
if [ "${2:-}" = "--smoke" ]; then
  smoke=yes
  towns=20 streets_per_town=5 calls=20 rounds=1 gazetteer_lines=2000
fi
tools="$build/bench"
pelsund="$build/geocoder/pelsund"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Nothing of the user's: no index, no gazetteer, no cache is found unless named here.
export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
unset PELSUND_INDEX PELSUND_GAZETTEER

now() { local t=$EPOCHREALTIME; echo "${t/./}"; }
ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
shorter() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
verdict() { if awk -v v="$1" -v limit="$2" 'BEGIN { exit !(v <= limit) }'; then echo met; else echo MISSED; fi; }
targets=()
target() { targets+=("  $1: $2 (at most $3): $(verdict "$2" "$3")"); }

# expect_answer PREFIX ADDRESS: pelsund's answer to ADDRESS starts with PREFIX.
expect_answer() {
  "$pelsund" "$2" /q
  if ! grep -q "^$1" PELSUND.SNG; then
    echo "bench: pelsund answered $(cat PELSUND.SNG) for \"$2\", not $1..." >&2
    exit 1
  fi
}

# calls QUERIES COMMAND...: "median p95" of single calls in microseconds.
calls() { "$tools/call_timer" "$calls" "$@"; }

addresses=$("$tools/make_extract" extract.osm.pbf queries.txt "$towns" "$streets_per_town")
echo "Geocoder: a synthetic extract of $addresses addresses, $((towns * streets_per_town)) streets, $towns towns ($(($(stat -c %s extract.osm.pbf) / 1024)) KiB)"

t_read=""
for ((r = 0; r < rounds; r++)); do
  start=$(now)
  osmium cat extract.osm.pbf -O -o /dev/null -f opl
  t_read=$(shorter "$t_read" $(($(now) - start)))
done
printf '  read floor (osmium cat to OPL)   %10s ms\n' "$(ms "$t_read")"

if "$pelsund" --help | grep -q "pelsund index"; then
  t_build="" rss=0
  for ((r = 0; r < rounds; r++)); do
    rm -f index.db
    start=$(now)
    /usr/bin/time -f %M -o rss.txt "$pelsund" index --output index.db extract.osm.pbf >/dev/null 2>&1
    t_build=$(shorter "$t_build" $(($(now) - start)))
    if [ "$(cat rss.txt)" -gt "$rss" ]; then rss=$(cat rss.txt); fi
  done
  per_address=$(awk -v s="$(stat -c %s index.db)" -v n="$addresses" 'BEGIN { printf "%.1f", s / n }')
  build_ratio=$(ratio "$t_build" "$t_read")
  printf '  index build                      %10s ms  %s x the read floor\n' "$(ms "$t_build")" "$build_ratio"
  printf '  index size                       %10s bytes an address\n' "$per_address"
  printf '  build peak RSS                   %10s KiB\n' "$rss"
  export PELSUND_INDEX="$work/index.db"
  expect_answer 200,8, "$(head -1 queries.txt)"
  read -r call_median call_p95 < <(calls queries.txt -- "$pelsund" {} /q)
  read -r open_median open_p95 < <(calls queries.txt -- "$tools/open_index" index.db)
  unset PELSUND_INDEX
  printf '  address call (median, p95)       %10s %8s ms\n' "$(ms "$call_median")" "$(ms "$call_p95")"
  printf '  bare start opening the index     %10s %8s ms\n' "$(ms "$open_median")" "$(ms "$open_p95")"
  target "index build, x the read floor" "$build_ratio" 3
  target "index size, bytes an address" "$per_address" 150
  target "build peak RSS, KiB" "$rss" 1048576
  target "address call median, x the bare start" "$(ratio "$call_median" "$open_median")" 3
  target "address call p95, x the bare start" "$(ratio "$call_p95" "$open_p95")" 3
  target "address call median, ms" "$(ms "$call_median")" 2
else
  echo "  index build: this pelsund has no \"index\" command; the index figures are left out"
fi

# Town level, with no index at all. The first call builds the towns' cache.
printf '%s\n' "Hauptstr. 1, 10115 Berlin" "Marienplatz 1, 80331 M\xc3\xbcnchen" \
  "Domkloster 4, 50667 K\xc3\xb6ln" "Kaiser-Joseph-Str. 1, 79098 Freiburg" \
  "Zeil 1, 60313 Frankfurt am Main" "Stephansplatz 1, A-1010 Wien" \
  "Bahnhofstrasse 1, CH-8001 Z\xc3\xbcrich" "Altmarkt 1, 01067 Dresden" >towns.txt
expect_answer 200,4, "Kaiser-Joseph-Str. 1, 79098 Freiburg"
read -r town_median town_p95 < <(calls towns.txt -- "$pelsund" {} /q)
read -r bare_median bare_p95 < <(calls towns.txt -- "$tools/open_index" "$XDG_CACHE_HOME/pelsund/towns.db")
printf '  town call, no index (median, p95)%10s %8s ms\n' "$(ms "$town_median")" "$(ms "$town_p95")"
printf '  bare start opening the towns index %8s %8s ms\n' "$(ms "$bare_median")" "$(ms "$bare_p95")"
target "town call median, ms" "$(ms "$town_median")" 3
target "town call median, x the bare start" "$(ratio "$town_median" "$bare_median")" 3

# A large gazetteer file of the user's own positions. The first call indexes it.
awk -v n="$gazetteer_lines" 'BEGIN {
  for (i = 0; i < n; i++)
    printf "Teststra\xc3\x9fe %d, %05d Ort %d\t%.6f\t%.6f\n", i % 500, 10000 + int(i / 500), int(i / 500), 47 + (i % 997) / 1000, 8 + (i % 991) / 1000
}' >gazetteer.tsv
awk 'NR % 199 == 1 { sub(/\t.*/, ""); print }' gazetteer.tsv >gazetteer-queries.txt
export PELSUND_GAZETTEER="$work/gazetteer.tsv"
start=$(now)
expect_answer 200,8, "$(head -1 gazetteer-queries.txt)"
t_first=$(($(now) - start))
read -r gaz_median gaz_p95 < <(calls gazetteer-queries.txt -- "$pelsund" {} /q)
unset PELSUND_GAZETTEER
gazetteer_index=$(ls "$XDG_CACHE_HOME"/pelsund/gazetteer-*.db)
read -r bare_median bare_p95 < <(calls gazetteer-queries.txt -- "$tools/open_index" "$gazetteer_index")
printf '  gazetteer of %d lines: first call %s ms, then (median, p95) %s %s ms\n' \
  "$gazetteer_lines" "$(ms "$t_first")" "$(ms "$gaz_median")" "$(ms "$gaz_p95")"
printf '  bare start opening its index       %8s %8s ms\n' "$(ms "$bare_median")" "$(ms "$bare_p95")"
target "gazetteer call median, ms" "$(ms "$gaz_median")" 2
target "gazetteer call median, x the bare start" "$(ratio "$gaz_median" "$bare_median")" 3

echo
if [ "$smoke" = yes ]; then
  echo "Geocoder targets: judged by the full run only"
else
  echo "Geocoder targets"
  printf '%s\n' "${targets[@]}"
fi
