# Shared by the scripts: installs what the build needs through apt-get, once, and only when missing.
# shellcheck shell=bash
VANDREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VANDREL_PACKAGES=(cmake ninja-build g++ qt6-base-dev libjpeg62-turbo-dev libgtest-dev libgmock-dev
  libbenchmark-dev fonts-liberation2 fontconfig clang libclang-rt-14-dev)

vandrel_ensure_packages() {
  local missing=() p
  for p in "${VANDREL_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # Installing is progress, not a result: all of it goes to standard error.
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

vandrel_jobs() { echo "${VANDREL_JOBS:-$(nproc 2>/dev/null || echo 4)}"; }

# Builds the named targets of the fuzzing configuration (clang, libFuzzer) in build/fuzz; the
# progress goes to standard error.
vandrel_build_fuzz() {
  cmake -S "$VANDREL_ROOT" -B "$VANDREL_ROOT/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVANDREL_FUZZ=ON >/dev/null
  cmake --build "$VANDREL_ROOT/build/fuzz" -j "$(vandrel_jobs)" --target "$@" >&2
}
