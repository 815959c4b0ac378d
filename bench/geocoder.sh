#!/usr/bin/env bash
# Measures the geocoder pelsund: building an address index from a synthetic OpenStreetMap
# extract against reading the extract alone, on all cores and on two, the index's size and the
# build's peak memory, single protocol calls of each kind (exact, interpolated, neighbour,
# street, postcode, town, misspelt town), answered by the lookup service with the index's pages
# in memory and right after they were dropped, against the bare start of a program that does
# nothing, that the service's answers are those of a call in its own process, and Tarvek
# over a dossier of new records whose addresses the extract holds, against a loop that only
# starts that program; then a town call without any index, a large gazetteer file, and the
# build of a real extract whose ids are as large as today's.
# bench/run.sh calls it with its build directory.
#
#   bench/geocoder.sh BUILD_DIR           about 1,000,000 addresses on 50,000 streets in 2,000 towns
#   bench/geocoder.sh BUILD_DIR --smoke   a small extract, a few calls, no verdict
#   bench/geocoder.sh BUILD_DIR --scale [TOWNSxSTREETS...]
#                                         1M, 4M, 16M and 20M addresses (Germany), or the sizes
#                                         given (to resume a run), and what they extrapolate to
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
smoke=no scale=no
# Sizes as TOWNSxSTREETS_PER_TOWN, 20 addresses a street.
sizes=(2000x25) calls=1000 rounds=3 gazetteer_lines=200000 records=10000
case "${2:-}" in
  --smoke) smoke=yes sizes=(20x5) calls=20 rounds=1 gazetteer_lines=2000 records=200 ;;
  # From a German state (1M addresses) to Germany (20M).
  --scale)
    scale=yes sizes=(2000x25 8000x25 20000x40 20000x50) rounds=1
    if [ $# -gt 2 ]; then sizes=("${@:3}"); fi
    ;;
  "") ;;
  *) echo "usage: bench/geocoder.sh BUILD_DIR [--smoke | --scale [TOWNSxSTREETS...]]" >&2; exit 2 ;;
esac
tools="$build/bench"
pelsund="$build/geocoder/pelsund"

work="$(mktemp -d)"
# The lookup service that the calls start lives in a runtime directory of the run's own, and
# ends with it.
stop_service() { XDG_RUNTIME_DIR="$work/runtime" "$pelsund" service stop; }
trap 'stop_service; rm -rf "$work"' EXIT
cd "$work"
# Nothing of the user's: no index, no gazetteer, no cache, no service is found unless named here.
export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
unset PELSUND_INDEX PELSUND_GAZETTEER
mkdir -m 0700 "$XDG_RUNTIME_DIR"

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

# start_service: stops the service, then starts it with a call and waits until it listens.
start_service() {
  stop_service
  "$pelsund" "start" /q
  local i
  for ((i = 0; i < 1000; i++)); do
    if compgen -G "$XDG_RUNTIME_DIR/pelsund/lookup-*.socket" >/dev/null; then return 0; fi
    sleep 0.01
  done
  echo "bench: the lookup service did not start" >&2
  exit 1
}

# same_answers QUERIES: every query of the file answered alike by the service and by a call in
# its own process (no runtime directory), answer file and diagnostics; prints how many.
same_answers() {
  local query count=0
  while IFS= read -r query; do
    "$pelsund" "$query" /q 2>served.err
    mv PELSUND.SNG served.sng
    XDG_RUNTIME_DIR= "$pelsund" "$query" /q 2>alone.err
    if ! cmp -s served.sng PELSUND.SNG || ! cmp -s served.err alone.err; then
      echo "bench: the service answered \"$query\" with $(cat served.sng), a call of its own" \
        "with $(cat PELSUND.SNG)" >&2
      exit 1
    fi
    count=$((count + 1))
  done <"$1"
  echo "$count"
}

# drop_pages FILE: the file's pages out of the page cache (those no process has mapped).
drop_pages() { dd if="$1" iflag=nocache count=0 status=none; }

# calls QUERIES -- COMMAND... [-- FLOOR...]: "median p95" of single calls in microseconds, then
# those of the floor's calls, which take turns with them.
calls() { "$tools/call_timer" "$calls" "$@"; }

