#!/usr/bin/env bash
# Measures tarvek-export's map page: its size for a town-sized and a country-sized book with the
# bundled extract as the basemap, the peak memory of basemaps of a synthetic country-sized
# extract (75M nodes) and of a continent-wide one (36M nodes on drawn ways), and how long
# headless Chromium takes to draw 10,000 markers, beyond the time it takes for a page of none.
#
#   bench/map_page.sh BUILD_DIR [--smoke]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
markers=10000 towns=1326 streets=150 spacing=0.1
[ "${2:-}" = "--smoke" ] && markers=500 towns=20 streets=20 spacing=1
export_program="$build/export/tarvek-export"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A dossier of N records placed at random (seeded) in the box SOUTH WEST NORTH EAST.
dossier() {
  awk -v n="$1" -v s="$2" -v w="$3" -v north="$4" -v e="$5" 'BEGIN {
    srand(7); printf "----\r\n"
    for (i = 1; i <= n; i++) {
      printf "Name: Kunde %d\r\nAdresse: Strasse %d\r\nGeoGenauigkeit: 9\r\n", i, i
      printf "GeoBreite: %.5f\r\nGeoLaenge: %.5f\r\n", s + rand() * (north - s), w + rand() * (e - w)
      printf "Geoadresse: Strasse %d\r\n----\r\n", i
    }
  }'
}

# The milliseconds from the page's start to its script's end, as the page reports them.
drawn_ms() {
  local profile
  profile=$(mktemp -d -p "$work")
  local flags=(--headless --disable-gpu --no-first-run --disable-background-networking
    --disable-component-update --disable-sync "--user-data-dir=$profile" --window-size=1280,800)
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  timeout 120 chromium "${flags[@]}" --dump-dom "file://$1" 2>/dev/null |
    sed -n 's/.*data-took="\([0-9]*\)".*/\1/p'
}

echo "Map page (tarvek-export --format html)"
printf '%-34s %10s %10s\n' page bytes export-ms
verdicts=()
for book in "town 300 47.125 9.505 47.150 9.535" "country 3000 47.05 9.47 47.27 9.64"; do
  read -r name n s w north e <<<"$book"
  dossier "$n" "$s" "$w" "$north" "$e" >"$work/$name.out"
  start=$EPOCHREALTIME
  "$export_program" --format html --basemap examples/liechtenstein.osm.pbf \
    -o "$work/$name.html" "$work/$name.out" 2>/dev/null
  took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", (b - a) * 1000 }')
  bytes=$(wc -c <"$work/$name.html")
  printf '%-34s %10d %10d\n' "$name ($n records, with basemap)" "$bytes" "$took"
  verdicts+=("  $name page: $bytes bytes (below 5,000,000): $([ "$bytes" -lt 5000000 ] && echo met || echo MISSED)")
done

# Basemaps of the synthetic extract, by the peak memory they take: for a book spread over all
# of it (where only the larger kinds are drawn), for one spread over a region of a degree
# (where every kind is, and each node inside the area is kept), and for a single record, which
# is what reading the extract costs at all.
"$build/bench/make_extract" "$work/extract.osm.pbf" "$work/queries.txt" "$towns" "$streets" >/dev/null
nodes=$((towns * 17 + towns * streets * 377)) # as bench/extract_layout.h lays the towns out
dossier 3000 47.3 5.9 55.0 15.0 >"$work/spread.out"
dossier 3000 50.0 10.0 51.0 11.0 >"$work/region.out"
dossier 1 50.0 10.0 50.0 10.0 >"$work/one.out"
for book in spread region one; do
  /usr/bin/time -f %M -o "$work/$book.rss" "$export_program" --format html \
    --basemap "$work/extract.osm.pbf" -o "$work/$book.html" "$work/$book.out" 2>/dev/null
done
shown_nodes=$(awk -v n="$nodes" 'BEGIN { printf "%.1fM", n / 1e6 }')
for book in "spread:over all $shown_nodes nodes" "region:over a region of a degree" "one:for one record"; do
  printf '%-34s %10s KiB\n' "basemap ${book#*:}" "$(cat "$work/${book%%:*}.rss")"
done
for book in spread region; do
  kib=$(cat "$work/$book.rss")
  verdicts+=("  basemap, $book book: $kib KiB (at most 262144): $([ "$kib" -le 262144 ] && echo met || echo MISSED)")
done

# A country's book over a continent-wide extract whose every node is on a drawn way (36M nodes):
# what its basemap keeps beyond what reading the extract takes at all (a single record's) is
# bounded, not the extract's drawn nodes.
"$build/bench/make_wide_extract" "$work/wide.osm.pbf" "$spacing" >/dev/null
for book in spread one; do
  /usr/bin/time -f %M -o "$work/wide-$book.rss" "$export_program" --format html \
    --basemap "$work/wide.osm.pbf" -o "$work/wide-$book.html" "$work/$book.out" 2>/dev/null
done
wide_country=$(cat "$work/wide-spread.rss") wide_one=$(cat "$work/wide-one.rss")
printf '%-34s %10s KiB (one record %s KiB)\n' "basemap, country over a continent" "$wide_country" "$wide_one"
kept=$((wide_country - wide_one))
verdicts+=("  basemap, country over a continent: $kept KiB beyond reading it (at most 131072): $([ "$kept" -le 131072 ] && echo met || echo MISSED)")

if [ -x /usr/bin/chromium ]; then
  dossier 0 0 0 0 0 >"$work/none.out"
  dossier "$markers" 47.5 6.2 54.8 14.8 >"$work/many.out"
  "$export_program" --format html -o "$work/none.html" "$work/none.out" 2>/dev/null
  "$export_program" --format html -o "$work/many.html" "$work/many.out" 2>/dev/null
  empty=$(drawn_ms "$work/none.html")
  many=$(drawn_ms "$work/many.html")
  extra=$((many - empty))
  printf '%-34s %10s ms (an empty page %s ms)\n' "$markers markers drawn in Chromium" "$many" "$empty"
  verdicts+=("  $markers markers: $extra ms beyond an empty page (at most 2000): $([ "$extra" -le 2000 ] && echo met || echo MISSED)")
fi
echo "Targets"
printf '%s\n' "${verdicts[@]}"
