#!/usr/bin/env bash
# The headless game against the local dev server: a new game's reports arrive signed, and the SDK's
# "game_start" batch and heartbeats reach the log endpoint.
#   publisher_e2e.sh FOGBOUND DEVSERVER
set -euo pipefail
game=$1
server=$2
dir=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$dir"' EXIT

# Settings with fresh secrets first; the dev server reads the same file.
"$game" --headless --frames 1 --data-dir "$dir/data0" --settings "$dir/settings.json" >/dev/null 2>&1
"$server" --settings "$dir/settings.json" --port 0 --events "$dir/events.jsonl" --batches "$dir/batches.jsonl" \
  >"$dir/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  port=$(grep -o 'port [0-9]*' "$dir/server.log" | head -1 | cut -d' ' -f2 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the dev server did not start"; cat "$dir/server.log"; exit 1; }
sed -i "s#127.0.0.1:[0-9]*#127.0.0.1:$port#g" "$dir/settings.json"

cat >"$dir/script.json" <<'JSON'
[{"frames": 30}, {"click": "Start_New_Game"}, {"frames": 90}, {"tap_pack": 3}, {"seconds": 12}]
JSON
"$game" --headless --realtime --script "$dir/script.json" --data-dir "$dir/data" --settings "$dir/settings.json" \
  --seed 2 >"$dir/game.log" 2>&1

fail=0
for event in Start_New_Game Game_Start Add_Card; do
  grep -q "\"event\":\"$event\"" "$dir/events.jsonl" || { echo "no $event report"; fail=1; }
done
for ev in game_start heartbeat; do
  grep -q "\"ev\":\"$ev\"" "$dir/batches.jsonl" || { echo "no $ev record"; fail=1; }
done
grep -q '"x-log-bodyrawsize"' "$dir/batches.jsonl" || { echo "batches lack their headers"; fail=1; }
if [ $fail -ne 0 ]; then
  echo "--- server"; cat "$dir/server.log"; echo "--- game"; tail -20 "$dir/game.log"
  exit 1
fi
echo "reports and batches arrived: $(wc -l <"$dir/events.jsonl") events, $(wc -l <"$dir/batches.jsonl") batches"