# The floor of a call: a dynamically linked C program that does nothing.
floor_program=/bin/true
# The build's memory budget, the default one (a quarter of the memory, at most 2 GiB), given
# explicitly so that the target below is the budget the build was held to.
budget_kib=$(awk '/^MemTotal:/ { b = int($2 / 4); if (b > 2097152) b = 2097152; print b }' /proc/meminfo)
rss_limit_kib=$((budget_kib + 262144))
cores=$(nproc)
kinds=(exact interpolated neighbour street postcode town misspelt)
human_ms() { awk -v ms="$1" 'BEGIN { if (ms >= 100000) printf "%.0f s", ms / 1000; else printf "%.1f s", ms / 1000 }'; }
human_mib() { awk -v m="$1" 'BEGIN { if (m >= 1024) printf "%.2f GiB", m / 1024; else printf "%.0f MiB", m }'; }
short_count() { awk -v n="$1" 'BEGIN { if (n >= 1e6) printf "%gM", n / 1e6; else if (n >= 1e3) printf "%gk", n / 1e3; else print n }'; }

# build_index [PREFIX [EXTRACT OUTPUT]]: runs pelsund index on EXTRACT (extract.osm.pbf) into
# OUTPUT (index.db), under the command PREFIX (as "taskset -c 0,1"), its peak RSS in rss.txt.
build_index() {
  local output=${3:-index.db}
  rm -f "$output"
  # shellcheck disable=SC2086 # the prefix is words
  /usr/bin/time -f %M -o rss.txt ${1:-} "$pelsund" index --memory "${budget_kib}K" \
    --output "$output" "${2:-extract.osm.pbf}" >build.log 2>&1 || { cat build.log >&2; exit 1; }
}

# The table of sizes, in markdown; each size's row goes out as soon as it is measured.
table_header="| addresses | build, 2 cores | build, $cores cores | x \`osmium cat\` (<= 2) | peak RSS (<= $(human_mib $((rss_limit_kib / 1024)))) | bytes an address (<= 60) |"
table_rule="|---|---|---|---|---|---|"
for kind in "${kinds[@]}" cold; do table_header="$table_header $kind |" table_rule="$table_rule---|"; done

