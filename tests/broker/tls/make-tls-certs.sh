#!/usr/bin/env bash
# Makes the throw-away certificates of the broker's TLS tests in the folder given:
#   ca           the test CA the client is told to trust
#   service      the server's certificate for localhost, from ca
#   wrong-name   a certificate from ca for another name (elsewhere.example)
#   expired      a certificate from ca for localhost that ran out in 2021
#   rogue-ca     a CA nobody trusts, and rogue-service (localhost) from it
# Every key is made here, at build time, and never leaves the build folder.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ca() { # name subject
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 3650 -subj "$2" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

# name ca dns-name startdate enddate (YYYYMMDDHHMMSSZ): issued with `openssl ca`, which takes
# any validity period, also one wholly in the past.
issued() {
    local name="$1" issuer="$2" dns="$3" start="$4" end="$5"
    openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$work/$name.csr" -subj "/O=Tavrel Test/CN=$dns" \
        2>/dev/null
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
x509_extensions = server
[ any ]
organizationName = optional
commonName = supplied
[ server ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:$dns
CNF
    openssl ca -batch -notext -config "$work/$name.cnf" -cert "$issuer.pem" -keyfile "$issuer.key" \
        -startdate "$start" -enddate "$end" -in "$work/$name.csr" -out "$name.pem" 2>/dev/null
}

ca ca "/O=Tavrel Test/CN=Tavrel Broker Test CA"
ca rogue-ca "/O=Nobody/CN=Rogue Broker Test CA"
issued service ca localhost 20200101000000Z 20491231000000Z
issued wrong-name ca elsewhere.example 20200101000000Z 20491231000000Z
issued expired ca localhost 20200101000000Z 20210101000000Z
issued rogue-service rogue-ca localhost 20200101000000Z 20491231000000Z
chmod 600 ./*.key
touch stamp
