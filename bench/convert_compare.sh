#!/usr/bin/env bash
# Times orvconvert against the same operations of the libvips (vips) and ImageMagick (convert)
# command-line tools, where they are installed, on a 6000 x 4000 uncompressed TIFF (LZW when vips,
# which writes it, is missing).
#
# For each operation the commands run alternately, RUNS times (default 5), and the medians give
# two ratios, ours / peer:
#   whole   - wall time of the whole process, TIFF in and TIFF out for both tools;
#   op-only - ours: the operation's own duration from --time; a peer: its wall time minus its
#             plain load-and-save time for the same files, measured in the same run.
# FORMATS (default "tif") lists the output formats of the table: tif (LZW with prediction), png,
# jpg (quality 85); every tool writes the same one. OPS, when set, keeps only the rows whose
# names start with one of its comma-separated words (e.g. OPS="sharpen,median,fit"). OP_ONLY=0
# leaves out the peers' plain load-and-save runs (and so the op-only columns), which halves the
# time of a table. BEFORE=DIR adds an earlier build's orvconvert (DIR/bin/orvconvert), run in
# turn with the others, as a "before s" column and the ratio ours / before.
#
# The batch case (PARTS holds "batch"): BATCH_FILES (default 200) JPEGs of 4000 x 3000 fitted into
# 1920 x 1080 and written as JPEG q85, files per second and peak memory (the largest sum of the
# proportional set sizes of the whole process tree, sampled from /proc, and the largest resident
# set of any one process, from GNU time): orvconvert --fast with -d on both cores, `vips thumbnail`
# run by GNU parallel on both cores, and ImageMagick's mogrify (one process, its own threads,
# with the jpeg:size hint that lets libjpeg shrink on load as the others do). Alternating runs,
# RUNS of each.
#
# Nothing is installed; a tool that is missing (or an ImageMagick stand-in) is left out.
#
# Usage: bench/convert_compare.sh [BUILD_DIR]   (default build; orvconvert in BUILD_DIR/bin)
#        PARTS="ops batch" (default) runs both parts; FORMATS="tif png jpg" all three tables.
set -euo pipefail
set -f # the peers' option suffixes hold brackets; nothing here is a file pattern

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
orv=$build/bin/orvconvert
runs=${RUNS:-5}
parts=${PARTS:-ops batch}
formats=${FORMATS:-tif}
batchFiles=${BATCH_FILES:-200}
opsFilter=${OPS:-}
opOnly=${OP_ONLY:-1}
before=${BEFORE:+$BEFORE/bin/orvconvert}
[[ -x $orv ]] || { echo "no orvconvert at $orv (build the orvconvert target first)" >&2; exit 1; }
[[ -z $before || -x $before ]] || { echo "no orvconvert at $before" >&2; exit 1; }

have_vips=0
command -v vips >/dev/null 2>&1 && have_vips=1
have_magick=0
if command -v convert >/dev/null 2>&1 && convert -version 2>/dev/null | grep -q '^Version: ImageMagick'; then
    have_magick=1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/in.tif
# The input: the shipped sample resampled to 6000 x 4000, stored as an uncompressed TIFF (our
# TIFF writer compresses, so vips rewrites it when installed).
if ((have_vips)); then
    "$orv" "$root/data/samples/sample.jpg" --resample 6000x4000 -o "$work/lzw.tif"
    vips copy "$work/lzw.tif" "$input[compression=none]"
else
    "$orv" "$root/data/samples/sample.jpg" --resample 6000x4000 -o "$input"
fi

now() { date +%s.%N; }
# Whether the row called $1 is wanted (OPS).
wanted() {
    [[ -z $opsFilter ]] && return 0
    local word
    IFS=',' read -ra words <<<"$opsFilter"
    for word in "${words[@]}"; do
        [[ $1 == "$word"* ]] && return 0
    done
    return 1
}
# Wall time of a command in seconds.
wall() {
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1 || true
    end=$(now)
    echo "$end - $start" | bc -l
}
median() { sort -g | awk '{a[NR]=$1} END {m=(NR+1)/2; print (NR%2 ? a[m] : (a[m-0.5]+a[m+0.5])/2)}'; }
ratio() { if [[ -n $2 && $2 != - && $(echo "$2 > 0" | bc -l) == 1 ]]; then printf '%.2f' "$(echo "$1 / $2" | bc -l)"; else echo "-"; fi; }

