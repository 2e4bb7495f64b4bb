#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root, validates the desktop entry and the
# AppStream metadata, checks the installed file list and starts the installed program under a
# real X server until its window shows.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/diduvade-revuza_*.deb)
dpkg-deb -x "$deb" "$scratch/root"

expected="usr/bin/diduvade-revuza
usr/lib/udev/rules.d/60-diduvade-revuza.rules
usr/share/applications/diduvade-revuza.desktop
usr/share/icons/hicolor/48x48/apps/diduvade-revuza.png
usr/share/icons/hicolor/scalable/apps/diduvade-revuza.svg
usr/share/metainfo/io.github.norwick.DiduvadeRevuza.metainfo.xml"
actual=$(cd "$scratch/root" && find . -type f | sed 's|^\./||' | sort)
if [ "$actual" != "$expected" ]; then
  printf 'installed files differ:\n%s\n' "$(diff <(echo "$expected") <(echo "$actual"))"
  exit 1
fi

desktop-file-validate "$scratch/root/usr/share/applications/diduvade-revuza.desktop"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/io.github.norwick.DiduvadeRevuza.metainfo.xml"
grep -q 'TAG+="uaccess"' "$scratch/root/usr/lib/udev/rules.d/60-diduvade-revuza.rules"
dpkg-deb -f "$deb" Depends | grep -q libqt5widgets5

# The installed program, started as from the menu, must put up its window.
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
  "$1" & pid=$!
  found=1
  for _ in $(seq 1 200); do
    for id in $(xdotool search --classname diduvade-revuza 2>/dev/null); do
      xwininfo -id "$id" | grep -q "Map State: IsViewable" && found=0
    done
    [ $found -eq 0 ] && break
    sleep 0.1
  done
  kill $pid; wait $pid 2>/dev/null
  [ $found -eq 0 ] || { echo "no window appeared"; exit 1; }
' _ "$scratch/root/usr/bin/diduvade-revuza"
echo "package checks passed"
