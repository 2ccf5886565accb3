#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks it as a user and a
# desktop meet it:
#  - the programs, the four textures and the sample spaces where the
#    programs look for them (bin/ and share/orvex/ beside it);
#  - a desktop entry for each program, valid, starting that program, with
#    its icon in the hicolor theme at every size;
#  - the AppStream metadata, valid and naming every entry;
#  - the file types: a generator and a matrix file are ours by the MIME
#    database built in the prefix, other software's file stays theirs, and
#    the complete editions are the handlers;
#  - --help, --version and an unknown option of every program and tool (the
#    helpers in libexec/orvex too, each under its own name);
#  - the Debian package from the build tree, its dependencies read from
#    the binaries and its contents.
#   check_install.sh BUILD_DIR WORK_DIR VERSION [TOOL...]
# TOOLs are programs of the build tree that are not installed.  Exits 77
# (skipped) when a desktop or packaging tool is missing.
set -u
build=$1 work=$2 version=$3
shift 3
tools=("$@")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$work/prefix
for tool in desktop-file-validate appstreamcli update-mime-database update-desktop-database gio cpack dpkg-deb \
  dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is missing (apt-get install desktop-file-utils appstream shared-mime-info libglib2.0-bin dpkg-dev)"
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  echo "FAIL: cmake --install"
  cat "$work/install.log"
  exit 1
}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
need() { check "$1 is installed" test -e "$prefix/$1"; }
entry_key() { sed -n "s/^$2=//p" "$1" | head -n 1; }  # entry_key FILE KEY

# ---- Programs and data ----
need bin/orvex-complete-gl
check "bin/orvex-complete-gl is executable" test -x "$prefix/bin/orvex-complete-gl"
for t in EarthColor EarthGrey Beam Spaceship; do need "share/orvex/Textures/$t.bmp"; done
# The catalogues say what each sample is and which of their boxes are by design.
for s in README.md hyperbolic/census/README.md hyperbolic/census/catalogue.csv flat/CubeTorus.gen \
  spherical/QuaternionSpace.mat hyperbolic/SeifertWeberSpace.gen; do
  need "share/orvex/spaces/$s"
done
count=$(find "$prefix/share/orvex/spaces" -name '*.gen' -o -name '*.mat' 2>/dev/null | wc -l)
source_count=$(find "$source_dir/data/spaces" -name '*.gen' -o -name '*.mat' | wc -l)
check "all $source_count sample spaces ($count installed)" test "$count" -eq "$source_count"
check "the census installed as shipped" cmp "$source_dir/data/census/closed_census.dat" \
  "$prefix/share/orvex/census/closed_census.dat"
check "orvex-space-info finds the installed census by name" \
  sh -c "'$prefix/bin/orvex-space-info' --census 'm003(-2,3)' | grep -qx 'volume: 0.9813688289'"

# ---- Desktop entries and icons ----
programs=()
for p in "$prefix"/bin/orvex-*; do
  case "$(basename "$p")" in
    orvex-space-info | orvex-render) ;;  # command-line tools: no desktop entry
    *) programs+=("$(basename "$p")") ;;
  esac
