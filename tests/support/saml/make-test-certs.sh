#!/usr/bin/env bash
# Makes the throw-away certificates of the token sign-on tests and the demo in the folder given:
#   ca             the test CA the token service's TLS certificate and the workstations' chain to
#   service        the token service's TLS certificate (localhost, 127.0.0.1), from ca
#   client         a workstation certificate (CN=paula.provider), from ca
#   stranger       a workstation certificate the token service knows no identity for, from ca
#   rogue-ca       a CA nobody trusts, and rogue-service / rogue-client from it
#   signer         the token service's assertion signing certificate (self-signed)
#   foreign-signer another signing certificate, of a service the server does not trust
# Every key is made here, at build time, and never leaves the build folder.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

selfsigned() { # name subject extensions...
    local name="$1" subject="$2"
    shift 2
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.pem" -days 3650 \
        -subj "$subject" "$@" 2>/dev/null
}

issued() { # name subject ca extensions-text
    local name="$1" subject="$2" ca="$3" extensions="$4"
    openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$work/$name.csr" -subj "$subject" 2>/dev/null
    printf '%b\n' "$extensions" >"$work/$name.ext"
    openssl x509 -req -in "$work/$name.csr" -CA "$ca.pem" -CAkey "$ca.key" -set_serial "0x$(openssl rand -hex 8)" \
        -days 3650 -sha256 -extfile "$work/$name.ext" -out "$name.pem" 2>/dev/null
}

ca_extensions=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
server_ext='basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1'
client_ext='basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=clientAuth'

selfsigned ca "/O=Tavrel Test/CN=Tavrel Test CA" "${ca_extensions[@]}"
selfsigned rogue-ca "/O=Nobody/CN=Rogue Test CA" "${ca_extensions[@]}"
issued service "/O=Tavrel Test/CN=localhost" ca "$server_ext"
issued client "/O=Tavrel Test/CN=paula.provider" ca "$client_ext"
issued stranger "/O=Tavrel Test/CN=unknown.person" ca "$client_ext"
issued rogue-service "/O=Nobody/CN=localhost" rogue-ca "$server_ext"
issued rogue-client "/O=Nobody/CN=paula.provider" rogue-ca "$client_ext"
selfsigned signer "/O=Tavrel Test/CN=Tavrel Test Token Signer"
selfsigned foreign-signer "/O=Nobody/CN=Foreign Token Signer"
chmod 600 ./*.key
touch stamp
