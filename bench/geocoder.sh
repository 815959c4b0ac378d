#!/usr/bin/env bash
# Measures the geocoder pelsund: building an address index from a synthetic OpenStreetMap
# extract against reading the extract alone, the index's size and the build's peak memory, and
# single protocol calls (address level from the index, town level without any index, a large
# gazetteer file) against the bare start of a program that only opens the index file.
# bench/run.sh calls it with its build directory.
#
#   bench/geocoder.sh BUILD_DIR           about 1,000,000 addresses on 50,000 streets in 2,000 towns
#   bench/geocoder.sh BUILD_DIR --smoke   a small extract, a few calls, no verdict
#   bench/geocoder.sh BUILD_DIR --scale   1M, 4M and 16M addresses, and what they extrapolate to
set -euo pipefail
build="$(cd "$1" && pwd)"
smoke=no
# Sizes as TOWNSxSTREETS_PER_TOWN, 20 addresses a street.
sizes=(2000x25) calls=1000 rounds=3 gazetteer_lines=200000
case "${2:-}" in
  --smoke) smoke=yes sizes=(20x5) calls=20 rounds=1 gazetteer_lines=2000 ;;
  # From a small German state (1M addresses) to as large as this machine's time allows.
  --scale) sizes=(2000x25 8000x25 20000x40) rounds=1 ;;
  "") ;;
  *) echo "usage: bench/geocoder.sh BUILD_DIR [--smoke | --scale]" >&2; exit 2 ;;
esac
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

# The floor of a call: a dynamically linked C program that does nothing.
floor_program=/bin/true
# The build's memory budget by default: a quarter of the memory, at most 2 GiB.
budget_kib=$(awk '/^MemTotal:/ { b = int($2 / 4); if (b > 2097152) b = 2097152; print b }' /proc/meminfo)
kinds=(exact interpolated neighbour street postcode town)

# index_size TOWNS STREETS_PER_TOWN: builds the synthetic extract of that size, then prints
# the build against the read floor, its memory and size, and each kind of call against the
# floor; one row of figures goes to scale.txt.
index_size() {
  local towns=$1 streets=$2 addresses t_read="" t_build="" rss=0 row
  rm -f extract.osm.pbf index.db
  addresses=$("$tools/make_extract" extract.osm.pbf queries.txt "$towns" "$streets")
  echo "Geocoder: a synthetic extract of $addresses addresses, $((towns * streets)) streets," \
    "$towns towns ($(($(stat -c %s extract.osm.pbf) / 1024)) KiB; synthetic, shaped like a country)"
  for ((r = 0; r < rounds; r++)); do
    start=$(now)
    osmium cat extract.osm.pbf -O -o /dev/null -f opl
    t_read=$(shorter "$t_read" $(($(now) - start)))
  done
  printf '  read floor (osmium cat to OPL)   %10s ms\n' "$(ms "$t_read")"
  for ((r = 0; r < rounds; r++)); do
    rm -f index.db
    start=$(now)
    /usr/bin/time -f %M -o rss.txt "$pelsund" index --output index.db extract.osm.pbf >/dev/null 2>&1
    t_build=$(shorter "$t_build" $(($(now) - start)))
    if [ "$(cat rss.txt)" -gt "$rss" ]; then rss=$(cat rss.txt); fi
  done
  local per_address build_ratio
  per_address=$(awk -v s="$(stat -c %s index.db)" -v n="$addresses" 'BEGIN { printf "%.1f", s / n }')
  build_ratio=$(ratio "$t_build" "$t_read")
  printf '  index build                      %10s ms  %s x the read floor (at most 2)\n' "$(ms "$t_build")" "$build_ratio"
  printf '  index size                       %10s bytes an address (at most 60)\n' "$per_address"
  printf '  build peak RSS                   %10s KiB (at most %s)\n' "$rss" $((budget_kib + 262144))
  target "$addresses: index build, x the read floor" "$build_ratio" 2
  target "$addresses: index size, bytes an address" "$per_address" 60
  target "$addresses: build peak RSS, KiB" "$rss" $((budget_kib + 262144))
  row="$addresses $(ms "$t_build") $((rss / 1024)) $per_address"

  export PELSUND_INDEX="$work/index.db"
  expect_answer 200,8, "$(awk -F '\t' '$1 == "exact" { print $2; exit }' queries.txt)"
  local floor_median floor_p95 kind median p95
  read -r floor_median floor_p95 < <(calls queries.txt -- "$floor_program")
  printf '  floor: %-25s %10s %8s ms\n' "$floor_program (median, p95)" "$(ms "$floor_median")" "$(ms "$floor_p95")"
  for kind in "${kinds[@]}"; do
    awk -F '\t' -v k="$kind" '$1 == k { print $2 }' queries.txt >"queries-$kind.txt"
    read -r median p95 < <(calls "queries-$kind.txt" -- "$pelsund" {} /q)
    printf '  %-13s call (median, p95)  %10s %8s ms  %s %s x the floor (at most 1.5, 2)\n' "$kind" \
      "$(ms "$median")" "$(ms "$p95")" "$(ratio "$median" "$floor_median")" "$(ratio "$p95" "$floor_p95")"
    target "$addresses: $kind call median, x the floor" "$(ratio "$median" "$floor_median")" 1.5
    target "$addresses: $kind call p95, x the floor" "$(ratio "$p95" "$floor_p95")" 2
    row="$row $(ms "$median")/$(ms "$p95")"
  done
  unset PELSUND_INDEX
  echo "$row" >>scale.txt
}

for size in "${sizes[@]}"; do index_size ${size/x/ }; done
if [ "${#sizes[@]}" -gt 1 ]; then
  echo
  echo "Scaling (synthetic extracts): addresses, build ms, peak RSS MiB, bytes an address, then"
  echo "median/p95 ms of each call: ${kinds[*]}"
  column -t scale.txt
  # Germany has about 20M addresses, Europe about 150M: from the slope of the two largest.
  awk 'NR > 1 { pa = a; pt = t; pr = r } { a = $1; t = $2; r = $3 }
    END { if (NR < 2) exit; st = (t - pt) / (a - pa); sr = (r - pr) / (a - pa)
      for (n = 20e6; n <= 150e6; n += 130e6)
        printf "  extrapolated, %dM addresses: build %.0f s, peak RSS %.0f MiB\n", n / 1e6, (t + st * (n - a)) / 1000, r + sr * (n - a) }' scale.txt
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
