#!/usr/bin/env bash
# Builds the third-party libraries of the core for Windows x86-64 from
# Debian's source packages, as static libraries in one prefix:
#   tools/windows/third_party.sh PREFIX
# Debian packages none of them for mingw-w64 (zlib aside). A stamp of this
# script's own text makes a second run with nothing changed a no-op.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
prefix=$(realpath -m "${1:?usage: third_party.sh PREFIX}")
# Two lanes build side by side, each with all the jobs: much of the time is
# single-threaded configure checks, while the other lane compiles.
jobs=${VURN_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"

stamp="$prefix/.built-by"
want=$(sha256sum "${BASH_SOURCE[0]}" "$toolchain" | sha256sum | cut -c1-16)
if [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
  echo "third-party: up to date in $prefix"
  exit 0
fi
rm -rf "$prefix"
work="$prefix.work"
rm -rf "$work"
mkdir -p "$prefix" "$work"

ensure_source_index() {
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    return
  fi
  local list=/etc/apt/sources.list.d/vurn-debian-sources.sources
  echo "third-party: adding Debian's source index ($list)"
  cat >"$list" <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  apt-get -q -o DPkg::Lock::Timeout=600 update >/dev/null
}

# Unpacks Debian's source of package $1 (with Debian's patches) into $work/$1.
fetch() {
  local package=$1 dir="$work/$1"
  mkdir -p "$dir.download"
  (cd "$dir.download" &&
    { apt-get -q source --download-only "$package" >/dev/null 2>&1 ||
      apt-get -q source --download-only "$package/bookworm" >/dev/null; })
  dpkg-source --no-check -x "$dir.download"/*.dsc "$dir" >/dev/null
}

cmake_build() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVURN_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$build" -j "$jobs" &&
    cmake --install "$build"
}

# Runs one library's build with its output in a log, shown only on failure.
logged() {
  local name=$1 log="$work/$1.log" started=$SECONDS
  if ! "build_$name" >"$log" 2>&1; then
    echo "third-party: building $name failed:" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
  echo "third-party: $name built in $((SECONDS - started)) s"
}

build_sodium() {
  local dir="$work/libsodium"
  (cd "$dir" &&
    { [[ -x configure ]] || ./autogen.sh -s; } &&
    ./configure -q --host=$triple CC=$triple-gcc-posix --prefix="$prefix" \
      --disable-shared --enable-static --enable-minimal --disable-dependency-tracking &&
    make -s -j "$jobs" && make -s install)
}

build_brotli() {
  cmake_build "$work/brotli" "$work/brotli.build" -DBROTLI_DISABLE_TESTS=ON || return
  # Only the static decoder is used; drop the DLL import libraries so the
  # link cannot pick them.
  rm -f "$prefix"/lib/libbrotli{common,dec,enc}.dll.a "$prefix"/bin/libbrotli*.dll
}

build_zip() {
  cmake_build "$work/libzip" "$work/libzip.build" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

# HTTPS only, over the system's TLS (Schannel) and certificate store.
build_curl() {
  cmake_build "$work/curl" "$work/curl.build" \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DHTTP_ONLY=ON \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=ON -DCURL_USE_LIBSSH2=OFF -DENABLE_UNIX_SOCKETS=OFF \
    -DCURL_DISABLE_COOKIES=ON -DENABLE_MANUAL=OFF -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none
}

build_googletest() {
  cmake_build /usr/src/googletest "$work/googletest.build" -Dgtest_disable_pthreads=OFF
}

ensure_source_index
for package in libsodium brotli libzip curl; do fetch "$package"; done
# nlohmann/json is header-only: the native package's headers and CMake
# package serve (its targets file finds the headers relative to itself).
mkdir -p "$prefix/include" "$prefix/share/cmake"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
lane() {
  local name
  for name in "$@"; do logged "$name" || return 1; done
}
lane sodium zip googletest &
first_lane=$!
status=0
lane curl brotli || status=1
wait "$first_lane" || status=1
[[ $status -eq 0 ]] || exit 1
rm -rf "$work"
echo "$want" >"$stamp"
echo "third-party: built into $prefix"