# index_size TOWNS STREETS_PER_TOWN: builds the synthetic extract of that size, then prints
# the build against the read floor, its memory and size, and each kind of call against the
# floor; its row of the table goes to table.md, its figures to scale.txt.
index_size() {
  local towns=$1 streets=$2 addresses t_read="" t_build="" t_two="" rss=0 start r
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
    start=$(now)
    build_index
    t_build=$(shorter "$t_build" $(($(now) - start)))
    if [ "$(cat rss.txt)" -gt "$rss" ]; then rss=$(cat rss.txt); fi
  done
  if [ "$scale" = yes ]; then
    start=$(now)
    build_index "taskset -c 0,1"
    t_two=$(($(now) - start))
    if [ "$(cat rss.txt)" -gt "$rss" ]; then rss=$(cat rss.txt); fi
  fi
  # The extract cut to what the index reads, about 6 nodes an address: the one above has 19,
  # most of them untagged land use, which slows the read floor more than the build.
  local t_lean_read="" t_lean="" t_lean_read_two="" t_lean_two="" lean_ratio lean_ratio_two
  osmium tags-filter extract.osm.pbf n/addr:housenumber w/addr:housenumber w/addr:interpolation \
    w/highway r/boundary -O -o lean.osm.pbf
  for ((r = 0; r < rounds; r++)); do
    start=$(now)
    osmium cat lean.osm.pbf -O -o /dev/null -f opl
    t_lean_read=$(shorter "$t_lean_read" $(($(now) - start)))
    start=$(now)
    build_index "" lean.osm.pbf lean.db
    t_lean=$(shorter "$t_lean" $(($(now) - start)))
    start=$(now)
    taskset -c 0,1 osmium cat lean.osm.pbf -O -o /dev/null -f opl
    t_lean_read_two=$(shorter "$t_lean_read_two" $(($(now) - start)))
    start=$(now)
    build_index "taskset -c 0,1" lean.osm.pbf lean.db
    t_lean_two=$(shorter "$t_lean_two" $(($(now) - start)))
  done
  rm -f lean.osm.pbf lean.db
  lean_ratio=$(ratio "$t_lean" "$t_lean_read")
  lean_ratio_two=$(ratio "$t_lean_two" "$t_lean_read_two")
  printf '  lean extract, %2d cores           %10s ms  %s x its read floor %s ms (at most 1.5)\n' \
    "$cores" "$(ms "$t_lean")" "$lean_ratio" "$(ms "$t_lean_read")"
  printf '  lean extract,  2 cores           %10s ms  %s x its read floor %s ms (at most 2)\n' \
    "$(ms "$t_lean_two")" "$lean_ratio_two" "$(ms "$t_lean_read_two")"
  target "$addresses, lean: index build on $cores cores, x the read floor" "$lean_ratio" 1.5
  target "$addresses, lean: index build on 2 cores, x the read floor on 2" "$lean_ratio_two" 2
  if [ "$scale" = yes ]; then
    # What grows outside a budget that every size fills, the same build held to 512 MiB.
    rm -f budget.db
    /usr/bin/time -f %M -o rss.txt "$pelsund" index --memory 512M --output budget.db \
      extract.osm.pbf >build.log 2>&1 || { cat build.log >&2; exit 1; }
    rm -f budget.db
    printf '  build peak RSS at --memory 512M  %10s KiB\n' "$(cat rss.txt)"
    echo "$addresses $(cat rss.txt)" >>budget.txt
  fi
  local per_address build_ratio row
  per_address=$(awk -v s="$(stat -c %s index.db)" -v n="$addresses" 'BEGIN { printf "%.1f", s / n }')
  build_ratio=$(ratio "$t_build" "$t_read")
  printf '  index build, %2d cores            %10s ms  %s x the read floor (at most 2)\n' \
    "$cores" "$(ms "$t_build")" "$build_ratio"
  if [ -n "$t_two" ]; then printf '  index build, 2 cores             %10s ms\n' "$(ms "$t_two")"; fi
  printf '  index size                       %10s bytes an address (at most 60)\n' "$per_address"
  printf '  build peak RSS                   %10s KiB (at most %s: --memory %sK and 256 MiB)\n' \
    "$rss" "$rss_limit_kib" "$budget_kib"
  target "$addresses: index build, x the read floor" "$build_ratio" 2
  target "$addresses: index size, bytes an address" "$per_address" 60
  target "$addresses: build peak RSS, KiB" "$rss" "$rss_limit_kib"
  row="| $(short_count "$addresses") (synthetic) | $(if [ -n "$t_two" ]; then human_ms "$(ms "$t_two")"; fi) |"
  row="$row $(human_ms "$(ms "$t_build")") | $build_ratio | $(human_mib $((rss / 1024))) | $per_address |"

  export PELSUND_INDEX="$work/index.db"
  expect_answer 200,8, "$(awk -F '\t' '$1 == "exact" { print $2; exit }' queries.txt)"
  # A misspelt town: the exact addresses without their postcode, a letter of the town left out.
  awk -F '\t' '$1 == "exact" { split($2, part, ", "); split(part[2], town, " ")
    print "misspelt\t" part[1] ", " substr(town[2], 1, 2) substr(town[2], 4) }' queries.txt \
    >>queries.txt
  local floor_median floor_p95 kind median p95 compared=0
  start_service
  for kind in "${kinds[@]}"; do
    awk -F '\t' -v k="$kind" '$1 == k { print $2 }' queries.txt >"queries-$kind.txt"
    # Each call followed by one of the floor, so that a busy spell stretches both alike.
    read -r median p95 floor_median floor_p95 < <(calls "queries-$kind.txt" -- "$pelsund" {} /q \
      -- "$floor_program")
    printf '  %-13s call (median, p95)  %10s %8s ms  %s %s x the floor %s %s ms (at most 1.3, 1.6)\n' \
      "$kind" "$(ms "$median")" "$(ms "$p95")" "$(ratio "$median" "$floor_median")" \
      "$(ratio "$p95" "$floor_p95")" "$(ms "$floor_median")" "$(ms "$floor_p95")"
    target "$addresses: $kind call median, x the floor" "$(ratio "$median" "$floor_median")" 1.3
    target "$addresses: $kind call p95, x the floor" "$(ratio "$p95" "$floor_p95")" 1.6
    row="$row $(ms "$median") / $(ms "$p95") |"
    compared=$((compared + $(same_answers "queries-$kind.txt")))
  done
  echo "  the service's answers to all $compared queries: those of a call in its own process"
  # Cold: the service and the index's pages gone, then the calls of each kind in turn, the first
  # of which starts the service again.
  local cold_median=0 cold_p95=0
  stop_service
  drop_pages index.db
  local files=()
  for kind in "${kinds[@]}"; do files+=("queries-$kind.txt"); done
  # One of each kind in turn, each touching pages of its own.
  paste -d '\n' "${files[@]}" | grep -v '^$' >queries-cold.txt
  read -r median p95 floor_median floor_p95 < <(calls queries-cold.txt -- "$pelsund" {} /q \
    -- "$floor_program")
  printf '  %-13s call (median, p95)  %10s %8s ms  %s %s x the floor %s %s ms (p95 at most 2)\n' \
    "cold" "$(ms "$median")" "$(ms "$p95")" "$(ratio "$median" "$floor_median")" \
    "$(ratio "$p95" "$floor_p95")" "$(ms "$floor_median")" "$(ms "$floor_p95")"
  target "$addresses: call p95 with the index's pages dropped, x the floor" \
    "$(ratio "$p95" "$floor_p95")" 2
  row="$row $(ms "$median") / $(ms "$p95") |"
  # What opening the index costs by itself: the floor of any call that reads it.
  read -r median p95 floor_median floor_p95 < <(calls queries-town.txt -- "$tools/open_index" \
    index.db -- "$floor_program")
  printf '  %-13s start (median, p95) %10s %8s ms  %s %s x the floor %s %s ms (opens the index only)\n' \
    bare "$(ms "$median")" "$(ms "$p95")" "$(ratio "$median" "$floor_median")" \
    "$(ratio "$p95" "$floor_p95")" "$(ms "$floor_median")" "$(ms "$floor_p95")"
  unset PELSUND_INDEX
  echo "$addresses $(ms "$t_build") $(ms "${t_two:-0}") $((rss / 1024)) $(stat -c %s index.db)" >>scale.txt
  echo "$row" >>table.md
  if [ "$scale" = yes ]; then
    echo "  row: $row"
  fi
}

