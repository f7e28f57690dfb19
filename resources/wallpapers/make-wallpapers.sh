#!/usr/bin/env bash
# Makes the eight built-in wallpapers (custom_1 … custom_8, 1920 × 1080 WebP) and their picker
# previews (custom_N_preview.png, 192 × 108) from nothing but arithmetic: each is a smooth
# field of colour, the weighted mix of a few coloured points. Run it again to remake them.
# Needs ffmpeg with libwebp.
set -euo pipefail
cd "$(dirname "$0")"

# One wallpaper: name, then points "x y spread RRGGBB" (x, y in 0…1 of the width and height).
make_wallpaper() {
  local name=$1; shift
  local weights="" n=0 sum=""
  local red="" green="" blue=""
  for point in "$@"; do
    read -r x y spread hex <<<"$point"
    local r=$((16#${hex:0:2})) g=$((16#${hex:2:2})) b=$((16#${hex:4:2}))
    weights+="st($n,exp(-(pow(X/W-$x,2)*3.16+pow(Y/H-$y,2))/$spread)+1e-6);"
    sum+="${sum:++}ld($n)"
    red+="${red:++}$r*ld($n)"; green+="${green:++}$g*ld($n)"; blue+="${blue:++}$b*ld($n)"
    n=$((n + 1))
  done
  ffmpeg -v error -y -f lavfi -i "color=black:s=1920x1080,format=gbrp" -frames:v 1 \
    -vf "geq=r='${weights}(${red})/(${sum})':g='${weights}(${green})/(${sum})':b='${weights}(${blue})/(${sum})',format=rgb24" \
    -c:v libwebp -quality 82 -compression_level 6 "$name.webp"
  ffmpeg -v error -y -i "$name.webp" -vf "scale=192:108:flags=lanczos,format=rgb24" "${name}_preview.png"
}

make_wallpaper custom_1 "0.1 0.1 0.08 7C3AED" "0.9 0.2 0.1 EC4899" "0.3 0.9 0.1 F59E0B" "0.8 0.85 0.08 3B82F6" "0.5 0.5 0.05 F472B6"
make_wallpaper custom_2 "0.0 0.0 0.12 0EA5E9" "1.0 0.3 0.1 22D3EE" "0.2 1.0 0.1 10B981" "0.9 1.0 0.08 A3E635"
make_wallpaper custom_3 "0.2 0.2 0.1 FB923C" "0.8 0.1 0.08 F43F5E" "0.6 0.8 0.12 FDE68A" "0.0 0.9 0.06 FB7185"
make_wallpaper custom_4 "0.1 0.5 0.15 1E3A8A" "0.7 0.2 0.08 6366F1" "0.9 0.9 0.1 0F172A" "0.4 0.9 0.06 7C3AED"
make_wallpaper custom_5 "0.2 0.1 0.1 FDF2F8" "0.8 0.3 0.1 FBCFE8" "0.3 0.8 0.1 DDD6FE" "0.9 0.9 0.1 BFDBFE"
make_wallpaper custom_6 "0.0 0.2 0.1 064E3B" "0.5 0.4 0.08 059669" "1.0 0.1 0.1 0D9488" "0.6 1.0 0.12 FDE047"
make_wallpaper custom_7 "0.1 0.9 0.1 F97316" "0.5 0.6 0.06 E11D48" "0.9 0.1 0.12 312E81" "0.3 0.1 0.08 9333EA"
make_wallpaper custom_8 "0.2 0.3 0.15 E5E7EB" "0.8 0.7 0.12 9CA3AF" "0.5 0.1 0.06 F3F4F6" "0.4 0.9 0.08 6B7280"
