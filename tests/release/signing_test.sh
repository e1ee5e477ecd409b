#!/usr/bin/env bash
# Signing: scripts/sign signs both installers with a maker's certificate whose
# key is under a password; the signatures verify, a changed byte breaks them,
# and the signed 64-bit installer still installs (its payload is read from the
# signed image).
# signing_test.sh <sources> <work folder> <installation_test.exe>
set -euo pipefail
root=$1 work=$2 installation_test=$3
source "$root/tests/release/build_lib.sh"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# A throwaway code-signing certificate, its key under a password.
echo "throwaway password" >password
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Kelvara test signer/O=Quillmere" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout key.pem -out cert.pem -passout file:password 2>/dev/null
cp "$root/dist/KelvaraSetup.exe" release.exe
cp "$root/dist/x64/KelvaraSetup.exe" x64.exe

verifies() { osslsigncode verify -CAfile cert.pem -in "$1" 2>&1 | grep -q '^Signature verification: ok'; }

verifies release.exe && fail "an unsigned installer verified"
"$root/scripts/sign" --cert cert.pem --key key.pem --password-file password release.exe x64.exe
for file in release.exe x64.exe; do
  verifies "$file" || fail "$file: $(osslsigncode verify -CAfile cert.pem -in "$file" 2>&1)"
  echo "$file: signature verified"
done

# One byte in the middle (inside the payload) changed: the signature no longer holds.
cp release.exe tampered.exe
offset=$(($(stat -c %s tampered.exe) / 2))
byte=$(od -An -tu1 -j "$offset" -N1 tampered.exe | tr -d ' ')
printf "\\$(printf %03o $(((byte + 1) % 256)))" | dd of=tampered.exe bs=1 seek="$offset" conv=notrunc status=none
cmp -s release.exe tampered.exe && fail "the byte was not changed"
verifies tampered.exe && fail "a changed signed installer still verified"
echo "tampered.exe: refused"

# The signed twin installs as the unsigned one does.
KELVARA_SETUP_UNDER_TEST="$work/x64.exe" "$root/scripts/wine-run" "$installation_test" \
  --gtest_filter='InstallationTest.AFreshInstallWritesThePayloadAndRegistersThePlugin'
rm -rf "$work"
