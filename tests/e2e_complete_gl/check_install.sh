#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks that the program,
# the four textures and the sample spaces are where the program looks for
# them: bin/ and share/orvex/ beside it.
#   check_install.sh BUILD_DIR PREFIX
set -u
build=$1 prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { echo "FAIL: cmake --install"; cat "$prefix.log"; exit 1; }
failures=0
need() {
  if [ -e "$prefix/$1" ]; then echo "ok: $1"; else echo "FAIL: $1 is not installed"; failures=$((failures + 1)); fi
}
need bin/orvex-complete-gl
[ -x "$prefix/bin/orvex-complete-gl" ] || { echo "FAIL: bin/orvex-complete-gl is not executable"; failures=$((failures + 1)); }
for t in EarthColor EarthGrey Beam Spaceship; do need "share/orvex/Textures/$t.bmp"; done
for s in flat/CubeTorus.gen spherical/QuaternionSpace.mat hyperbolic/SeifertWeberSpace.gen; do
  need "share/orvex/spaces/$s"
done
count=$(find "$prefix/share/orvex/spaces" -name '*.gen' -o -name '*.mat' 2>/dev/null | wc -l)
source_count=$(find "$(dirname "$0")/../../data/spaces" -name '*.gen' -o -name '*.mat' | wc -l)
if [ "$count" -eq "$source_count" ]; then
  echo "ok: all $count sample spaces"
else
  echo "FAIL: $count of $source_count sample spaces installed"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] || exit 1
