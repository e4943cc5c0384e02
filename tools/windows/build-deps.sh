#!/usr/bin/env bash
# Builds the libraries of the Windows build from Debian's own source packages, cross-compiled
# with MinGW-w64 (posix threads), into a prefix kept outside the clone:
#   ${ORBELUNE_WINDOWS_CACHE:-/var/cache/orbelune/windows}/<key>/{include,lib,lib/pkgconfig,bin}
# <key> follows the source package versions, the cross tools' versions and this script, so a
# second run finds the prefix and builds nothing. The last line printed is the prefix.
# Build logs go to <cache>/logs, never into the clone.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
host=x86_64-w64-mingw32
mingw_root=/usr/$host
cache=${ORBELUNE_WINDOWS_CACHE:-/var/cache/orbelune/windows}
jobs=${ORBELUNE_WINDOWS_JOBS:-$(nproc)}
# Source packages, in build order.
sources=(zlib libjpeg-turbo libpng1.6 tiff imath libdeflate freeimage libsdl2 libopenmpt ffmpeg googletest)

say() { echo "build-deps: $*" >&2; }
die() { say "$*"; exit 1; }

# The cross tools come from Debian like everything else.
ensure_tools() {
  local missing=() pkg
  while read -r pkg; do
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)" = installed ] || missing+=("$pkg")
  done < <(grep -v -e '^#' -e '^[[:space:]]*$' "$here/packages.txt")
  [ ${#missing[@]} -eq 0 ] && return
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
      "${missing[@]}" >&2
  else
    die "missing Debian packages; install them with: sudo apt-get install ${missing[*]}"
  fi
}

# A private apt state under the cache: the deb-src entries for the mirrors this system already
# uses, so neither root nor the system's own lists are touched.
apt_dir=$cache/apt
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)

write_source_list() {
  local codename list
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  # One-line entries and deb822 stanzas alike: every Debian suite of this release.
  local lists=()
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && lists+=("$list")
  done
  # A blank line ends a deb822 stanza, and so does the end of each file.
  for list in "${lists[@]}"; do cat "$list"; echo; done |
    awk -v release="$codename" '
      function emit(uris, suites, comps,   u, s, nu, ns, i, j, U, S) {
        nu = split(uris, U, " "); ns = split(suites, S, " ")
        for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
          if (S[j] == release || index(S[j], release "-") == 1) print "deb-src " U[i] " " S[j] " " comps
      }
      /^deb[ \t]/ { sub(/\[[^]]*\]/, ""); c = ""; for (k = 4; k <= NF; k++) c = c " " $k; emit($2, $3, c); next }
      /^Types:/ { t = $0 } /^URIs:/ { sub(/^URIs:[ \t]*/, ""); u = $0 } /^Suites:/ { sub(/^Suites:[ \t]*/, ""); s = $0 }
      /^Components:/ { sub(/^Components:[ \t]*/, ""); c = $0 }
      /^[ \t]*$/ { if (t ~ /deb/ && u != "") emit(u, s, c); t = u = s = c = "" }
      END { if (t ~ /deb/ && u != "") emit(u, s, c) }' | sort -u >"$apt_dir/sources.list.new"
  [ -s "$apt_dir/sources.list.new" ] || die "no Debian $codename entry in /etc/apt/sources.list*"
  mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
}

update_lists() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  write_source_list
  say "reading the source package lists"
  apt-get "${apt_options[@]}" update >"$cache/logs/apt-update.log" 2>&1 || die "apt-get update failed: $cache/logs/apt-update.log"
}

# The versions a source package has in the lists, newest first: a mirror may list a version it
# no longer holds, and the next one is then taken.
versions_of() {
  apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -Vru
}

cache_key() {
  {
    sha256sum "$0" "$here/packages.txt" | cut -d' ' -f1
    local src
    for src in "${sources[@]}"; do echo "$src $(versions_of "$src" | head -n 1)"; done
    dpkg-query -W -f='${Package} ${Version}\n' $(grep -v -e '^#' -e '^[[:space:]]*$' "$here/packages.txt")
  } | sha256sum | cut -c1-16
}

# Unpacks a source package (Debian's patches applied) under $work and prints its folder.
fetch() {
  local src=$1 version
  for version in $(versions_of "$src"); do
    if (cd "$work/src" && apt-get "${apt_options[@]}" source "$src=$version" >>"$cache/logs/apt-source.log" 2>&1); then
      find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "${src}-*" | head -n 1
      return
    fi
    rm -rf "$work/src/${src}-"*
  done
  die "no version of the source package $src could be fetched (see $cache/logs/apt-source.log)"
}

# Runs one build step with its output in the log; shows the log's end when the step fails.
logged() {
  local log=$cache/logs/$1.log
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    die "failed; the whole log is $log"
  fi
}

write_toolchain() {
  cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH $prefix $mingw_root)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

