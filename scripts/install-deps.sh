#!/usr/bin/env bash
# Installs the Debian packages Tavrel needs to build, test and run, when they are missing.
# Idempotent: a machine that already has everything is left alone and nothing is fetched.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-tools-dev qt6-tools-dev-tools
    qt6-documentation-tools libqt6help6 libqt6sql6-sqlite libspeechd-dev dbus at-spi2-core
    qt6-qpa-plugins libqt6opengl6-dev libgl-dev libxkbcommon-dev
    libasio-dev libsqlite3-dev sqlite3 libsodium-dev libssl-dev libxml2-dev libxmlsec1-dev openssl
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev lld
    xvfb xauth x11vnc openbox fonts-dejavu-core
    openssh-client putty-tools poppler-utils python3 python3-hl7
    dpkg-dev lintian desktop-file-utils man-db systemd systemd-container adduser
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
