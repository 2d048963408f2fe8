# Shared by scripts/run and scripts/test: install what is missing, then build.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${MOLVEX_BUILD:-$ROOT/build}

PACKAGES="cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql libgl-dev
  qtkeychain-qt6-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libzip-dev
  libxlsxwriter-dev qt6-charts-dev libqt6opengl6-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-webengine-dev qt6-base-private-dev
  postgresql postgresql-contrib libpq-dev openssl
  poppler-utils fonts-liberation2 libbenchmark-dev qt6-l10n-tools"
# The mail, FTP and SFTP servers the network tests start on 127.0.0.1 (pyftpdlib's TLS
# handler needs PyOpenSSL; calendar files are read back with python3-icalendar); Debian's
# libcurl carries SFTP through libssh2.
PACKAGES="$PACKAGES python3-aiosmtpd python3-pyftpdlib python3-openssl python3-asyncssh python3-icalendar"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  missing=""
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "Installing:$missing"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  fi
  # Debian starts a system cluster on install; Molvex runs clusters of its own.
  if ! curl-config --protocols | grep -qx SFTP; then
    echo "libcurl has no SFTP (libssh2); the file client needs it." >&2
    exit 1
  fi
}

# Builds the targets named (scripts/run: the program alone), or everything without any
# (scripts/test: the program, the test programs and the benchmarks).
build() {
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  if [ "$#" -gt 0 ]; then
    cmake --build "$BUILD" --parallel "$(nproc)" --target "$@"
  else
    cmake --build "$BUILD" --parallel "$(nproc)"
  fi
}
