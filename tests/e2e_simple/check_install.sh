#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks that the simple
# programs are in bin/ and executable, and that they hold nothing of the
# space readers or the Dirichlet domain.
#   check_install.sh BUILD_DIR PREFIX PROGRAM...
set -u
build=$1 prefix=$2
shift 2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { echo "FAIL: cmake --install"; cat "$prefix.log"; exit 1; }
failures=0
for program in "$@"; do
  if [ -x "$prefix/bin/$program" ]; then
    echo "ok: bin/$program"
  else
    echo "FAIL: bin/$program is not installed as a program"
    failures=$((failures + 1))
  fi
  found=$(nm -C "$prefix/bin/$program" 2>/dev/null | grep -c -E 'DirichletDomain|ReadSpaceFile|ReadGeneratorFile|ReadMatrixFile|InstallSpace')
  if [ "$found" -ne 0 ]; then
    echo "FAIL: $program holds $found symbols of the space readers or the domain"
    failures=$((failures + 1))
  else
    echo "ok: $program holds no space reader and no domain"
  fi
done
[ $failures -eq 0 ] || exit 1
