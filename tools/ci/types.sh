#!/usr/bin/env bash
# The types of window.vurnDesktop (types/) and the sample dashboard's scripts
# written against them: tsc checks both (TypeScript at the version of
# types/package-lock.json), and the .js files the demo serves must be what tsc
# makes of their .ts.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root/types"
npm ci --no-audit --no-fund --loglevel=error
tsc=./node_modules/.bin/tsc
"$tsc" --version
"$tsc" -p tsconfig.json --noEmit
echo "types: the declarations, their checks and the dashboard's scripts type-check"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tsc" -p ../demo/dashboard/tsconfig.json --outDir "$out"
for script in dashboard docs; do
  if ! diff -u "../demo/dashboard/$script.js" "$out/$script.js"; then
    echo "types: demo/dashboard/$script.js is not what tsc makes of $script.ts;" \
      "run (cd types && npm ci && npm run dashboard) and commit it" >&2
    exit 1
  fi
done
echo "types: the dashboard's .js files are up to date"
