#!/usr/bin/env bash
# Builds the FreeImage the fuzz target links: Debian's source package of the installed library
# (3.18.0+ds2-9+deb12u1), its patches applied in series order, compiled with clang under
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage, against the system's
# codec libraries. Usage: fuzz/build-freeimage.sh <folder>
# The folder keeps the download (download/), the unpacked source (src/) and the result
# (prefix/include/FreeImage.h, prefix/lib/libfreeimage.a); a finished build is reused.
# Both tarballs are checked against pinned SHA-256 sums before anything is unpacked.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <folder>" >&2
    exit 2
fi
mkdir -p "$1"
work=$(cd "$1" && pwd)

version=3.18.0+ds2-9+deb12u1
orig=freeimage_3.18.0+ds2.orig.tar.xz
orig_sha256=4425d04d4691084260848d67eb79949ea7c129d85c73a72066ba609fd3f3aa39
debian=freeimage_${version}.debian.tar.xz
debian_sha256=bbbbece2cfa2a7cc007e83119828766f429f6494f20bcee4793a9b2037c1d8d8
# Security updates move to the main pool at the next point release, so both are tried.
pools=(
    http://deb.debian.org/debian-security/pool/updates/main/f/freeimage
    http://deb.debian.org/debian/pool/main/f/freeimage
)
flags="-O1 -g -fPIC -fno-omit-frame-pointer -fsanitize=address,undefined -fsanitize=fuzzer-no-link -w"

prefix=$work/prefix
stamp=$prefix/built-from
if [ -f "$prefix/lib/libfreeimage.a" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version $flags" ]; then
    exit 0
fi

# Downloads a file into download/ unless a copy with the expected sum is there already.
fetch() {
    local name=$1 sha256=$2 file=$work/download/$1
    mkdir -p "$work/download"
    if [ -f "$file" ] && echo "$sha256  $file" | sha256sum --check --status; then
        return 0
    fi
    rm -f "$file"
    for pool in "${pools[@]}"; do
        if curl -fsSL --retry 2 -o "$file.part" "$pool/$name"; then
            mv "$file.part" "$file"
            break
        fi
    done
    rm -f "$file.part"
    if [ ! -f "$file" ]; then
        echo "build-freeimage: $name is in none of ${pools[*]}" >&2
        exit 1
    fi
    if ! echo "$sha256  $file" | sha256sum --check --status; then
        echo "build-freeimage: $name does not have the pinned SHA-256 $sha256; refusing it" >&2
        rm -f "$file"
        exit 1
    fi
}

fetch "$orig" "$orig_sha256"
fetch "$debian" "$debian_sha256"

rm -rf "$work/src" "$prefix"
mkdir -p "$work/src"
tar -xJf "$work/download/$orig" -C "$work/src"
source=$work/src/FreeImage
tar -xJf "$work/download/$debian" -C "$source"
while read -r patch _; do
    case "$patch" in '' | '#'*) continue ;; esac
    patch -d "$source" -p1 --fuzz=0 --quiet <"$source/debian/patches/$patch"
done <"$source/debian/patches/series"

# The source list is generated, as Debian's build does, after the patches that remove the
# bundled codecs.
(cd "$source" && sh gensrclist.sh)
make -C "$source" -f Makefile.gnu -j2 CC=clang CXX=clang++ CFLAGS="$flags" CXXFLAGS="$flags" \
    libfreeimage.a

mkdir -p "$prefix/include" "$prefix/lib"
cp "$source/Source/FreeImage.h" "$prefix/include/"
cp "$source/libfreeimage.a" "$prefix/lib/"
echo "$version $flags" >"$stamp"
