#!/usr/bin/env bash
# Builds the Windows installer from a staged folder (velm.exe, LICENSE.txt, licenses/), the one
# that scripts/build-windows.sh packs into the zip:
#   scripts/make-msi.sh STAGE VERSION OUTPUT.msi
# The product code is derived from the version, so each version gets its own and rebuilding one
# version gives the same code; the upgrade code in packaging/windows/velm.wxs never changes.
set -euo pipefail
(($# == 3)) || {
  echo "usage: scripts/make-msi.sh STAGE VERSION OUTPUT.msi" >&2
  exit 2
}
stage=$(realpath "$1")
version=$2
output=$(realpath -m "$3")
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
  echo "make-msi: the version must read x.y.z, not '$version'" >&2
  exit 2
}
bash "$root/scripts/deps.sh" wixl msitools python3 >&2

product_code=$(python3 -c '
import sys, uuid
print(str(uuid.uuid5(uuid.UUID("2cc72a97-351c-4e3f-8b49-c3f590c910ab"), "velm " + sys.argv[1])).upper())
' "$version")
partial=$output.partial
rm -f "$partial"
trap 'rm -f "$partial"' EXIT
(cd "$stage" && wixl --arch x64 -D Version="$version" -D ProductCode="$product_code" \
  -o "$partial" "$root/packaging/windows/velm.wxs")

# The system PATH gains the installation folder in front, so this velm wins over any other on
# PATH, and loses it again on uninstall: "=-*" sets a system variable on install and removes what
# it added on uninstall, "[~]" stands for the value already there. The two standard actions
# that apply the table go where Windows Installer's own sequence puts them.
msibuild "$partial" -q 'CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL,
  `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE,
  `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)'
msibuild "$partial" -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
  VALUES ('PATH', '=-*PATH', '[INSTALLDIR];[~]', 'Program')"
msibuild "$partial" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`)
  VALUES ('RemoveEnvironmentStrings', 3300)"
msibuild "$partial" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`)
  VALUES ('WriteEnvironmentStrings', 5200)"
mv "$partial" "$output"
