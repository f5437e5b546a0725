#!/usr/bin/env bash
# Kills tavrel-server with SIGKILL in the middle of a stream of visit saves from several sessions,
# restarts it on the same database, and reports lost and partial saves (both must be zero).
# Extra arguments go to the program:
#   --sessions N (4)  --rounds N (3)  --saves N (120 answered saves before the kill, plus a random part)
set -euo pipefail
build="${TAVREL_BUILD_DIR:-$(dirname "$0")/../../build}"
exec "$build/bin/tavrel-bench-kill-save" --server "$build/bin/tavrel-server" "$@"
