#!/usr/bin/env bash
# The page's tests in headless Chromium (tests/web/page_test.js): installs Chromium and npm when
# missing and puppeteer-core from the npm registry into build-web/npm once, then runs the tests
# against build-web/page with the native build's glassfall replaying the page's recordings.
#   test_page.sh [--only CASE,...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
web=${GF_WEB_BUILD_DIR:-$here/build-web}
build=${GF_BUILD_DIR:-$here/build}

missing=()
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" || missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)  # Node.js and npm may come from elsewhere
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends -o DPkg::Lock::Timeout=900 "${missing[@]}"
fi

mkdir -p "$web/npm"
if ! cmp -s "$here/tests/web/package.json" "$web/npm/package.json" || [ ! -d "$web/npm/node_modules/puppeteer-core" ]; then
    cp "$here/tests/web/package.json" "$web/npm/package.json"
    (cd "$web/npm" && PUPPETEER_SKIP_DOWNLOAD=1 timeout 600 npm install --no-audit --no-fund --loglevel=error)
fi

# The whole run is bounded: every case has its own limit inside, this one is for all of them
# (about 4 to 7 minutes here; a slow two-core machine gets room).
timeout 1800 node "$here/tests/web/page_test.js" --page "$web/page" --glassfall "$build/app/glassfall" \
    --server "$build/server/glassfall-server" --native-probe "$build/tests/raster_order_argb" \
    --page-probe "$web/page-build/raster_order/raster_order_page.js" \
    --scratch "$web/page-test" --modules "$web/npm/node_modules" "$@"
