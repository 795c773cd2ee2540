#!/usr/bin/env bash
# Fills the fuzz corpora (fuzz/corpus/TARGET/seed-*) from the resource
# generator's output, plus JPEG and WAV seeds made from it and a few tile-map
# encodings. Hand-made seeds (hand-*) and the inputs of findings (finding-*)
# are left alone.
#
#   scripts/fuzz-seeds.sh            uses (and builds) BUILD_DIR, default "build"
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR="${BUILD_DIR:-build}"

./scripts/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target zoo_resources zoo_fuzz_seed >/dev/null
BUILD_ABS=$(cd "$BUILD_DIR" && pwd)
RES="$BUILD_ABS/resources"
FIX="$RES/fixtures"
SEED="$BUILD_ABS/fuzz/zoo_fuzz_seed"
CORPUS="$ROOT/fuzz/corpus"

seed() {  # seed TARGET FILE [NAME]
    local target=$1 file=$2 name=${3:-$(basename "$2")}
    mkdir -p "$CORPUS/$target"
    cp "$file" "$CORPUS/$target/seed-$name"
}

for t in json plist atlas skeleton image sound particle font tilemap curves timeline layout1 layout2 preload shapes; do
    mkdir -p "$CORPUS/$t"
    rm -f "$CORPUS/$t"/seed-*
done

# JSON: documents and skeletons.
for f in "$FIX"/json/{demo,nested_inner,timeline_speed,layout1_sheet}.json "$FIX"/skeleton/tiny/tiny.json; do
    seed json "$f"
done
# Property lists: curves, particles, shapes, a sprite sheet.
for f in "$FIX"/curves/*.plist "$FIX"/particles/burst.plist "$FIX"/shapes/shapes.plist "$FIX"/json/sheet.plist; do
    seed plist "$f"
done
# Atlases, and skeletons as atlas text + NUL + skeleton JSON.
for dir in "$FIX"/skeleton/gap "$FIX"/skeleton/tiny "$FIX"/skeleton/preload_bench/sk1; do
    name=$(basename "$dir")
    seed atlas "$dir/$name.atlas" "$name.atlas"
    { cat "$dir/$name.atlas"; printf '\0'; cat "$dir/$name.json"; } > "$CORPUS/skeleton/seed-$name"
done
# Pictures: PNG (palette, grey, RGB, RGBA as the generator writes them) and JPEG.
for f in "$FIX"/images/{btn1,pic1,kv,runner,first}.png "$FIX"/fonts/digits.png "$FIX"/tmx/tiny_tiles.png; do
    seed image "$f"
done
"$SEED" jpeg "$FIX/images/pic1.png" "$CORPUS/image/seed-pic1-q90.jpg" 90
"$SEED" jpeg "$FIX/images/btn1.png" "$CORPUS/image/seed-btn1-q40.jpg" 40
# Sounds: the generator's MP3 and WAV tones of each layout.
seed sound "$RES/sound/button.mp3"
"$SEED" wav "$CORPUS/sound/seed-mono16.wav" 22050 1 16
"$SEED" wav "$CORPUS/sound/seed-stereo16.wav" 44100 2 16
"$SEED" wav "$CORPUS/sound/seed-mono8.wav" 11025 1 8
"$SEED" wav "$CORPUS/sound/seed-stereo8.wav" 8000 2 8
# Particles, fonts, tile maps, curves.
for f in "$FIX"/particles/*.plist; do seed particle "$f"; done
seed font "$FIX/fonts/digits.fnt"
seed tilemap "$FIX/tmx/tiny.tmx"
python3 - "$FIX/tmx/tiny.tmx" "$CORPUS/tilemap" <<'PY'
# The same map with its layer data in the other encodings the reader takes.
import base64, gzip, re, struct, sys, zlib
text = open(sys.argv[1]).read()
m = re.search(r'<data encoding="csv">\s*(.*?)\s*</data>', text, re.S)
if m:
    gids = [int(v) for v in m.group(1).replace('\n', '').split(',') if v.strip()]
    raw = b''.join(struct.pack('<I', g) for g in gids)
    variants = {
        'base64': ('encoding="base64"', base64.b64encode(raw).decode()),
        'zlib': ('encoding="base64" compression="zlib"', base64.b64encode(zlib.compress(raw)).decode()),
        'gzip': ('encoding="base64" compression="gzip"', base64.b64encode(gzip.compress(raw, mtime=0)).decode()),
        'xml': ('', ''.join('<tile gid="%d"/>' % g for g in gids)),
    }
    for name, (attrs, body) in variants.items():
        data = '<data %s>%s</data>' % (attrs, body) if attrs else '<data>%s</data>' % body
        out = text[:m.start()] + data + text[m.end():]
        open('%s/seed-tiny-%s.tmx' % (sys.argv[2], name), 'w').write(out)
PY
for f in "$FIX"/curves/*.plist; do seed curves "$f"; done
# Documents and their timelines.
for f in "$FIX"/json/{layout2_all,nested_inner,nested_outer,timeline_speed,self_nesting,demo}.json; do
    seed layout2 "$f"
done
for f in "$FIX"/json/{layout2_all,timeline_speed,nested_inner}.json; do seed timeline "$f"; done
for f in "$FIX"/json/layout1_*.json; do seed layout1 "$f"; done
# Physics shape plists: the fixture file and the games' shape files.
for f in "$FIX"/shapes/*.plist "$RES"/game/p005_dolphinShow/dolphinShow.plist "$RES"/game/p012_landClean/*.plist; do
    seed shapes "$f"
done
# The preloader's scans: documents of both layouts, one with skeletons.
for f in "$FIX"/json/{layout1_sheet,nested_outer,preload_bench}.json "$FIX"/skeleton/tiny/tiny.atlas; do
    seed preload "$f"
done

du -sh "$CORPUS"/* | sed 's|'"$ROOT"'/||'
