#!/usr/bin/env bash
# The style checks of the test run: every C++ file formatted as .clang-format
# says, and the core clean under .clang-tidy. The second needs the compile
# commands of a configured build folder (the first argument, build/ci by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/ci}"

# The C++ files of the tree: those git tracks, or every one below the source
# folders when this is no git checkout.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files "$@"
  else
    local pattern
    for pattern in "$@"; do
      find src tests bench tools fuzz resources -type f -path "$pattern" -print 2>/dev/null
    done | sort -u
  fi
}

unformatted=()
while IFS= read -r file; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(sources '*.cpp' '*.h')
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (run clang-format -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi

# The core: the state, geometry, analysis, maps and export, with no Qt.
core=$(sources 'src/state/*.cpp' 'src/geometry/*.cpp' 'src/analysis/*.cpp' 'src/maps/*.cpp' 'src/export/*.cpp')
# shellcheck disable=SC2086
if ! clang-tidy -p "$build" --quiet --warnings-as-errors='*' $core >"$build/clang-tidy.log" 2>&1; then
  grep -E "(warning|error):" "$build/clang-tidy.log" >&2 || cat "$build/clang-tidy.log" >&2
  echo "clang-tidy found the above in the core" >&2
  exit 1
fi
echo "Style: every file formatted, the core clean under clang-tidy."
