#!/usr/bin/env bash
# Writes the seed corpora of fuzz_codec: small pictures of each format its decoders read, made by
# the independent encoders scripts/setup installs, into <folder>/<CODEC>/. Usage:
#   fuzz/make_codec_seeds.sh <folder>
# A seed an encoder of this release cannot make is left out (with a note), not fatal.
set -uo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <folder>" >&2
    exit 2
fi
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Source pictures: an opaque texture, one with an alpha ramp, and a few frames.
convert -seed 3 -size 24x16 plasma:fractal -depth 8 -type TrueColor "$work/rgb.png"
convert -size 24x16 gradient:red-blue \( -size 16x24 gradient:white-black -rotate 90 \) \
    -alpha off -compose CopyOpacity -composite -depth 8 "PNG32:$work/rgba.png"
convert "$work/rgb.png" "$work/rgb.ppm"
for c in red blue lime; do
    convert -size 12x8 "xc:$c" "PNG24:$work/frame-$c.png"
done

# Runs one encoder command with OUT standing for the seed's path.
seed() { # codec name command...
    local codec=$1 name=$2
    shift 2
    mkdir -p "$out/$codec"
    local target=$out/$codec/$name args=()
    for a in "$@"; do args+=("${a//OUT/$target}"); done
    "${args[@]}" >/dev/null 2>&1 && [ -s "$target" ] || {
        echo "make_codec_seeds: no $codec seed $name" >&2
        rm -f "$target"
    }
}

rgb=$work/rgb.png
rgba=$work/rgba.png
frames=("$work/frame-red.png" "$work/frame-blue.png" "$work/frame-lime.png")

seed JPEG baseline.jpg cjpeg -outfile OUT "$work/rgb.ppm"
seed JPEG progressive.jpg cjpeg -progressive -outfile OUT "$work/rgb.ppm"
seed JPEG grey.jpg cjpeg -grayscale -outfile OUT "$work/rgb.ppm"
seed JPEG cmyk.jpg convert "$rgb" -colorspace CMYK OUT
seed JPEG turned.jpg sh -c "convert '$rgb' OUT && exiftool -q -overwrite_original -Orientation=6 -n OUT"

for kind in PNG PNGPART; do
    seed $kind rgb.png convert "$rgb" PNG24:OUT
    seed $kind rgba.png convert "$rgba" PNG32:OUT
    seed $kind rgba16.png convert "$rgba" -depth 16 PNG64:OUT
    seed $kind palette.png convert "$rgba" -colors 16 PNG8:OUT
    seed $kind interlaced.png convert "$rgb" -interlace PNG PNG24:OUT
    seed $kind grey.png convert "$rgb" -colorspace Gray -depth 8 OUT
done
seed PNGPART cut.png sh -c "convert '$rgb' PNG24:OUT.whole && head -c 300 OUT.whole >OUT && rm OUT.whole"

seed TIFF rgb-lzw.tif convert "$rgb" -compress lzw OUT
seed TIFF rgba-associated.tif convert "$rgba" -define tiff:alpha=associated OUT
seed TIFF grey16.tif convert "$rgb" -colorspace Gray -depth 16 OUT
seed TIFF palette4.tif convert "$rgb" -colors 12 -type Palette -depth 4 OUT
seed TIFF bilevel-fax.tif convert "$rgb" -monochrome -compress Group4 OUT
seed TIFF tiled.tif convert "$rgb" -define tiff:tile-geometry=16x16 OUT
seed TIFF cmyk.tif convert "$rgb" -colorspace CMYK -depth 8 OUT
seed TIFF float.tif sh -c "convert '$rgb' -depth 32 -define quantum:format=floating-point OUT 2>/dev/null; test -s OUT"
seed TIFF ycbcr-jpeg.tif sh -c "convert '$rgb' -compress none TIFF:OUT.plain && tiffcp -c jpeg -r 16 OUT.plain OUT && rm OUT.plain"
seed TIFF pages.tif convert "${frames[@]}" OUT

seed WEBP lossy.webp cwebp -quiet "$rgb" -o OUT
seed WEBP lossless-alpha.webp cwebp -quiet -lossless "$rgba" -o OUT
seed WEBP animated.webp img2webp -lossless "${frames[@]}" -o OUT

seed HEIF still.heic heif-enc -q 50 "$rgb" -o OUT
seed HEIF still.avif avifenc -s 10 "$rgb" OUT
seed HEIF alpha.avif avifenc -s 10 "$rgba" OUT
seed HEIF sequence.avif avifenc -s 10 "${frames[@]}" OUT

seed JXL lossless.jxl cjxl -d 0 "$rgba" OUT
seed JXL lossy.jxl cjxl -d 2 "$rgb" OUT
seed JXL animated.jxl sh -c "convert -delay 10 ${frames[*]} OUT.gif && cjxl -d 0 OUT.gif OUT && rm OUT.gif"

seed PAM rgb.pam convert "$rgb" OUT
seed PAM rgba.pam convert "$rgba" OUT
seed PAM grey16.pam convert "$rgb" -colorspace Gray -depth 16 OUT

seed QOI rgb.qoi qoiconv "$rgb" OUT
seed QOI rgba.qoi qoiconv "$rgba" OUT

seed DDS dxt1.dds convert "$rgb" -define dds:compression=dxt1 -define dds:mipmaps=0 OUT
seed DDS dxt5.dds convert "$rgba" -define dds:compression=dxt5 -define dds:mipmaps=0 OUT
seed DDS odd.dds convert "$rgb" -resize 13x7! -define dds:compression=dxt3 -define dds:mipmaps=0 OUT

seed SGI rgb.sgi convert "$rgb" OUT
seed SGI rgba16.sgi convert "$rgba" -depth 16 OUT
seed SGI rle.sgi convert "$rgb" -compress RLE OUT

seed PBM plain.pbm convert "$rgb" -monochrome -compress none OUT

seed GIF animated.gif convert -delay 10 "${frames[@]}" OUT
seed GIF transparent.gif convert "$rgba" OUT
seed ICO icon.ico convert "$rgba" OUT
seed ICO icon-bmp.ico convert "$rgb" -define icon:format=bmp OUT
seed CUR cursor.cur sh -c "convert '$rgba' -define icon:format=bmp OUT.ico && cp OUT.ico OUT && printf '\x02' | dd of=OUT bs=1 seek=2 conv=notrunc 2>/dev/null && rm OUT.ico"
exit 0
