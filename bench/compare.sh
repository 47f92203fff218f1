#!/usr/bin/env bash
# Times tessarel-cli beside the tools people use for the same jobs today, on
# the same pictures in the same run: each row runs ours and theirs in turn,
# RUNS times (default 5), and prints the medians and the ratio ours / theirs.
# Usage: bench/compare.sh [BUILD_FOLDER]   (make compare builds and runs it)
set -euo pipefail

build=${1:-build-bench}
cli=$(realpath "$build/tessarel-cli")
pictures=$(realpath "$build/bench/tessarel_compare_pictures")
error=$(realpath "$build/bench/tessarel_compare_error")
runs=${RUNS:-5}
# The distribution's ImageMagick itself, not a wrapper that may stand first
# on the path.
magick=/usr/bin/convert
[ -x "$magick" ] || magick=$(command -v convert)
pngquant=$(command -v pngquant || true)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pictures" "$work"
cd "$work"

# Milliseconds one run of a command takes, from start to end.
elapsed() {
    local start end
    start=$(date +%s%N)
    eval "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

printf '| %-44s | %9s | %9s | %12s |\n' "Job (4096 x 4096 photo; 2048 x 2048 sheet)" "ours ms" "theirs ms" "ours / theirs"
printf '|%s|%s|%s|%s|\n' "----------------------------------------------" "-----------" "-----------" "--------------"
row() {
    local name=$1 ours=$2 theirs=$3 prepare=${4:-true}
    local a=() b=()
    for _ in $(seq "$runs"); do
        eval "$prepare"
        a+=("$(elapsed "$ours")")
        eval "$prepare"
        b+=("$(elapsed "$theirs")")
    done
    local ma mb
    ma=$(printf '%s\n' "${a[@]}" | median)
    mb=$(printf '%s\n' "${b[@]}" | median)
    printf '| %-44s | %9d | %9d | %12s |\n' "$name" "$ma" "$mb" "$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
}

kernel=1,4,6,4,1,4,16,24,16,4,6,24,36,24,6,4,16,24,16,4,1,4,6,4,1
magick_kernel=$(awk -v k="$kernel" 'BEGIN { n = split(k, w, ","); s = "5x5:"; for (i = 1; i <= n; i++) s = s (i > 1 ? "," : " ") w[i] / 256; print s }')

row "BMP read + write vs ImageMagick" "$cli convert photo.bmp a.bmp" "$magick photo.bmp b.bmp"
# The limit: the same bytes copied through memory (cat; cp may share or
# offload them without reading them), and copied then synced to disk as
# every save of ours is.
row "BMP read + write vs a plain copy of the bytes" "$cli convert photo.bmp a.bmp" "cat photo.bmp > b.bmp"
row "BMP read + write vs a copy synced to disk" "$cli convert photo.bmp a.bmp" \
    "dd if=photo.bmp of=b.bmp bs=4M conv=fsync status=none"
row "BMP to PNG vs ImageMagick" "$cli convert photo.bmp a.png" "$magick photo.bmp b.png"
row "PNG to BMP vs ImageMagick" "$cli convert photo.png a.bmp" "$magick photo.png b.bmp"
# PNG at the editor's level (9) and at the batch tool's default (6), and
# reading one back whole (ImageMagick's null: decodes every pixel). With
# PREVIOUS=path/to/an/older/tessarel-cli the same jobs run beside that build.
row "PNG save, level 9 vs ImageMagick level 9" "$cli convert photo.bmp a.png --png-level 9" \
    "$magick photo.bmp -define png:compression-level=9 b.png"
png_sizes=$(printf '%s %s' "$(stat -c %s a.png)" "$(stat -c %s b.png)")
row "PNG save, level 6 vs ImageMagick's default" "$cli convert photo.bmp a.png" "$magick photo.bmp b.png"
row "PNG open vs ImageMagick" "$cli info photo.png" "$magick photo.png null:"
if [ -n "${PREVIOUS:-}" ]; then
    previous=$(realpath "$PREVIOUS")
    row "PNG save, level 9 vs the previous build" "$cli convert photo.bmp a.png --png-level 9" \
        "$previous convert photo.bmp b.png --png-level 9"
    png_sizes="$png_sizes $(stat -c %s b.png)"
    row "PNG open vs the previous build" "$cli info photo.png" "$previous info photo.png"
fi
row "256 colours, Floyd-Steinberg vs ImageMagick" \
    "$cli reduce photo.png a.png --mode quantize --dither floyd-steinberg --bits 8" \
    "$magick photo.png -dither FloydSteinberg -colors 256 b.png"
if [ -n "$pngquant" ]; then
    row "256 colours, Floyd-Steinberg vs pngquant" \
        "$cli reduce photo.png a.png --mode quantize --dither floyd-steinberg --bits 8" \
        "$pngquant --force --output b.png 256 photo.png"
fi
row "5 x 5 convolution vs ImageMagick" \
    "$cli convolve photo.bmp a.bmp --kernel $kernel --divider 256" \
    "$magick photo.bmp -morphology Convolve '$magick_kernel' b.bmp"
row "Slice into 16 x 16 cells vs ImageMagick" \
    "$cli slice sheet.png ours --grid 16,16,16,0,128,128" \
    "$magick sheet.png -crop 16x16 +repage theirs/%d.png" \
    "rm -rf ours theirs; mkdir theirs"

# Reduction to a palette file, each picture to its own 16 and 64 colours
# with Floyd-Steinberg, by RGB distance (the default) and in OKLab; the
# errors of both results against the original follow the timings.
errors=()
for picture in photo sheet; do
    for colours in 16 64; do
        palette=$picture$colours.png
        for metric in rgb oklab; do
            row "$picture, $colours colours, $metric vs ImageMagick -remap" \
                "$cli reduce $picture.png a.png --palette $palette --dither floyd-steinberg --metric $metric" \
                "$magick $picture.png -dither FloydSteinberg -remap $palette b.png"
            errors+=("$(printf '| %-28s | %s | %s |' "$picture, $colours colours, $metric" \
                "$("$error" $picture.png a.png)" "$("$error" $picture.png b.png)")")
        done
    done
done
echo
echo "PNG files at level 9, bytes (ours, ImageMagick${PREVIOUS:+, the previous build}): $png_sizes"
echo
echo "Mean squared error against the original (RGB per channel, 0-255; OKLab per component):"
printf '| %-28s | %s | %s |\n' "Reduction" "ours: RGB OKLab" "ImageMagick: RGB OKLab"
printf '|%s|%s|%s|\n' "------------------------------" "-----------------" "------------------------"
printf '%s\n' "${errors[@]}"
