#!/usr/bin/env bash
# The browser build's libraries, made once into DEPS (default build-web/deps):
#   prefix/   SDL2 and Bullet built with Emscripten from Debian's source packages
#   include/  GLM, nlohmann-json and stb headers copied from Debian's packages
# Emscripten's Debian package has no SDL2 or Bullet, and its "ports" download from outside; the
# source packages come through the system's own apt sources, read into a private list here so
# the system's configuration is left as it is.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
deps="$(realpath -m "${1:-$here/../build-web/deps}")"
"$here/ensure-deps.sh" "$here/web-deps.txt"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # Emscripten's optimiser needs Debian's acorn
jobs="$(nproc)"

stamp="$deps/prefix/.made-4"  # bump when what is built here changes
if [ -f "$stamp" ]; then exit 0; fi
rm -rf "$deps"
mkdir -p "$deps/src" "$deps/apt/lists/partial" "$deps/apt/parts" "$deps/apt/cache/archives/partial" "$deps/include"

# A source list of our own: the system's entries, as deb-src.
: > "$deps/apt/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$deps/apt/parts/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  grep -E '^\s*deb\s' /etc/apt/sources.list | sed -E 's/^\s*deb\s/deb-src /' > "$deps/apt/sources.list" || true
fi
apt=(apt-get -q -o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts="$deps/apt/parts"
     -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache" -o Debug::NoLocking=1
     -o APT::Sandbox::User="$(id -un)")
echo "web deps: fetching the SDL2 and Bullet source packages"
"${apt[@]}" update > "$deps/apt/update.log"
(cd "$deps/src" && "${apt[@]}" source libsdl2 bullet > "$deps/apt/source.log")
sdl="$(find "$deps/src" -maxdepth 1 -type d -name 'libsdl2-*' | head -1)"
bullet="$(find "$deps/src" -maxdepth 1 -type d -name 'bullet-*' | head -1)"
[ -n "$sdl" ] && [ -n "$bullet" ] || { echo "web deps: the source packages did not unpack (see $deps/apt)" >&2; exit 1; }

echo "web deps: building SDL2 ($(basename "$sdl")) with Emscripten"
emcmake cmake -S "$sdl" -B "$deps/build-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/prefix" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF > "$deps/build-sdl2.log" 2>&1
cmake --build "$deps/build-sdl2" -j "$jobs" >> "$deps/build-sdl2.log" 2>&1
cmake --install "$deps/build-sdl2" >> "$deps/build-sdl2.log" 2>&1

echo "web deps: building Bullet ($(basename "$bullet")) with Emscripten"
emcmake cmake -S "$bullet" -B "$deps/build-bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/prefix" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  > "$deps/build-bullet.log" 2>&1
cmake --build "$deps/build-bullet" -j "$jobs" >> "$deps/build-bullet.log" 2>&1
cmake --install "$deps/build-bullet" >> "$deps/build-bullet.log" 2>&1

# OpenAL Soft's headers for its extensions' names (the functions are looked up at run time).
cp -r /usr/include/glm /usr/include/nlohmann /usr/include/stb /usr/include/AL "$deps/include/"
rm -rf "$deps/build-sdl2" "$deps/build-bullet" "$deps/src" "$deps/apt/cache"
touch "$stamp"
echo "web deps: ready in $deps"
