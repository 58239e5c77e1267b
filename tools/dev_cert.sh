#!/usr/bin/env bash
# Makes a self-signed certificate for local test and demo hosts, once.
#
#   tools/dev_cert.sh DIR HOST [HOST...]
#
# Writes DIR/cert.pem and DIR/key.pem unless both exist. The certificate is its
# own trust anchor (CA:TRUE) and names every HOST: libcurl trusts it as a CA
# file, WebKit as the exact certificate allowed for the service host, so the
# same file serves both when built in with VURN_EXTRA_TRUSTED_CERT.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 DIR HOST [HOST...]" >&2
  exit 2
fi
dir=$1
shift
if [[ -s "$dir/cert.pem" && -s "$dir/key.pem" ]]; then
  exit 0
fi

san=""
for host in "$@"; do
  san+="${san:+,}DNS:$host"
done

mkdir -p "$dir"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -days 3650 -subj "/CN=$1" \
  -addext "subjectAltName=$san" \
  -addext "keyUsage=critical,digitalSignature,keyCertSign" \
  -addext "extendedKeyUsage=serverAuth" \
  -keyout "$dir/key.pem.tmp" -out "$dir/cert.pem.tmp" 2>/dev/null
chmod 600 "$dir/key.pem.tmp"
mv "$dir/key.pem.tmp" "$dir/key.pem"
mv "$dir/cert.pem.tmp" "$dir/cert.pem"