# end_to_end TOWNS STREETS_PER_TOWN: Tarvek over a dossier of new records whose addresses the
# index of that size holds, with the real pelsund, against a loop that only starts the floor
# program as often; and how many records got a position, and how many at house level.
end_to_end() {
  local towns=$1 streets=$2 t_tarvek t_loop start
  mkdir -p tarvek-run
  "$tools/make_dossier" extract "$records" tarvek-run/tarvek.ein "$towns" "$streets"
  (
    cd tarvek-run
    export PELSUND_INDEX="$work/index.db" PATH="$build/geocoder:$PATH"
    start=$(now)
    "$build/tarvek" adresse name >console.txt
    echo $(($(now) - start)) >time.txt
  )
  t_tarvek=$(cat tarvek-run/time.txt)
  start=$(now)
  "$tools/spawn_loop" "$floor_program" "$records"
  t_loop=$(($(now) - start))
  if ! tr -d '\r' <tarvek-run/console.txt | grep -qx " $records new entries\."; then
    echo "bench: Tarvek's run over $records records did not end as expected:" >&2
    tail -5 tarvek-run/console.txt >&2
    exit 1
  fi
  local placed house rate loop_ratio
  placed=$(wc -l <tarvek-run/tarvek.poi)
  house=$(tr -d '\r' <tarvek-run/tarvek.out | grep -cx 'GeoGenauigkeit: 8' || true)
  rate=$(awk -v n="$records" -v us="$t_tarvek" 'BEGIN { printf "%.0f", n * 1e6 / us }')
  loop_ratio=$(ratio "$t_tarvek" "$t_loop")
  echo "Tarvek end to end: $records new records, with addresses of the index of $(tail -1 scale.txt | cut -d ' ' -f 1) addresses"
  printf '  tarvek with pelsund              %10s ms  %s records a second\n' "$(ms "$t_tarvek")" "$rate"
  printf '  spawn loop of %-18s %10s ms  tarvek %s x the loop\n' "$floor_program" "$(ms "$t_loop")" \
    "$loop_ratio"
  printf '  positioned                       %10s of %s, %s at house level\n' "$placed" "$records" "$house"
  target "Tarvek end to end ($rate records a second), x the spawn loop" "$loop_ratio" 1.5
  targets+=("  Tarvek end to end: $placed of $records records positioned (all): $(verdict "$((records - placed))" 0)")
  rm -rf tarvek-run
}

