#!/bin/sh
# Compares the plain-text rendering of a large Debian documentation page with w3m's dump of
# the same page, end to end (process start included), with hyperfine, and prints the peak
# resident set of each.
#
#     bench/compare-render-text.sh [BUILD_DIR] [PAGE]
set -eu
build=${1:-build}
page=${2:-/usr/share/doc/libxi-dev/inputlib.html}
render="$build/tests/render-text"
[ -x "$render" ] || { echo "no $render: build the render-text target first" >&2; exit 1; }
[ -r "$page" ] || { echo "no $page (package libxi-dev)" >&2; exit 1; }
hyperfine --warmup 3 -N "$render --encoding 258 $page" "w3m -dump $page"
for command in "$render --encoding 258 $page" "w3m -dump $page"; do
    /usr/bin/time -f "%M KB peak  $command" $command > /dev/null
done
echo "page: $(wc -c < "$page") bytes"
