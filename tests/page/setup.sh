#!/usr/bin/env bash
# Installs the page test's one npm package (playwright-core, the driver; the browser is Debian's
# chromium) into DIR/node_modules from package-lock.json, once per change of the lock file.
#   tests/page/setup.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
if [[ -f $dir/node_modules/.quelbrin-lock ]] && cmp -s "$here/package-lock.json" "$dir/node_modules/.quelbrin-lock"; then
    exit 0
fi
command -v npm >/dev/null || { echo "npm is missing: tools/install-deps installs nodejs and npm" >&2; exit 1; }
cp "$here/package.json" "$here/package-lock.json" "$dir/"
# No browser download: playwright-core has none, and the test drives /usr/bin/chromium.
(cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
cp "$here/package-lock.json" "$dir/node_modules/.quelbrin-lock"
