#!/usr/bin/env bash
# Makes the throw-away certificates of the tests and the demo in the folder given:
#   ca             the test CA: the TLS servers' and the workstations' certificates chain to it
#   service        a TLS server's certificate (localhost, 127.0.0.1), from ca
#   wrong-name     a server certificate from ca for another name (elsewhere.example)
#   expired        a server certificate from ca for localhost that ran out in 2021
#   client         a workstation certificate (CN=paula.provider), from ca
#   stranger       a workstation certificate the token service knows no identity for, from ca
#   rogue-ca       a CA nobody trusts, and rogue-service (localhost) / rogue-client from it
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

# name subject ca extensions-text startdate enddate (YYYYMMDDHHMMSSZ): issued with `openssl ca`,
# which takes any validity period, also one wholly in the past.
issued() {
    local name="$1" subject="$2" issuer="$3" extensions="$4" start="$5" end="$6"
    openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$work/$name.csr" -subj "$subject" 2>/dev/null
    mkdir -p "$work/$name.db"
    : >"$work/$name.db/index.txt"
    openssl rand -hex 8 >"$work/$name.db/serial"
    cat >"$work/$name.cnf" <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
database = $work/$name.db/index.txt
serial = $work/$name.db/serial
new_certs_dir = $work/$name.db
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
x509_extensions = issued
[ any ]
organizationName = optional
commonName = supplied
[ issued ]
$(printf '%b' "$extensions")
CNF
    openssl ca -batch -notext -config "$work/$name.cnf" -cert "$issuer.pem" -keyfile "$issuer.key" \
        -startdate "$start" -enddate "$end" -in "$work/$name.csr" -out "$name.pem" 2>/dev/null
}

ca_extensions=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
server_ext() { # subject-alt-names
    echo "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=$1"
}
client_ext='basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=clientAuth'
valid=(20200101000000Z 20491231000000Z)

selfsigned ca "/O=Tavrel Test/CN=Tavrel Test CA" "${ca_extensions[@]}"
selfsigned rogue-ca "/O=Nobody/CN=Rogue Test CA" "${ca_extensions[@]}"
issued service "/O=Tavrel Test/CN=localhost" ca "$(server_ext DNS:localhost,IP:127.0.0.1)" "${valid[@]}"
issued wrong-name "/O=Tavrel Test/CN=elsewhere.example" ca "$(server_ext DNS:elsewhere.example)" "${valid[@]}"
issued expired "/O=Tavrel Test/CN=localhost" ca "$(server_ext DNS:localhost)" 20200101000000Z 20210101000000Z
issued client "/O=Tavrel Test/CN=paula.provider" ca "$client_ext" "${valid[@]}"
issued stranger "/O=Tavrel Test/CN=unknown.person" ca "$client_ext" "${valid[@]}"
issued rogue-service "/O=Nobody/CN=localhost" rogue-ca "$(server_ext DNS:localhost,IP:127.0.0.1)" "${valid[@]}"
issued rogue-client "/O=Nobody/CN=paula.provider" rogue-ca "$client_ext" "${valid[@]}"
selfsigned signer "/O=Tavrel Test/CN=Tavrel Test Token Signer"
selfsigned foreign-signer "/O=Nobody/CN=Foreign Token Signer"
chmod 600 ./*.key
touch stamp