for size in "${sizes[@]}"; do index_size ${size/x/ }; done
last=${sizes[-1]}
end_to_end ${last/x/ }
if [ "$scale" = yes ]; then
  echo
  echo "Scaling (synthetic extracts); calls are median / p95 in ms; build times on 2 cores and on $cores:"
  echo
  echo "$table_header"
  echo "$table_rule"
  cat table.md
  # Germany has about 20M addresses, Europe about 150M, extrapolated only beyond the largest
  # size. Times and disk follow a line fitted through all sizes, which a busy spell of the
  # machine during one of them moves less than a slope between two; memory follows the slope
  # of the two largest, where the budget bounds what the build holds.
  awk -v kinds="$((${#kinds[@]} + 1))" '
    { n++; a[n] = $1; t[n] = $2; t2[n] = $3; r[n] = $4; b[n] = $5 }
    function fit(y, x,   i, sx, sy, sxx, sxy) {
      for (i = 1; i <= n; i++) { sx += a[i]; sy += y[i]; sxx += a[i] * a[i]; sxy += a[i] * y[i] }
      slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
      return (sy - slope * sx) / n + slope * x
    }
    function secs(ms) { return ms >= 100000 ? sprintf("about %.0f min", ms / 60000) : sprintf("about %.0f s", ms / 1000) }
    function mib(m) { return m >= 1024 ? sprintf("about %.1f GiB", m / 1024) : sprintf("about %.0f MiB", m) }
    END { if (n < 2 || a[n] == a[n - 1]) exit
      for (x = 20e6; x <= 150e6; x += 130e6) {
        if (x <= a[n]) continue
        printf "| %dM, %s (extrapolated) | %s | %s | | %s | %.1f |", x / 1e6, x < 1e8 ? "Germany" : "Europe",
          secs(fit(t2, x)), secs(fit(t, x)),
          mib(r[n] + (x - a[n]) * (r[n] - r[n - 1]) / (a[n] - a[n - 1])), fit(b, x) / x
        for (k = 0; k < kinds; k++) printf " |"
        print "" } }' scale.txt
  # What grows outside the budget: the slope of the peak RSS of the builds held to 512 MiB,
  # which every size from 4M addresses on fills.
  growth=$(awk '$1 >= 4e6 { if (!n++) { a0 = $1; r0 = $2 } a1 = $1; r1 = $2 }
    END { if (n >= 2 && a1 > a0) printf "%.2f", (r1 - r0) * 1024 / (a1 - a0) }' budget.txt)
  if [ -n "$growth" ]; then
    echo
    echo "Outside a 512 MiB budget, the build grows by $growth bytes an address from 4M addresses on"
    target "growth outside a 512 MiB budget from 4M addresses, bytes an address" "$growth" 1
  fi
fi
echo
# Town level, with no index at all. The first call builds the towns' cache.
printf '%s\n' "Hauptstr. 1, 10115 Berlin" "Marienplatz 1, 80331 M\xc3\xbcnchen" \
  "Domkloster 4, 50667 K\xc3\xb6ln" "Kaiser-Joseph-Str. 1, 79098 Freiburg" \
  "Zeil 1, 60313 Frankfurt am Main" "Stephansplatz 1, A-1010 Wien" \
  "Bahnhofstrasse 1, CH-8001 Z\xc3\xbcrich" "Altmarkt 1, 01067 Dresden" >towns.txt
expect_answer 200,4, "Kaiser-Joseph-Str. 1, 79098 Freiburg"
read -r town_median town_p95 bare_median bare_p95 < <(calls towns.txt -- "$pelsund" {} /q \
  -- "$tools/open_index" "$XDG_CACHE_HOME/pelsund/towns.db")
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
gazetteer_index=$(ls "$XDG_CACHE_HOME"/pelsund/gazetteer-*.db)
read -r gaz_median gaz_p95 bare_median bare_p95 < <(calls gazetteer-queries.txt -- "$pelsund" {} /q \
  -- "$tools/open_index" "$gazetteer_index")
unset PELSUND_GAZETTEER
printf '  gazetteer of %d lines: first call %s ms, then (median, p95) %s %s ms\n' \
  "$gazetteer_lines" "$(ms "$t_first")" "$(ms "$gaz_median")" "$(ms "$gaz_p95")"
printf '  bare start opening its index       %8s %8s ms\n' "$(ms "$bare_median")" "$(ms "$bare_p95")"
target "gazetteer call median, ms" "$(ms "$gaz_median")" 2
target "gazetteer call median, x the bare start" "$(ratio "$gaz_median" "$bare_median")" 3

# A real extract whose ids are as large as today's OpenStreetMap ids: the bundled one, renumbered
# to start where the planet's ids now end. The build's memory must follow the data, not the ids.
osmium renumber -s 8300000000,1400000000,19000000 "$source_dir/examples/liechtenstein.osm.pbf" \
  -O -o real-ids.osm.pbf
/usr/bin/time -f %M -o rss.txt "$pelsund" index --output real-ids.db real-ids.osm.pbf >build.log 2>&1 ||
  { cat build.log >&2; exit 1; }
printf '  real extract, node ids to 8.3e9: build peak RSS %s KiB (at most 65536)\n' "$(cat rss.txt)"
target "real extract with node ids to 8.3e9: build peak RSS, KiB" "$(cat rss.txt)" 65536

echo
if [ "$smoke" = yes ]; then
  echo "Geocoder targets: judged by the full run only"
else
  echo "Geocoder targets"
  printf '%s\n' "${targets[@]}"
fi
