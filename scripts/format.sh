#!/usr/bin/env bash
# Applies the repository's .clang-format to every C++ file git knows of, or, with --check,
# lists the files that differ and exits 1 (the test command runs it that way).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    report=$(mktemp)
    trap 'rm -f "$report"' EXIT
    if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
        grep -o '^[^:]*\.\(cpp\|h\)' "$report" | sort -u | sed 's/^/not formatted: /'
        echo "run scripts/format.sh to format them"
        exit 1
    fi
else
    clang-format -i "${files[@]}"
fi
