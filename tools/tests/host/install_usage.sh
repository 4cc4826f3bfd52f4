#!/usr/bin/env bash
# scripts/install.sh asked for its usage (-h, --help) prints it (what it installs where, its
# options) and ends with 0; given an unknown option, no build folder or one that does not exist
# it prints the usage on its error output (and says which) and ends non-zero. In every case it
# installs nothing, also when a built bundle's folder is given beside the option: the options are
# read before anything is installed. Each case runs in a fresh home of its own.
# Arguments: install.sh, a build folder holding the built bundle.
set -euo pipefail
install=$1
build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/install-usage.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
complain() { echo "install_usage: $*" >&2; failures=$((failures + 1)); }

# name | arguments (BUILD: the build folder) | exit status expected (0, or "non-zero") | where the
# usage goes (out, err)
cases=(
  "help|--help|0|out"
  "short help|-h|0|out"
  "help beside a build folder|--help BUILD|0|out"
  "unknown option|--bogus|non-zero|err"
  "unknown option before a build folder|--bogus BUILD|non-zero|err"
  "unknown option after a build folder|BUILD --verbose|non-zero|err"
  "no build folder||non-zero|err"
  "a build folder that does not exist|NOWHERE|non-zero|err"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name arguments expected stream <<< "$entry"
  read -r -a words <<< "$arguments"
  args=()
  for word in "${words[@]}"; do
    case $word in
      BUILD) args+=("$build") ;;
      NOWHERE) args+=("$scratch/nowhere") ;;
      *) args+=("$word") ;;
    esac
  done
  home="$scratch/home-${name// /-}"
  mkdir -p "$home"
  status=0
  # A clean environment: no display, so that nothing could be shown either.
  env -u DISPLAY -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u QNX_MAIN_JOB_DIR HOME="$home" \
    QNX_INTERACTIVE=0 timeout 60 bash "$install" "${args[@]}" > "$scratch/out" 2> "$scratch/err" || status=$?
  [ "$status" != 124 ] || complain "$name: install.sh did not end within 60 s"
  case $expected in
    0) [ "$status" = 0 ] || complain "$name: ended with $status, not 0" ;;
    *) [ "$status" != 0 ] || complain "$name: ended with 0, not with an error" ;;
  esac
  usage="$scratch/$stream"
  for line in 'Usage: scripts/install.sh' '~/.vst3/Quartonyx Connect.vst3' '~/.vst/Quartonyx Connect.so' '-h, --help' \
    'QNX_MAIN_JOB_DIR' 'QNX_INTERACTIVE=0'; do
    grep -qF -- "$line" "$usage" || complain "$name: the usage on standard $stream has no \"$line\""
  done
  [ "$stream" != err ] || [ ! -s "$scratch/out" ] || complain "$name: printed on its standard output: $(head -n 3 "$scratch/out")"
  case $name in
    *"unknown option"*) grep -qF -- "unknown option" "$scratch/err" || complain "$name: does not name the unknown option" ;;
    *"does not exist"*) grep -qF -- "no build folder at $scratch/nowhere" "$scratch/err" || complain "$name: does not name the missing folder" ;;
  esac
  left=$(cd "$home" && find . -mindepth 1 | head -n 5)
  [ -z "$left" ] || complain "$name: installed or wrote in the home: $left"
done
[ "$failures" = 0 ] || { echo "install_usage: $failures failures" >&2; exit 1; }
echo "install_usage: ${#cases[@]} cases: the usage printed, the status as expected, nothing installed"