cmake_build() {
  local name=$1 dir=$2
  shift 2
  logged "$name" cmake -S "$dir" -B "$work/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" "$@"
  logged "$name" cmake --build "$work/build/$name" -j "$jobs"
  logged "$name" cmake --install "$work/build/$name"
}

# minizip lives in zlib's contrib folder; Debian's binary zlib for MinGW is used as it is.
build_minizip() {
  local dir=$1/contrib/minizip out=$work/build/minizip
  mkdir -p "$out" "$prefix/include/minizip"
  logged minizip "$host-gcc-posix" -O2 -shared -o "$out/libminizip-1.dll" -Wl,--out-implib,"$out/libminizip.dll.a" \
    "$dir"/{ioapi,unzip,zip,mztools,iowin32}.c -lz
  cp "$out/libminizip-1.dll" "$prefix/bin/"
  cp "$out/libminizip.dll.a" "$prefix/lib/"
  cp "$dir"/{ioapi,unzip,zip,mztools,iowin32,crypt}.h "$prefix/include/minizip/"
  local version
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$1/zlib.h")
  sed -e "s|@prefix@|$prefix|" -e 's|@exec_prefix@|${prefix}|' -e 's|@libdir@|${exec_prefix}/lib|' \
    -e 's|@includedir@|${prefix}/include|' -e "s|@PACKAGE_VERSION@|$version|" "$dir/minizip.pc.in" >"$prefix/lib/pkgconfig/minizip.pc"
}

build_jpeg() {
  cmake_build libjpeg-turbo "$1" -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF \
    -DCMAKE_ASM_NASM_COMPILER=nasm
}

build_png() {
  cmake_build libpng "$1" -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}

# Only the codecs a texture file may use: no JBIG, LERC, LZMA, ZSTD or WebP.
build_tiff() {
  cmake_build tiff "$1" -DBUILD_SHARED_LIBS=ON -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
    -Dtiff-docs=OFF -Dcxx=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF
}

# FreeImage's TIFF reader converts half floats with Imath.
build_imath() {
  cmake_build imath "$1" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DPYTHON=OFF -DIMATH_INSTALL_PKG_CONFIG=ON
}

build_libdeflate() {
  logged libdeflate make -C "$1" -j "$jobs" CC="$host-gcc-posix" AR="$host-ar" libdeflate.dll
  cp "$1/libdeflate.dll" "$prefix/bin/"
  cp "$1/libdeflate.lib" "$prefix/lib/libdeflate.dll.a"
  cp "$1/libdeflate.h" "$prefix/include/"
  local version
  version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]*"\(.*\)"/\1/p' "$1/libdeflate.h")
  sed -e "s|@PREFIX@|$prefix|" -e "s|@INCDIR@|$prefix/include|" -e "s|@LIBDIR@|$prefix/lib|" \
    -e "s|@VERSION@|$version|" "$1/libdeflate.pc.in" >"$prefix/lib/pkgconfig/libdeflate.pc"
}

