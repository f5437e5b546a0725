#!/usr/bin/env bash
# Builds the Debian packages tavrel and tavrel-server from the build folder (build/, or the one
# TAVREL_BUILD_DIR names), configured for prefix /usr, into its packages/ folder, and checks them
# with tests/packaging/check-packages.sh unless --no-check is given.
#
#   scripts/package.sh [--no-check]
set -euo pipefail
cd "$(dirname "$0")/.."

check=1
case "${1:-}" in
    "") ;;
    --no-check) check=0 ;;
    *) echo "usage: scripts/package.sh [--no-check]" >&2; exit 2 ;;
esac

build="${TAVREL_BUILD_DIR:-build}"
# A relative folder is taken from the checkout, an absolute one as it is.
case "$build" in
    /*) ;;
    *) build="$(pwd)/$build" ;;
esac
out="$build/packages"
cmake -S . -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)" --target tavrel tavrel-call tavrel-server tavrel_package_files tavrel_help_file
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$build/cpack.log" 2>&1 || {
    cat "$build/cpack.log" >&2
    exit 1
}
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb
if [ "$check" = 1 ]; then
    bash tests/packaging/check-packages.sh "$out"
fi
