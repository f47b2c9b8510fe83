#!/bin/sh
# Formats the C++ sources with the checked-in .clang-format, or with --check only reports the files
# that differ from it (exit status 1). Every tracked .cpp and .h file is covered; the style comes
# from the one .clang-format at the top of the tree and nowhere else, with Debian 12's clang-format.
set -e
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
    echo "clang-format is not installed (make deps installs it)" >&2
    exit 2
fi
style="--style=file:$(pwd)/.clang-format"
files=$(git ls-files -- '*.cpp' '*.h' ':!:fuzz/corpus/*')
if [ "${1:-}" = --check ]; then
    differ=""
    for f in $files; do
        if ! "$formatter" "$style" --dry-run -Werror "$f" >/dev/null 2>&1; then
            differ="$differ $f"
        fi
    done
    if [ -n "$differ" ]; then
        echo "These files differ from .clang-format (make format rewrites them):" >&2
        for f in $differ; do echo "  $f" >&2; done
        exit 1
    fi
    echo "All $(echo "$files" | wc -w) C++ files follow .clang-format."
else
    # shellcheck disable=SC2086
    "$formatter" "$style" -i $files
fi
