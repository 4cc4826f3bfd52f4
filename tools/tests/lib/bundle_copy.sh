# Sourced by the end-to-end scripts that change a copy of the product bundle (its layouts, its
# resources, its log settings).
# copy_bundle <bundle> <copy>: copies the bundle, its module as a hard link to the built one. No
# check writes the module, and each full copy of it would take some 35 MB of a disk the whole run
# shares. Where a link cannot be made (another file system) the module is copied. A host process
# loads either the bundle or its copy, never both: the loader would take the linked module for
# the one it already has.
copy_bundle() {
  local from=$1 to=$2 rel
  mkdir -p "$to"
  while IFS= read -r -d '' rel; do
    mkdir -p "$to/$rel"
  done < <(cd "$from" && find . -mindepth 1 -type d -print0)
  while IFS= read -r -d '' rel; do
    case "$rel" in
      *.so) ln "$from/$rel" "$to/$rel" 2>/dev/null || cp -P "$from/$rel" "$to/$rel" ;;
      *) cp -P "$from/$rel" "$to/$rel" ;;
    esac
  done < <(cd "$from" && find . ! -type d -print0)
}