# name | orvconvert operation | vips command (after "vips", with IN and OUT) | ImageMagick options
ops=(
    "sharpen 3x3|--filter sharpen|conv IN OUT $work/sharpen.mat --precision integer|-morphology Convolve 3x3:0,-1,0,-1,5,-1,0,-1,0"
    "median 3x3|--filter median|rank IN OUT 3 3 4|-statistic Median 3x3"
    "mean 3x3|--filter blur|conv IN OUT $work/mean.mat --precision integer|-morphology Convolve 3x3:1,1,1,1,1,1,1,1,1 -evaluate Divide 9"
    "grayscale|--grayscale|colourspace IN OUT b-w|-colorspace Gray"
    "invert|--invert|invert IN OUT|-negate"
    "web-safe palette|--websafe||-dither FloydSteinberg -remap netscape:"
    "quarter turn|--rotate right|rot IN OUT d90|-rotate 90"
    "fit 1920x1080|--fit 1920x1080|resize IN OUT 0.27 --kernel linear|-filter Triangle -resize 1920x1080"
)
printf '3 3 1 0\n0 -1 0\n-1 5 -1\n0 -1 0\n' >"$work/sharpen.mat"
printf '3 3 9 0\n1 1 1\n1 1 1\n1 1 1\n' >"$work/mean.mat"

# Every tool writes the same kind of file as ours: TIFF with LZW and horizontal prediction, PNG
# (zlib's default level), JPEG quality 85.
ops_table() {
local fmt=$1 out=$work/out.$1 vipsOut magickOut
case $fmt in
tif) vipsOut="$out[compression=lzw,predictor=horizontal]"; magickOut=(-compress LZW -define tiff:predictor=2 "$out") ;;
png) vipsOut="$out"; magickOut=("$out") ;;
jpg) vipsOut="$out[Q=85]"; magickOut=(-quality 85 "$out") ;;
esac
echo "output: $fmt"
printf '%-18s %10s %10s %10s %10s %10s %10s' operation "ours s" "ours op s" "vips whole" "vips op" \
    "magick whole" "magick op"
