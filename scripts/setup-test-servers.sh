#!/usr/bin/env bash
# Installs what the account tests' servers need: Node.js (Debian package) and
# the npm packages of tests/servers, exactly as locked. Idempotent: npm ci runs
# only when node_modules is not what package-lock.json says.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install-packages.sh
install_packages nodejs

servers=tests/servers
# npm keeps a copy of the lock it installed in node_modules/.package-lock.json.
installed="$servers/node_modules/.package-lock.json"
if [ -f "$installed" ] && [ "$installed" -nt "$servers/package-lock.json" ] &&
   (cd "$servers" && npm ls --all >/dev/null 2>&1); then
  exit 0
fi
# The in-memory database needs none of the native storage backends that
# pouchdb-server's dependencies would build, so no install scripts run.
(cd "$servers" && npm ci --ignore-scripts --no-audit --no-fund)
