#!/bin/sh
# The installed game on its own: installs the build into a temporary prefix, moves that prefix elsewhere (so that
# nothing can be found where it was installed, nor in the source or build folder), then runs the moved binary
# headless from another working folder through boot to the main menu. Also validates the desktop entry and the
# metadata as installed, and checks that the installed binary carries no path of the source or build folder.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" --strip >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install failed"; }
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved

for f in bin/airport-k9 share/airport-k9/content/scenes/boot.json share/airport-k9/clips/dog_bark.wav \
         share/airport-k9/promo/account_icon.png share/man/man6/airport-k9.6.gz share/doc/airport-k9/copyright \
         share/icons/hicolor/16x16/apps/airport-k9.png share/icons/hicolor/512x512/apps/airport-k9.png \
         share/icons/hicolor/scalable/apps/airport-k9.svg; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
desktop=$(ls "$prefix"/share/applications/*.desktop 2>/dev/null) || fail "no desktop entry is installed"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null) || fail "no metainfo is installed"

# The binary must not lean on the tree it was built from. A sanitizer build names its source files in its reports,
# so the check is for the builds that are shipped.
if grep -q -a -F "__asan_init" "$prefix/bin/airport-k9"; then
  echo "install test: a sanitizer build, whose reports name the source files: the path check is skipped"
else
  for dir in "$source" "$build"; do
    real=$(cd "$dir" && pwd -P)
    if grep -q -a -F "$real" "$prefix/bin/airport-k9"; then fail "the installed binary holds the path $real"; fi
  done
fi

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (package desktop-file-utils)"
desktop-file-validate "$desktop" || fail "desktop-file-validate found errors in $desktop"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (package appstream)"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli found errors in $metainfo"

# From another folder, with nothing but the moved tree: boot, the loading screen, the main menu.
mkdir "$tmp/elsewhere"
cat >"$tmp/menu.k9" <<'SCRIPT'
until scene name=Boot timeout 1
wait 3.2
press SwitchScene
until scene name=MainMenu timeout 1
expect active PlayButton true
quit
SCRIPT
cd "$tmp/elsewhere"
env -u K9_CONTENT_DIR -u K9_CLIP_DIR XDG_CONFIG_HOME="$tmp/config" SDL_AUDIODRIVER=dummy \
  "$prefix/bin/airport-k9" --headless --data-dir "$tmp/data" --script "$tmp/menu.k9" --trace "$tmp/trace.jsonl" \
  >"$tmp/run.log" 2>&1 || { cat "$tmp/run.log"; fail "the moved game did not reach the main menu"; }
grep -q '"scene".*MainMenu' "$tmp/trace.jsonl" || fail "the trace shows no MainMenu scene"
# The sound clips were found in the moved tree, not missing.
if grep -q "audio clip .*\(not found\|cannot\|not a readable\)" "$tmp/data/airport-k9.log" 2>/dev/null; then
  fail "the moved game could not find its sound clips"
fi
echo "install test: installed, moved to $prefix, reached the main menu from $tmp/elsewhere"