# FreeImage as a DLL (it sets itself up in its library constructor) on the libraries built above.
# The formats that would need further libraries (EXR, JPEG 2000, camera RAW, WebP, JPEG XR) are
# left out; they are the last ones registered, so every other format keeps its number. The
# file list names the libraries Debian's source leaves out: only FreeImage's own folders count.
build_freeimage() {
  local dir=$1 out=$work/build/freeimage sources=() obj objects=() file
  sed -i '/AddNode(InitEXR)/,/unsupported by MS Visual Studio 2003/d' "$dir/Source/FreeImage/Plugin.cpp"
  grep -q 'AddNode(InitEXR)\|AddNode(InitJXR)' "$dir/Source/FreeImage/Plugin.cpp" && die "FreeImage: Plugin.cpp changed shape"
  for file in $(sed -n 's/^SRCS = //p' "$dir/Makefile.srcs"); do
    case $file in
      *PluginEXR.cpp | *PluginJ2K.cpp | *PluginJP2.cpp | *J2KHelper.cpp | *PluginRAW.cpp | *PluginWebP.cpp | *PluginJXR.cpp) ;;
      *JPEGTransform.cpp) ;; # Debian's source leaves it out with the bundled libjpeg
      ./Source/FreeImage/* | ./Source/FreeImageToolkit/* | ./Source/Metadata/*) sources+=("$dir/$file") ;;
    esac
  done
  mkdir -p "$out"
  local flags=(-O2 -DNDEBUG -DFREEIMAGE_EXPORTS -DOPJ_STATIC -DNO_LCMS -DDISABLE_PERF_MEASUREMENT
    -I"$dir" -I"$dir/Source" -I"$dir/Source/Metadata" -I"$dir/Source/FreeImageToolkit" -I"$prefix/include"
    -I"$mingw_root/include")
  for file in "${sources[@]}"; do
    obj=$out/$(echo "${file#"$dir"/}" | tr / _).o
    objects+=("$obj")
    case $file in
      *.c) echo "$host-gcc-posix ${flags[*]} -c $file -o $obj" ;;
      *) echo "$host-g++-posix -std=c++14 ${flags[*]} -c $file -o $obj" ;;
    esac
  done >"$out/commands"
  logged freeimage xargs -P "$jobs" -I{} sh -c {} <"$out/commands"
  logged freeimage "$host-g++-posix" -shared -o "$out/FreeImage.dll" -Wl,--out-implib,"$out/libfreeimage.dll.a" \
    "${objects[@]}" -L"$prefix/lib" -L"$mingw_root/lib" -ltiff -lImath-3_1 -lpng16 -ljpeg -lz -lws2_32 -static-libgcc -static-libstdc++
  cp "$out/FreeImage.dll" "$prefix/bin/"
  cp "$out/libfreeimage.dll.a" "$prefix/lib/"
  cp "$dir/Source/FreeImage.h" "$prefix/include/"
}

# SDL on Windows needs its video part even for sound alone (its window messages live there).
build_sdl2() {
  cmake_build sdl2 "$1" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  # Without SDL's main wrapper: the programs keep their own main.
  sed -i -e 's/ *-Dmain=SDL_main//' -e 's/ *-lmingw32 -mwindows -lSDL2main//g' "$prefix/lib/pkgconfig/sdl2.pc"
}

# The tracker library alone: no player, no examples, no optional decoders.
build_openmpt() {
  local out=$work/build/openmpt
  mkdir -p "$out"
  logged libopenmpt sh -c "cd '$out' && '$1/configure' --host=$host CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS=-O2 CXXFLAGS=-O2 \
    --prefix='$prefix' --enable-shared --disable-static --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-portaudio --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac"
  logged libopenmpt make -C "$out" -j "$jobs"
  logged libopenmpt make -C "$out" install
}

# FFmpeg with what the audio stand-in decodes: the containers it opens as streams and their
# codecs. The Windows build does not capture, so no encoders; swscale is built all the same,
# as the capture library links it.
build_ffmpeg() {
  local out=$work/build/ffmpeg
  local demuxers=wav,aiff,mp3,ogg,asf
  local decoders=pcm_s16le,pcm_s16be,pcm_u8,pcm_s8,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,pcm_f32le,pcm_f32be
  decoders+=,pcm_f64le,pcm_f64be,pcm_alaw,pcm_mulaw,adpcm_ms,adpcm_ima_wav,gsm_ms,mp1,mp1float,mp2,mp2float
  decoders+=,mp3,mp3float,vorbis,opus,flac,wmav1,wmav2,wmapro,wmalossless,wmavoice
  mkdir -p "$out"
  logged ffmpeg sh -c "cd '$out' && '$1/configure' --prefix='$prefix' --target-os=mingw32 --arch=x86_64 \
    --cross-prefix=$host- --cc=$host-gcc-posix --cxx=$host-g++-posix --enable-cross-compile \
    --pkg-config=pkg-config --enable-shared --disable-static --disable-programs --disable-doc \
    --disable-autodetect --disable-network --disable-everything --disable-avdevice --disable-avfilter \
    --disable-postproc --enable-zlib --enable-w32threads \
    --enable-demuxer=$demuxers --enable-decoder=$decoders --enable-parser=mpegaudio,vorbis,opus,flac"
  logged ffmpeg make -C "$out" -j "$jobs"
  logged ffmpeg make -C "$out" install
}

build_googletest() {
  cmake_build googletest "$1" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}

main() {
  ensure_tools
  mkdir -p "$cache/logs"
  exec 9>"$cache/.lock"
  flock 9
  [ -d "$apt_dir/lists" ] && ls "$apt_dir/lists" | grep -q Sources || update_lists
  local key
  key=$(cache_key)
  prefix=$cache/$key
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return
  fi
  say "building the Windows libraries into $prefix (logs in $cache/logs)"
  # What an interrupted run left goes first; the lock keeps other runs out.
  rm -rf "$prefix" "$cache/logs/"*.log "$cache"/work.*
  work=$(mktemp -d "$cache/work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/src" "$prefix"/{include,lib/pkgconfig,bin}
  write_toolchain
  local started=$SECONDS
  export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$mingw_root/lib/pkgconfig
  build_minizip "$(fetch zlib)"
  build_jpeg "$(fetch libjpeg-turbo)"
  build_png "$(fetch libpng1.6)"
  build_tiff "$(fetch tiff)"
  build_imath "$(fetch imath)"
  build_libdeflate "$(fetch libdeflate)"
  build_freeimage "$(fetch freeimage)"
  build_sdl2 "$(fetch libsdl2)"
  build_openmpt "$(fetch libopenmpt)"
  build_ffmpeg "$(fetch ffmpeg)"
  build_googletest "$(fetch googletest)"
  touch "$prefix/.complete"
  say "built in $((SECONDS - started)) s"
  echo "$prefix"
}

# One line: bash has read it whole before main runs, whatever happens to the file meanwhile.
main "$@"; exit
