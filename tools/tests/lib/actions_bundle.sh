# Sourced by the end-to-end scripts of parameter actions.
# copy_bundle_with_actions <bundle> <folder>: copies the product bundle into the folder (made
# afresh) and gives the copy an actions file that takes the product's own actions (as a nested
# file) and then the elements read from standard input. Sets `copy` (the copied bundle) and
# `name` (the bundle's name).
copy_bundle_with_actions() {
  local bundle="$1" folder="$2"
  name="$(basename "$bundle" .vst3)"
  copy="$folder/$(basename "$bundle")"
  rm -rf "$folder"
  mkdir -p "$folder"
  . "$(dirname "${BASH_SOURCE[0]}")/bundle_copy.sh"
  copy_bundle "$bundle" "$copy"
  local resources="$copy/Contents/Resources"
  mv "$resources/${name}_actions.xml" "$resources/${name}_product_actions.xml"
  {
    echo "<rootnode>"
    echo "  <xmlfile_actions filename=\"${name}_product_actions.xml\"/>"
    cat
    echo "</rootnode>"
  } > "$resources/${name}_actions.xml"
}
