#!/usr/bin/env bash
# Makes a throw-away PKI for the TLS tests in the directory given as the only argument:
#   ca.pem                     trusted test root
#   good.pem/good.key          localhost + 127.0.0.1, issued by the test root
#   wronghost.pem/.key         other.example only, issued by the test root
#   expired.pem/.key           localhost, issued by the test root, validity ended in 2020
#   ipother.pem/.key           address 127.0.0.2 only, issued by the test root
#   untrusted.pem/.key         localhost, issued by a root the client does not trust
set -euo pipefail
dir=${1:?usage: make_certs.sh <output-dir>}
mkdir -p "$dir"
cd "$dir"

newkey() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

make_root() { # name
    newkey "$1.key"
    openssl req -x509 -new -key "$1.key" -out "$1.pem" -days 2 -subj "/CN=Velm Test $1" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        2>/dev/null
}

# Signs a leaf with `openssl ca`, which is the one tool here that accepts explicit dates.
issue() { # name issuer san startdate enddate
    local name=$1 issuer=$2 san=$3 start=$4 end=$5
    newkey "$name.key"
    openssl req -new -key "$name.key" -out "$name.csr" -subj "/CN=$name" 2>/dev/null
    local db="$name.db"
    mkdir -p "$db"
    : >"$db/index.txt"
    cat >"$db/ca.cnf" <<CNF
[ca]
default_ca = test_ca
[test_ca]
database = $db/index.txt
new_certs_dir = $db
serial = $db/serial
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
[any]
commonName = supplied
[leaf]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $san
CNF
    openssl rand -hex 8 >"$db/serial"
    openssl ca -batch -notext -config "$db/ca.cnf" -extensions leaf -cert "$issuer.pem" \
        -keyfile "$issuer.key" -in "$name.csr" -out "$name.pem" \
        -startdate "$start" -enddate "$end" 2>/dev/null
}

now=$(date -u -d '-1 hour' +%Y%m%d%H%M%SZ)
later=$(date -u -d '+2 days' +%Y%m%d%H%M%SZ)

make_root ca
make_root otherca
issue good ca "DNS:localhost,IP:127.0.0.1" "$now" "$later"
issue wronghost ca "DNS:other.example" "$now" "$later"
issue expired ca "DNS:localhost,IP:127.0.0.1" 20200101000000Z 20200201000000Z
issue ipother ca "IP:127.0.0.2" "$now" "$later"
issue untrusted otherca "DNS:localhost,IP:127.0.0.1" "$now" "$later"
