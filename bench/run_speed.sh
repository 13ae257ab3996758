#!/usr/bin/env bash
# The whole road from an .xls workbook, timed against python3-xlrd and the floor:
#   bench/run_speed.sh [BUILD_DIR]        (default: build; RUNS=5, BIG=1 to change)
# Generates the 6,500- and 65,000-row contact workbooks (bench/make_contacts_xls.py) and
# the 65,536 x 256 numbers sheet (bench/make_numbers_xls.py) into $WORK (default a
# temporary folder, removed at the end), then runs each program RUNS times as a whole
# process under /usr/bin/time and prints, as a Markdown table, the best CPU time
# (user + sys), the best wall time and the largest peak RSS, with the ratios to xlrd
# and to the floor. The numbers sheet is run BIG times (default 1: it is heavy).
#   floor      xlsdump headers FILE   (walks the record headers of the Workbook stream)
#   grid       xlsdump grid FILE > /dev/null
#   xls2vcard  xls2vcard FILE -o OUT.vcf --version 3.0 with the eleven labels paired
#   xlrd       bench/xlrd_read_all.py FILE (python3-xlrd opens it, reads every value)
# Needs python3-xlwt and python3-xlrd (Debian packages) and GNU time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
big=${BIG:-1}
python=/usr/bin/python3

if [[ ! -x $build/src/xls/tools/xlsdump || ! -x $build/src/app/cli/xls2vcard ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DX2V_GUI=OFF >/dev/null
fi
cmake --build "$build" --target xlsdump xls2vcard >/dev/null
# XLSDUMP and XLS2VCARD may name other builds of the two programs (to compare versions);
# the floor always runs this build's xlsdump.
floor_tool=$build/src/xls/tools/xlsdump
xlsdump=${XLSDUMP:-$build/src/xls/tools/xlsdump}
xls2vcard=${XLS2VCARD:-$build/src/app/cli/xls2vcard}

work=${WORK:-}
if [[ -z $work ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
[[ -f $work/contacts_6500.xls ]] || $python bench/make_contacts_xls.py "$work/contacts_6500.xls" 6500
[[ -f $work/contacts_65000.xls ]] || $python bench/make_contacts_xls.py "$work/contacts_65000.xls" 65000
[[ -f $work/numbers_65536x256.xls ]] || $python bench/make_numbers_xls.py "$work/numbers_65536x256.xls"

labels=(--map 1=Nom --map 2=Prénom --map "3=Préfixe du nom" --map 4=Société --map 5=Catégorie
        --map "6=N° de Téléphone" --map "7=Autre numéro" --map 8=Email --map 9=Adresse
        --map "10=Code Postal" --map 11=Ville)

# measure N NAME COMMAND...: prints "cpu wall rss" (seconds, seconds, MiB), the best
# CPU and wall times and the largest peak memory of N runs.
measure() {
  local n=$1; shift
  local best_cpu="" best_wall="" rss=0 i
  for ((i = 0; i < n; ++i)); do
    /usr/bin/time -f "%U %S %e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
      echo "failed: $*" >&2; cat "$work/stderr.txt" >&2; exit 1; }
    read -r u s e m <"$work/time.txt"
    local cpu; cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    if [[ -z $best_cpu ]] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then best_cpu=$cpu; fi
    if [[ -z $best_wall ]] || awk -v a="$e" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then best_wall=$e; fi
    ((m > rss)) && rss=$m
  done
  awk -v c="$best_cpu" -v w="$best_wall" -v r="$rss" 'BEGIN { printf "%s %s %.0f\n", c, w, r / 1024 }'
}

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Best of $runs runs (numbers sheet: $big); CPU = user + sys; ratios are CPU times."
echo
echo "| file | program | CPU s | wall s | peak MiB | xlrd CPU / this | this / floor CPU |"
echo "|---|---|---|---|---|---|---|"
report() {
  local file=$1 n=$2 floor xlrd grid vcf
  local f=$work/$file
  floor=$(measure "$n" "$floor_tool" headers "$f")
  xlrd=$(measure "$n" $python bench/xlrd_read_all.py "$f")
  grid=$(measure "$n" "$xlsdump" grid "$f")
  local rows=("floor (xlsdump headers)|$floor" "xlrd (open, read every value)|$xlrd" "xlsdump grid|$grid")
  if [[ $file == contacts_* ]]; then
    vcf=$(measure "$n" "$xls2vcard" "$f" -o "$work/out.vcf" --version 3.0 "${labels[@]}")
    rows+=("xls2vcard 3.0, eleven labels|$vcf")
  fi
  local fcpu xcpu; fcpu=${floor%% *}; xcpu=${xlrd%% *}
  for row in "${rows[@]}"; do
    local name=${row%%|*} fig=${row#*|}
    read -r c w m <<<"$fig"
    awk -v file="$file" -v name="$name" -v c="$c" -v w="$w" -v m="$m" -v x="$xcpu" -v f="$fcpu" 'BEGIN {
      printf "| %s | %s | %.2f | %.2f | %d | %s | %s |\n", file, name, c, w, m,
        (c > 0 ? sprintf("%.1fx", x / c) : "-"), (f > 0 ? sprintf("%.0fx", c / f) : "-") }'
  done
}
report contacts_6500.xls "$runs"
report contacts_65000.xls "$runs"
report numbers_65536x256.xls "$big"