[[ -n $before ]] && printf ' %10s' "before s"
printf '\n'
for entry in "${ops[@]}"; do
    IFS='|' read -r name ours vipsCmd magickOpts <<<"$entry"
    wanted "$name" || continue
    ourWall=() ourOp=() vipsWall=() vipsBase=() magickWall=() magickBase=() beforeWall=()
    for ((i = 0; i < runs; i++)); do
        if [[ -n $before ]]; then
            # shellcheck disable=SC2086
            beforeWall+=("$(wall "$before" "$input" $ours --overwrite --quality 85 -o "$out")")
        fi
        start=$(now)
        # shellcheck disable=SC2086
        timing=$("$orv" "$input" $ours --time --overwrite --quality 85 -o "$out" 2>/dev/null || true)
        end=$(now)
        ourWall+=("$(echo "$end - $start" | bc -l)")
        step=${ours%% *}
        step=${step#--}
        ourOp+=("$(awk -v s="$step" '$2 == s {print $3 / 1000}' <<<"$timing" | head -1)")
        if ((have_vips)) && [[ -n $vipsCmd ]]; then
            cmd=${vipsCmd//IN/$input}
            cmd=${cmd//OUT/$vipsOut}
            # shellcheck disable=SC2086
            vipsWall+=("$(wall vips $cmd)")
            ((opOnly)) && vipsBase+=("$(wall vips copy "$input" "$vipsOut")")
        fi
        if ((have_magick)); then
            # shellcheck disable=SC2086
            magickWall+=("$(wall convert "$input" $magickOpts "${magickOut[@]}")")
            ((opOnly)) && magickBase+=("$(wall convert "$input" "${magickOut[@]}")")
        fi
    done
    ow=$(printf '%s\n' "${ourWall[@]}" | median)
    oo=$(printf '%s\n' "${ourOp[@]}" | median)
    vw=- vo=- mw=- mo=-
    if ((${#vipsWall[@]})); then
        vw=$(printf '%s\n' "${vipsWall[@]}" | median)
        ((${#vipsBase[@]})) && vo=$(echo "$vw - $(printf '%s\n' "${vipsBase[@]}" | median)" | bc -l)
    fi
    if ((${#magickWall[@]})); then
        mw=$(printf '%s\n' "${magickWall[@]}" | median)
        ((${#magickBase[@]})) && mo=$(echo "$mw - $(printf '%s\n' "${magickBase[@]}" | median)" | bc -l)
    fi
    printf '%-18s %10.3f %10.3f %10s %10s %10s %10s' "$name" "$ow" "$oo" "$vw" "$vo" "$mw" "$mo"
    bw=-
    if ((${#beforeWall[@]})); then
        bw=$(printf '%s\n' "${beforeWall[@]}" | median)
        printf ' %10.3f' "$bw"
    fi
    if [[ $vw != - ]]; then printf '  ratio vips whole %s op %s' "$(ratio "$ow" "$vw")" "$(ratio "$oo" "$vo")"; fi
    if [[ $mw != - ]]; then printf '  ratio magick whole %s op %s' "$(ratio "$ow" "$mw")" "$(ratio "$oo" "$mo")"; fi
    if [[ $bw != - ]]; then printf '  ours/before %s' "$(ratio "$ow" "$bw")"; fi
    printf '\n'
done
}
if [[ " $parts " == *" ops "* ]]; then
    for fmt in $formats; do ops_table "$fmt"; done
fi

batch() {
    local in=$work/batch-in one=$work/one.jpg
    mkdir -p "$in"
    "$orv" "$root/data/samples/sample.jpg" --resample 4000x3000 --quality 90 -o "$one"
    local -a files=()
    for ((i = 0; i < batchFiles; i++)); do
        cp "$one" "$in/p$i.jpg"
        files+=("$in/p$i.jpg")
    done
    # The largest sum (KB) of the proportional set sizes of the processes under pid $1 (itself
    # included), sampled every 50 ms until it ends. Proportional sizes count memory that
    # processes share (libraries, a decoder's shared pixels) once in all, not once in each.
    tree_peak() {
        local root=$1 peak=0 sum
        local -a rollups
        while kill -0 "$root" 2>/dev/null; do
            mapfile -t rollups < <(ps -e -o pid=,ppid= | awk -v root="$root" '
                {parent[$1] = $2}
                END {for (p in parent) {q = p; n = 0
                     while (q != root && (q in parent) && n++ < 64) q = parent[q]
                     if (q == root) print "/proc/" p "/smaps_rollup"}}')
            sum=$(awk '/^Pss:/ {s += $2} END {print s + 0}' "${rollups[@]}" 2>/dev/null || true)
            ((${sum:-0} > peak)) && peak=$sum
            sleep 0.05
        done
        echo "$peak"
    }
    # Wall time, the largest resident set (KB) of any one process and the peak of the process
    # tree's summed proportional set size (KB) of one run, with output folder $1.
    measure() {
        local out=$1
        shift
        rm -rf "$out"
        mkdir -p "$out"
        local start end pid tree
        start=$(now)
        /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 &
        pid=$!
        tree=$(tree_peak "$pid")
        wait "$pid" || true
        end=$(now)
        echo "$(echo "$end - $start" | bc -l) $(tail -1 "$work/rss") $tree"
    }
    local -a ourT=() ourM=() ourS=() vipsT=() vipsM=() vipsS=() magickT=() magickM=() magickS=()
    local r
    for ((i = 0; i < runs; i++)); do
        read -r t m s < <(measure "$work/b-ours" "$orv" "${files[@]}" --fast --fit 1920x1080 \
            --quality 85 --threads 2 --overwrite -d "$work/b-ours" --format jpg)
        ourT+=("$t") ourM+=("$m") ourS+=("$s")
        if ((have_vips)) && command -v parallel >/dev/null 2>&1; then
            read -r t m s < <(measure "$work/b-vips" parallel -j 2 vips thumbnail {} \
                "$work/b-vips/{/.}.jpg[Q=85]" 1920 --height 1080 ::: "${files[@]}")
            vipsT+=("$t") vipsM+=("$m") vipsS+=("$s")
        fi
        if ((have_magick)) && command -v mogrify >/dev/null 2>&1; then
            read -r t m s < <(measure "$work/b-magick" mogrify -path "$work/b-magick" -format jpg \
                -define jpeg:size=3840x2160 -resize 1920x1080 -quality 85 "${files[@]}")
            magickT+=("$t") magickM+=("$m") magickS+=("$s")
        fi
    done
    printf '%-28s %10s %10s %14s %14s %14s\n' "batch of $batchFiles" "median s" "files/s" \
        "tree peak MB" "1 process MB" "ratio ours/x"
    local ot
    ot=$(printf '%s\n' "${ourT[@]}" | median)
    row() {
        local name=$1 times=$2 mems=$3 sums=$4 t m s
        t=$(tr ' ' '\n' <<<"$times" | median)
        m=$(tr ' ' '\n' <<<"$mems" | sort -g | tail -1)
        s=$(tr ' ' '\n' <<<"$sums" | sort -g | tail -1)
        printf '%-28s %10.2f %10.2f %14.0f %14.0f %14s\n' "$name" "$t" \
            "$(echo "$batchFiles / $t" | bc -l)" "$(echo "$s / 1024" | bc -l)" \
            "$(echo "$m / 1024" | bc -l)" "$(ratio "$t" "$ot" | awk '{print $1}')"
    }
    row "orvconvert --fast -d" "${ourT[*]}" "${ourM[*]}" "${ourS[*]}"
    ((${#vipsT[@]})) && row "vips thumbnail, parallel -j2" "${vipsT[*]}" "${vipsM[*]}" "${vipsS[*]}"
    ((${#magickT[@]})) && row "mogrify" "${magickT[*]}" "${magickM[*]}" "${magickS[*]}"
    echo "ratio column: the tool's time / ours (above 1: ours is faster); tree peak: the largest"
    echo "sum over the process tree of proportional set sizes (sampled every 50 ms); 1 process:"
    echo "the largest resident set of any one process (GNU time); both the largest over the runs"
}
if [[ " $parts " == *" batch "* ]]; then
    batch
fi
((have_vips)) || echo "vips is not installed: its columns are empty"
((have_magick)) || echo "ImageMagick is not installed: its columns are empty"
