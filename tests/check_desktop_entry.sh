#!/bin/sh
# desktop-file-validate on a desktop entry, warnings counted as failures.
# Exits 77 (skipped) when the tool is not installed.
#   check_desktop_entry.sh FILE.desktop
if ! command -v desktop-file-validate >/dev/null 2>&1; then
    echo "desktop-file-validate is not installed (package desktop-file-utils): skipped"
    exit 77
fi
out=$(desktop-file-validate "$1" 2>&1)
status=$?
[ -n "$out" ] && echo "$out"
[ "$status" -eq 0 ] && [ -z "$out" ]
