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
# Contents only: the same script run from another path or checkout is the same build.
want=$(cat "${BASH_SOURCE[0]}" "$toolchain" | sha256sum | cut -c1-16)
if [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
  echo "third-party: up to date in $prefix"
  exit 0
fi
rm -rf "$prefix"
work="$prefix.work"
rm -rf "$work"
mkdir -p "$prefix" "$work"

# Debian's source packages need deb-src entries. Where apt has none, they are
# derived from the machine's own entries (the same archives, suites, components
# and keys, type deb-src), so the machine's configuration alone decides where
# the sources come from.
ensure_source_index() {
  if has_source_index; then
    return
  fi
  local parts list
  parts=$(apt-config shell parts Dir::Etc::sourceparts/d | sed -n "s/^parts='\\(.*\\)'$/\\1/p")
  list=$(apt-config shell list Dir::Etc::sourcelist/f | sed -n "s/^list='\\(.*\\)'$/\\1/p")
  local out="${parts%/}/vurn-source-packages"
  local sources=() lists=() file
  for file in "${parts%/}"/*.sources; do
    [[ -f "$file" && "$file" != "$out.sources" ]] && sources+=("$file")
  done
  [[ -f "$list" ]] && lists+=("$list")
  for file in "${parts%/}"/*.list; do
    [[ -f "$file" && "$file" != "$out.list" ]] && lists+=("$file")
  done
  echo "third-party: adding deb-src entries beside apt's own ($out.*)"
  rm -f "$out.sources" "$out.list"
  if ((${#sources[@]})); then
    deb822_sources "${sources[@]}" >"$out.sources"
    [[ -s "$out.sources" ]] || rm -f "$out.sources"
  fi
  if ((${#lists[@]})); then
    one_line_sources "${lists[@]}" >"$out.list"
    [[ -s "$out.list" ]] || rm -f "$out.list"
  fi
  # An archive without sources makes update complain; what matters is that
  # some source index arrived.
  apt-get -q -o DPkg::Lock::Timeout=600 update >/dev/null 2>&1 || true
  if ! has_source_index; then
    echo "third-party: apt has no source index after adding deb-src entries" >&2
    return 1
  fi
}

has_source_index() {
  apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources
}

# Each enabled deb822 stanza of type deb again, as type deb-src.
deb822_sources() {
  awk '
    function flush() {
      if (n && binary && enabled) {
        if (printed) print ""
        for (i = 1; i <= n; i++) print lines[i]
        printed = 1
      }
      n = 0; binary = 0; enabled = 1
    }
    BEGIN { enabled = 1 }
    FNR == 1 { flush() }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    tolower($1) == "types:" {
      for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
      lines[++n] = "Types: deb-src"
      next
    }
    tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
    { lines[++n] = $0 }
    END { flush() }
  ' "$@"
}

# Each one-line "deb ..." entry again as "deb-src ...".
one_line_sources() {
  sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$@"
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