done
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
is_png_of_size() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] && [ "$(png_size "$1")" = "$2" ]; }
for program in "${programs[@]}"; do
  entry=$(grep -l "^TryExec=$program\$" "$prefix"/share/applications/*.desktop 2>/dev/null | head -n 1)
  if [ -z "$entry" ]; then
    fail "$program has no desktop entry"
    continue
  fi
  check "$(basename "$entry") passes desktop-file-validate" desktop-file-validate "$entry"
  hints=$(desktop-file-validate "$entry" 2>&1)
  check "$(basename "$entry") draws no hints from desktop-file-validate${hints:+: $hints}" test -z "$hints"
  exec_line=$(entry_key "$entry" Exec)
  case $program in
    orvex-complete-*)
      check "$program is started with the file: Exec=$exec_line" test "$exec_line" = "$program %f"
      check "$program handles both file types" test "$(entry_key "$entry" MimeType)" = \
        "application/x-orvex-generators;application/x-orvex-matrices;"
      ;;
    *) check "$program is started without a file: Exec=$exec_line" test "$exec_line" = "$program" ;;
  esac
  # One main category, so that menus list the program once.
  check "$program is in Science;Math;" test "$(entry_key "$entry" Categories)" = "Science;Math;"
  icon=$(entry_key "$entry" Icon)
  for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    check "icon $icon at ${size}x${size}" is_png_of_size "$png" "${size}x${size}"
  done
done

# ---- AppStream metadata ----
metainfo=$prefix/share/metainfo/org.orvex.Orvex.metainfo.xml
check "the metadata passes appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"
for entry in "$prefix"/share/applications/*.desktop; do
  id=$(basename "$entry")
  check "the metadata launches $id" grep -q "<launchable type=\"desktop-id\">$id</launchable>" "$metainfo"
done
grep -q '<screenshot type="default">' "$metainfo" && grep -q '<image>https://' "$metainfo"
check "the metadata shows a screenshot" test $? -eq 0

# ---- File types, as a file manager (GIO) sees them ----
update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1
update-desktop-database "$prefix/share/applications" >>"$work/mime.log" 2>&1
desktop_env() {  # a session that knows the prefix, and nothing of the user's own settings
  env PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/home/data" \
    XDG_CONFIG_HOME="$work/home/config" XDG_CONFIG_DIRS="$work/home/config" "$@"
}
file_type() { desktop_env gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/^ *standard::content-type: //p'; }
mkdir -p "$work/files"
cp "$source_dir/data/spaces/flat/CubeTorus.gen" "$work/files/x.gen"
cp "$source_dir/data/spaces/spherical/QuaternionSpace.mat" "$work/files/x.mat"
# Another program's .gen: a cartridge image with its signature at byte 256.
{ head -c 256 /dev/zero; printf 'SEGA GENESIS    '; head -c 240 /dev/zero; } >"$work/files/rom.gen"
check "x.gen is application/x-orvex-generators" test "$(file_type "$work/files/x.gen")" = application/x-orvex-generators
check "x.mat is application/x-orvex-matrices" test "$(file_type "$work/files/x.mat")" = application/x-orvex-matrices
rom_type=$(file_type "$work/files/rom.gen")
check "a cartridge image named .gen stays $rom_type" test "$rom_type" != application/x-orvex-generators
# Told by its content too (the magic rule that tells it from a cartridge image).
cp "$source_dir/data/spaces/flat/CubeTorus.gen" "$work/files/cube-torus"
check "a generator file without its suffix is application/x-orvex-generators" \
  test "$(file_type "$work/files/cube-torus")" = application/x-orvex-generators
# The complete editions are the handlers; the desktop picks the default
# among them.
complete_entries=$(grep -l '^TryExec=orvex-complete-' "$prefix"/share/applications/*.desktop | xargs -n 1 basename)
for type in application/x-orvex-generators application/x-orvex-matrices; do
  desktop_env gio mime "$type" >"$work/handlers" 2>/dev/null
  handler=$(sed -n 's/^Default application for .*: //p' "$work/handlers")
  check "$type opens with a complete edition ($handler)" grep -q -x -F "$handler" <<<"$complete_entries"
  for entry in $complete_entries; do
    check "$entry is registered for $type" grep -q -P "^\t$entry\$" "$work/handlers"
  done
done

# ---- Command-line manners, with no display: the answer comes before any window ----
manners() {  # manners PATH
  local path=$1 name status out err
  name=$(basename "$path")
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$path" --help 2>"$work/err") status=$?
  err=$(cat "$work/err")
  check "$name --help: usage on standard output, exit 0" \
    test $status -eq 0 -a -z "$err" -a "${out#usage: $name}" != "$out"
  check "$name --help lists --version" grep -q -- '--version' <<<"$out"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$path" --version 2>"$work/err") status=$?
  check "$name --version: $out" test $status -eq 0 -a "$out" = "$name $version" -a ! -s "$work/err"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$path" --no-such-option 2>"$work/err") status=$?
  err=$(cat "$work/err")
  check "$name --no-such-option: short usage on standard error, exit 2" \
    test $status -eq 2 -a -z "$out" -a "$(grep -c "usage: $name" <<<"$err")" -eq 1
  check "$name --no-such-option is short ($(wc -l <<<"$err") lines)" test "$(wc -l <<<"$err")" -le 4
}
for path in "$prefix"/bin/* "$prefix"/libexec/orvex/* "${tools[@]}"; do manners "$path"; done

# ---- The Debian package, built from this build tree ----
(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1
deb=$(ls "$work"/package/orvex_"$version"_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
  fail "cpack -G DEB made no package"
  cat "$work/cpack.log"
else
  echo "ok: cpack -G DEB made $(basename "$deb")"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    check "the package depends on $library (read from the binaries)" grep -q "$library" <<<"$depends"
  done
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$work/package.list"
  in_package() { grep -q -x "$1" "$work/package.list"; }
  for path in "$prefix"/bin/*; do check "the package holds usr/bin/$(basename "$path")" in_package "usr/bin/$(basename "$path")"; done
  (cd "$prefix" && find share -type f ! -name mimeinfo.cache ! -path 'share/mime/*' -o -path share/mime/packages/orvex.xml) |
    sort >"$work/installed.list"
  missing=$(while read -r f; do in_package "usr/$f" || echo "$f"; done <"$work/installed.list")
  check "the package holds the data, entries, icons, file types and metadata ($(wc -l <"$work/installed.list") files)" \
    test -z "$missing"
  [ -z "$missing" ] || echo "$missing"
fi

[ $failures -eq 0 ] || { echo "$failures check(s) failed; files in $work"; exit 1; }
echo "the install tree and the package are complete"
