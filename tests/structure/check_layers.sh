#!/usr/bin/env bash
# Fails on any include that reaches up a layer: media < sources < canvas < app, widgets < tools
# < ui < entry. Folders of one rank do not include each other either.
# Usage: check_layers.sh source-dir
set -euo pipefail
cd "$1"
rank() {
  case $1 in
    media) echo 0 ;; sources) echo 1 ;; canvas) echo 2 ;; app | widgets) echo 3 ;;
    tools) echo 4 ;; ui) echo 5 ;; entry) echo 6 ;; *) echo "" ;;
  esac
}
found=0
for folder in media sources canvas app widgets tools ui entry; do
  own=$(rank "$folder")
  while IFS= read -r -d '' file; do
    while IFS= read -r included; do
      other=$(rank "${included%%/*}")
      [ -n "$other" ] || continue
      if [ "$other" -gt "$own" ] || { [ "$other" -eq "$own" ] && [ "${included%%/*}" != "$folder" ]; }; then
        echo "$file includes $included, a layer above or beside its own"
        found=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$folder" \( -name '*.cpp' -o -name '*.h' \) -print0)
done
# The entry point is the top: nothing includes it.
if grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"entry/' --include='*.cpp' --include='*.h' . ; then
  echo "the files above include the entry point"
  found=1
fi
exit $found
