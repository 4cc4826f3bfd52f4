#!/usr/bin/env bash
# Runs setup.sh with root rights: directly when this shell is root (a fresh Debian has no sudo
# there), through sudo otherwise. Only the package step asks for root; building does not.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" = 0 ]; then
  exec bash "$here/setup.sh"
elif command -v sudo > /dev/null; then
  exec sudo bash "$here/setup.sh"
else
  echo "setup: not root and no sudo: install the packages of scripts/setup.sh as root first" >&2
  exec bash "$here/setup.sh" --check
fi
