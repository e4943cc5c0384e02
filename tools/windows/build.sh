#!/usr/bin/env bash
# The Windows build: the libraries (tools/windows/build-deps.sh, cached), the cross build in
# build/windows, and the folder that plays on Windows by double-clicking, with its ZIP:
#   build/windows/dist/orbelune/      orbelune.exe, the plugins, every DLL they need, the sample
#   build/windows/dist/orbelune.zip
# The folder holds the sample packed (demo.dat beside its soundtrack); the loose variant stays
# in build/windows/sample/loose.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
host=x86_64-w64-mingw32
build=$root/build/windows
jobs=${ORBELUNE_WINDOWS_JOBS:-$(nproc)}

prefix=$(tools/windows/build-deps.sh | tail -n 1)

# Programs the build runs (the sample's generators) start under Wine.
source tools/windows/wine-prefix.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$build" -j "$jobs"

sample=$build/sample
program=$(find "$build" -path "$build/dist" -prune -o -name orbelune.exe -type f -print -quit)
for file in "$sample/packed/demo.dat" "$sample/packed/sample.mod" "$program"; do
  [ -f "$file" ] || { echo "build.sh: the build made no ${file:-orbelune.exe}" >&2; exit 1; }
done

dist=$build/dist/orbelune
rm -rf "$build/dist"
mkdir -p "$dist"
cp "$program" "$sample/packed/"* "$dist/"

# Every DLL the program and its plugins load, found where the build, the libraries and the
# cross compiler put them; Windows' own (KERNEL32.dll, opengl32.dll, ...) are nowhere there.
dll_dirs=("$build" "$prefix/bin" "/usr/$host/lib" "$(dirname "$("$host-g++-posix" -print-libgcc-file-name)")")
find_dll() {
  local dir found
  for dir in "${dll_dirs[@]}"; do
    found=$(find "$dir" -path "$build/dist" -prune -o -iname "$1" -type f -print -quit 2>/dev/null)
    [ -n "$found" ] && { echo "$found"; return; }
  done
  return 0
}
queue=("$dist"/*.exe "$dist"/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  module=${queue[0]}
  queue=("${queue[@]:1}")
  for name in $("$host-objdump" -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    [ -e "$dist/$name" ] && continue
    dll=$(find_dll "$name")
    [ -n "$dll" ] || continue
    cp "$dll" "$dist/$name"
    queue+=("$dist/$name")
  done
done

(cd "$build/dist" && rm -f orbelune.zip && zip -qr orbelune.zip orbelune)
echo "$dist"
