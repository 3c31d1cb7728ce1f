#!/usr/bin/env bash
# Saves the user list of a reference server with N generated members (default 100000) to FILE, for
# bench_user_list: VAKONETT_USER_LIST=FILE build/bench/matching/bench_user_list
set -euo pipefail
build=${BUILD:-build}
members=${1:-100000}
out=${2:-/tmp/vakonett-users-$members.json}
dir=$(mktemp -d)
port=$((20000 + RANDOM % 20000))
cat > "$dir/config.json" <<JSON
{"matchServiceBase": "http://127.0.0.1:$port", "memberSiteLiveBase": "http://127.0.0.1:$((port + 1))"}
JSON
"$build/server/vakonett-server" --config "$dir/config.json" --data-dir "$dir/data" --generate-members "$members" \
  > "$dir/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 1 600); do grep -q "ready" "$dir/server.log" && break; sleep 1; done
curl -s -o "$out" "http://127.0.0.1:$port/php/getAllUsers.php"
echo "$(wc -c < "$out") bytes in $out"
