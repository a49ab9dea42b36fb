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
# Nothing is installed; a tool that is missing (or an ImageMagick stand-in) is left out.
#
# Usage: bench/convert_compare.sh [BUILD_DIR]   (default build; orvconvert in BUILD_DIR/bin)
set -euo pipefail
set -f # the peers' option suffixes hold brackets; nothing here is a file pattern

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
orv=$build/bin/orvconvert
runs=${RUNS:-5}
[[ -x $orv ]] || { echo "no orvconvert at $orv (build the orvconvert target first)" >&2; exit 1; }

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
# Wall time of a command in seconds.
wall() {
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1 || true
    end=$(now)
    echo "$end - $start" | bc -l
}
median() { sort -g | awk '{a[NR]=$1} END {m=(NR+1)/2; print (NR%2 ? a[m] : (a[m-0.5]+a[m+0.5])/2)}'; }
ratio() { if [[ -n $2 && $(echo "$2 > 0" | bc -l) == 1 ]]; then printf '%.2f' "$(echo "$1 / $2" | bc -l)"; else echo "-"; fi; }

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

out=$work/out.tif
# Every tool writes the same kind of TIFF as ours: LZW with horizontal prediction.
vipsOut="$out[compression=lzw,predictor=horizontal]"
magickOut=(-compress LZW -define tiff:predictor=2 "$out")
printf '%-18s %10s %10s %10s %10s %10s %10s\n' operation "ours s" "ours op s" "vips whole" "vips op" \
    "magick whole" "magick op"
for entry in "${ops[@]}"; do
    IFS='|' read -r name ours vipsCmd magickOpts <<<"$entry"
    ourWall=() ourOp=() vipsWall=() vipsBase=() magickWall=() magickBase=()
    for ((i = 0; i < runs; i++)); do
        start=$(now)
        # shellcheck disable=SC2086
        timing=$("$orv" "$input" $ours --time --overwrite -o "$out" 2>/dev/null || true)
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
            vipsBase+=("$(wall vips copy "$input" "$vipsOut")")
        fi
        if ((have_magick)); then
            # shellcheck disable=SC2086
            magickWall+=("$(wall convert "$input" $magickOpts "${magickOut[@]}")")
            magickBase+=("$(wall convert "$input" "${magickOut[@]}")")
        fi
    done
    ow=$(printf '%s\n' "${ourWall[@]}" | median)
    oo=$(printf '%s\n' "${ourOp[@]}" | median)
    vw=- vo=- mw=- mo=-
    if ((${#vipsWall[@]})); then
        vw=$(printf '%s\n' "${vipsWall[@]}" | median)
        vo=$(echo "$vw - $(printf '%s\n' "${vipsBase[@]}" | median)" | bc -l)
    fi
    if ((${#magickWall[@]})); then
        mw=$(printf '%s\n' "${magickWall[@]}" | median)
        mo=$(echo "$mw - $(printf '%s\n' "${magickBase[@]}" | median)" | bc -l)
    fi
    printf '%-18s %10.3f %10.3f %10s %10s %10s %10s' "$name" "$ow" "$oo" "$vw" "$vo" "$mw" "$mo"
    if [[ $vw != - ]]; then printf '  ratio vips whole %s op %s' "$(ratio "$ow" "$vw")" "$(ratio "$oo" "$vo")"; fi
    if [[ $mw != - ]]; then printf '  ratio magick whole %s op %s' "$(ratio "$ow" "$mw")" "$(ratio "$oo" "$mo")"; fi
    printf '\n'
done
((have_vips)) || echo "vips is not installed: its columns are empty"
((have_magick)) || echo "ImageMagick is not installed: its columns are empty"
