#!/bin/sh
# The example plugin built from an installed SDK alone, as a third party
# would: install the build into a fresh prefix, build the template there
# with CMake's find_package and with pkg-config, check it with the
# installed checker and convert a file with the installed convhost, then
# have ffprobe read the WAV it wrote.
# Usage: build_template_from_sdk.sh BUILD_DIR SOURCE_DIR WORK_DIR LIBDIR
set -eu
build=$1 source=$2 work=$3 libdir=$4
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
# Only what the SDK installs: the template's folder, copied out of the
# installed documentation, and the prefix.
template=$work/template
cp -r "$prefix/share/doc/quellory-plugin-dev/examples/plugin-template" "$template"

cmake -S "$template" -B "$work/template-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS=-Werror >/dev/null
cmake --build "$work/template-build" >/dev/null
plugin=$work/template-build/wavpcm.so

# The same source through pkg-config, as a Makefile would build it.
PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export PKG_CONFIG_PATH
cc -std=c11 -Wall -Wextra -Werror -fPIC -shared -o "$work/wavpcm-pkgconfig.so" "$template/wav_plugin.c" \
  $(pkg-config --cflags --libs quellory-plugin)
plugindir=$(realpath "$(pkg-config --variable=plugindir quellory-plugin)")
[ "$plugindir" = "$(realpath "$prefix/$libdir/quellory/plugins")" ] || { echo "plugindir: $plugindir" >&2; exit 1; }

# Nothing of the build tree is on the paths: the installed tree alone.
env -i PATH=/usr/bin:/bin "$prefix/bin/quellory-plugin-check" "$plugin"

mkdir "$work/plugins"
cp "$plugin" "$work/plugins/"
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:duration=1:sample_rate=32000" -ac 2 "$work/tone.flac"
env -i PATH=/usr/bin:/bin "$prefix/bin/convhost" -q --plugins "$work/plugins" "$work/tone.flac" "$work/tone.wav"
probe=$(ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "$work/tone.wav")
[ "$probe" = "pcm_s16le,32000,2" ] || { echo "ffprobe read: $probe" >&2; exit 1; }
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/tone.wav")
awk -v d="$duration" 'BEGIN { exit !(d >= 0.99 && d <= 1.05) }' ||
  { echo "duration $duration, expected 1 s" >&2; exit 1; }
echo "template plugin built from the SDK, checked and converted a file: $probe, ${duration}s"
