#!/usr/bin/env bash
# Builds the programs for release into ./build-package and makes the Debian
# package there: build-package/orv_<version>_<arch>.deb. Install it with
#   sudo apt-get install ./build-package/orv_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF
cmake --build build-package -j"${ORV_JOBS:-$(nproc)}"
rm -f build-package/orv_*.deb
(cd build-package && cpack -G DEB)
ls build-package/orv_*.deb
