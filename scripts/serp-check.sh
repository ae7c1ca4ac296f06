#!/bin/bash
# Reads every page of ../shared/serp-pages/ (or the folder given) through the built-in result
# rules and prints per engine how many places, counts and verdicts agree with the pages'
# expected results. Needs a build with tests (build/ or $ZLV_BUILD_DIR); -v lists the pages
# that disagree, --verbose ENGINE shows ours beside the expected results for that engine's.
# build/tests/zlv-serp-check --links PAGE lists a page's links with their ancestors.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZLV_BUILD_DIR:-$here/build}
pages=${ZLV_SERP_PAGES:-$here/../shared/serp-pages}
if [[ $# -gt 0 && $1 != -* ]]; then
    pages=$1
    shift
fi
tool=$build/tests/zlv-serp-check
if [[ ! -x $tool ]]; then
    echo "serp-check: $tool missing; build with -DZLV_BUILD_TESTS=ON" >&2
    exit 2
fi
exec "$tool" "$pages" "$@"
