#!/usr/bin/env bash
# Builds Tarvek and the bundled geocoder pelsund, then runs Tarvek on a scratch copy of the
# demo dossier in scratch/demo and says where its files are.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

scripts/ensure-deps.sh
build="build"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvek pelsund

demo="scratch/demo"
rm -rf "$demo"
mkdir -p "$demo"
cp examples/demo.ein "$demo/tarvek.ein"

status=0
(
  cd "$demo"
  PATH="$root/$build/geocoder:$PATH" PELSUND_GAZETTEER="$root/examples/pelsund.tsv" \
    "$root/$build/tarvek" Adresse Name
) || status=$?
echo
[ "$status" -eq 0 ] || echo "tarvek ended with exit status $status"

echo "The files of the run, in $root/$demo:"
for f in tarvek.ein tarvek.out tarvek.poi tarvek.bl tarvek.non PELSUND.SNG; do
  if [ -e "$demo/$f" ]; then
    printf '  %-12s %6d bytes\n' "$f" "$(wc -c <"$demo/$f")"
  else
    printf '  %-12s (not written)\n' "$f"
  fi
done
echo "A second run over the output reuses the accepted records:"
echo "  cd $demo && cp tarvek.out tarvek.ein && PATH=$root/$build/geocoder:\$PATH" \
  "PELSUND_GAZETTEER=$root/examples/pelsund.tsv $root/$build/tarvek Adresse Name"

# The map and the GeoJSON of the run, made by tarvek-export from the augmented dossier.
cmake --build "$build" -j "$(nproc)" --target tarvek-export
"$build/export/tarvek-export" --format html -o "$demo/map.html" "$demo/tarvek.out"
"$build/export/tarvek-export" --format geojson -o "$demo/positions.geojson" "$demo/tarvek.out"
echo "The positions of the run: a map page for any browser, and GeoJSON for QGIS:"
echo "  $root/$demo/map.html"
echo "  $root/$demo/positions.geojson"
