#!/usr/bin/env bash
# The scripts the README and the maintainers' notes run as ./scripts/NAME are executable (in the
# checkout and in git), and scripts/package.sh puts the packages into the build folder that
# TAVREL_BUILD_DIR names, an absolute one included. cmake and cpack are stand-ins here that only
# record where they were sent, so no build runs.
#
#   package-script-check.sh SOURCE_DIR
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
failed=0

mapfile -t run < <(grep -ohE '\./scripts/[A-Za-z0-9_.-]+' "$source_dir/README.md" "$source_dir"/docs/*.md | sort -u)
if [ "${#run[@]}" = 0 ]; then
    echo "no ./scripts/ commands found in the README" >&2
    exit 1
fi
for script in "${run[@]}"; do
    path="$source_dir/${script#./}"
    if [ ! -f "$path" ]; then
        echo "$script is run by the documentation but does not exist" >&2
        failed=1
    elif [ ! -x "$path" ]; then
        echo "$script is run by the documentation but is not executable" >&2
        failed=1
    fi
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mode="$(git -C "$source_dir" ls-files -s -- "${script#./}" | cut -d' ' -f1)"
        if [ -n "$mode" ] && [ "$mode" != 100755 ]; then
            echo "$script is kept in git with mode $mode, not 100755" >&2
            failed=1
        fi
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build"
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
exit 0
STUB
cat >"$work/bin/cpack" <<'STUB'
#!/usr/bin/env bash
# Writes one package into the folder after -B.
while [ $# -gt 0 ]; do
    if [ "$1" = -B ]; then
        mkdir -p "$2" && touch "$2/tavrel_0_amd64.deb"
        exit 0
    fi
    shift
done
exit 1
STUB
chmod +x "$work/bin/cmake" "$work/bin/cpack"
before="$(cd "$source_dir" && find . -path ./.git -prune -o -name packages -type d -print | sort)"
if ! PATH="$work/bin:$PATH" TAVREL_BUILD_DIR="$work/build" bash "$source_dir/scripts/package.sh" --no-check \
    >"$work/package.log" 2>&1; then
    echo "scripts/package.sh failed with an absolute TAVREL_BUILD_DIR:" >&2
    cat "$work/package.log" >&2
    failed=1
fi
if [ ! -f "$work/build/packages/tavrel_0_amd64.deb" ]; then
    echo "with TAVREL_BUILD_DIR=$work/build the packages did not go to $work/build/packages" >&2
    failed=1
fi
after="$(cd "$source_dir" && find . -path ./.git -prune -o -name packages -type d -print | sort)"
if [ "$before" != "$after" ]; then
    echo "scripts/package.sh made a packages folder inside the checkout:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    failed=1
fi
exit "$failed"
