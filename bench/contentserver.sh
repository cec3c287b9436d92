#!/usr/bin/env bash
# bench/contentserver.sh BUILD [BASELINE]: the content server under load, next to nginx serving the
# same reply bytes as static files, and next to BASELINE (another build's velto-contentserver) in
# the same run. Seeds catalogues of about 1,000 and 1,000,000 scores with BUILD's velto-seed,
# starts everything on 127.0.0.1, drives it with wrk and prints requests per second, median and
# p99 for each case, and the ratios the server is held to. Needs wrk, nginx and sqlite3; not run by CI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
baseline="${2:-}"
seconds="${BENCH_SECONDS:-5}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

seed() {  # seed OUT GENERATED
  "$build/tools/contentserver/velto-seed" --source "$root" --styles "$build/assets/style" --out "$1" --generated "$2" >/dev/null
}
echo "seeding catalogues of 1,000 and 1,000,000 scores..."
seed "$work/small" 900
seed "$work/large" 999900

start() {  # start NAME BINARY FOLDER: a server on a copy of FOLDER; sets its port in PORT_NAME
  cp -r "$3" "$work/$1.root"
  "$2" --root "$work/$1.root" --port-file "$work/$1.port" >"$work/$1.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$1.port" ] && break; sleep 0.1; done
  printf -v "PORT_$1" '%s' "$(cat "$work/$1.port")"
}
servers=(new)
start new_small "$build/tools/contentserver/velto-contentserver" "$work/small"
start new_large "$build/tools/contentserver/velto-contentserver" "$work/large"
if [ -n "$baseline" ]; then
  # The baseline gets the catalogue without the indexes it never made.
  for size in small large; do
    cp -r "$work/$size" "$work/$size.plain"
    sqlite3 "$work/$size.plain/velto.db" "DROP INDEX scores_recommended; DROP INDEX list_scores_pos; DROP INDEX favorites_uid;
      DROP INDEX comments_sid; DROP INDEX sessions_uid; DROP INDEX form_hashes_expires;"
  done
  servers+=(base)
  start base_small "$baseline" "$work/small.plain"
  start base_large "$baseline" "$work/large.plain"
fi

# nginx serves the recommended list's reply and a static file of the site as files.
mkdir -p "$work/nginx/html" "$work/nginx/tmp"
static="data/1.velto"
cp "$work/small/site/$static" "$work/nginx/html/static"
recommended="plugin.php?id=velto_down&a=0&b=0&yy=0&paixu=tj&app=yes&android=53"
curl -s "http://127.0.0.1:$PORT_new_small/$recommended" >"$work/nginx/html/recommended"
nginx_port=$((20000 + RANDOM % 20000))
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
daemon off;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/tmp; proxy_temp_path $work/nginx/tmp; fastcgi_temp_path $work/nginx/tmp;
  uwsgi_temp_path $work/nginx/tmp; scgi_temp_path $work/nginx/tmp;
  server { listen 127.0.0.1:$nginx_port; root $work/nginx/html; default_type text/plain; }
}
EOF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
pids+=($!)
sleep 0.5

# wrk's figures as "rps p50 p99" (milliseconds).
ms() { awk '{v=$1; if (v ~ /us$/) {sub(/us$/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/,"",v)} else if (v ~ /s$/) {sub(/s$/,"",v); v*=1000}; printf "%.2f", v}' <<<"$1"; }
run() {  # run CONNECTIONS URL [wrk options...]
  local c="$1" url="$2"; shift 2
  local out
  out="$(wrk -t"$(( c < 4 ? c : 4 ))" -c"$c" -d"${seconds}s" --latency "$@" "$url")"
  local rps p50 p99
  rps="$(awk '/Requests\/sec/ {printf "%.0f", $2}' <<<"$out")"
  p50="$(ms "$(awk '$1 == "50%" {print $2}' <<<"$out")")"
  p99="$(ms "$(awk '$1 == "99%" {print $2}' <<<"$out")")"
  echo "$rps $p50 $p99"
}
row() { printf '%-44s %-6s %10s %9s %9s\n' "$@"; }
echo
row "case" "server" "req/s" "p50 ms" "p99 ms"

# 11: one kept connection; 14: 64 connections against nginx.
declare -A rps
for s in "${servers[@]}"; do
  p="PORT_${s}_small"
  read -r r a b < <(run 1 "http://127.0.0.1:${!p}/$static"); row "static file, 1 kept connection" "$s" "$r" "$a" "$b"
  read -r r a b < <(run 64 "http://127.0.0.1:${!p}/$static"); row "static file, 64 connections" "$s" "$r" "$a" "$b"; rps[static_$s]=$r
  read -r r a b < <(run 64 "http://127.0.0.1:${!p}/$recommended"); row "recommended list, 64 connections" "$s" "$r" "$a" "$b"; rps[tj_$s]=$r
done
read -r r a b < <(run 64 "http://127.0.0.1:$nginx_port/static"); row "static file, 64 connections" "nginx" "$r" "$a" "$b"; rps[static_nginx]=$r
read -r r a b < <(run 64 "http://127.0.0.1:$nginx_port/recommended"); row "recommended list bytes, 64 connections" "nginx" "$r" "$a" "$b"; rps[tj_nginx]=$r

# 13: every first page view and download request counts.
for s in "${servers[@]}"; do
  p="PORT_${s}_small"
  read -r r a b < <(run 64 "http://127.0.0.1:${!p}/plugin.php?id=velto_down&app=yes&mod=view&sid=1"); row "score page (a view), 64 connections" "$s" "$r" "$a" "$b"
  read -r r a b < <(run 64 "http://127.0.0.1:${!p}/plugin.php?id=velto_down&app=yes&mod=down&sid=1&did=1007&android=53"); row "download request, 64 connections" "$s" "$r" "$a" "$b"
done

# 12: first pages at 1,000 and 1,000,000 scores, one connection (a new one each request, so that a
# server's delay on kept connections does not hide the query's cost).
search() { printf 'plugin.php?id=velto_down&key=%s&app=yes' "$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$1")"; }
lists=("$recommended" "plugin.php?id=velto_down&lid=6&app=yes&android=53" "$(search 奇异恩典)" "$(search 奇异)" "$(search 恩)")
names=("recommended" "category lid=6" "search 奇异恩典" "search 奇异" "search 恩")
for i in "${!lists[@]}"; do
  for s in "${servers[@]}"; do
    for size in small large; do
      p="PORT_${s}_${size}"
      read -r r a b < <(run 1 "http://127.0.0.1:${!p}/${lists[$i]}" -H "Connection: close")
      row "${names[$i]}, $([ $size = small ] && echo 1k || echo 1M) scores" "$s" "$r" "$a" "$b"
    done
  done
done

# 5: the list route while eight clients loop wrong logins; 6: wrong passwords, known and unknown.
cat >"$work/guess.lua" <<'EOF'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
-- GUESS_WHO: one name to guess at; else a new unknown name each time.
local who = os.getenv("GUESS_WHO")
request = function()
  return wrk.format(nil, nil, nil, "phone_login=" .. (who or ("nobody" .. math.random(1, 1000000000))) .. "&phone_password=wrongpass")
end
EOF
login="plugin.php?id=tormelax_sms:homesms&act=phonemimalogin&loginsubmit=yes&app=yes"
for s in "${servers[@]}"; do
  p="PORT_${s}_small"
  read -r r a b < <(run 1 "http://127.0.0.1:${!p}/$recommended" -H "Connection: close"); row "recommended list, idle" "$s" "$r" "$a" "$b"
  # The baseline hashes only for known accounts; the new server for every name (and delays
  # guesses at one account), so each is given the guesses that cost it most.
  if [ "$s" = base ]; then export GUESS_WHO=13800000000; else unset GUESS_WHO; fi
  wrk -t8 -c8 -d"$((seconds + 2))s" -H "Connection: close" -s "$work/guess.lua" "http://127.0.0.1:${!p}/$login" >/dev/null &
  guessers=$!
  sleep 1
  read -r r a b < <(run 1 "http://127.0.0.1:${!p}/$recommended" -H "Connection: close"); row "recommended list, 8 clients guessing" "$s" "$r" "$a" "$b"
  wait "$guessers"
  # Three wrong passwords for each demo account (the new server delays a fourth), as many unknown names.
  for kind in known unknown; do
    times=()
    for who in 13800000000 demo 13900000000 乐乐 13800000000 13900000000; do
      [ $kind = unknown ] && who="nobody$RANDOM$RANDOM"
      times+=("$(curl -s -o /dev/null -w '%{time_total}' --data-urlencode "phone_login=$who" --data "phone_password=wrong$RANDOM" \
        "http://127.0.0.1:${!p}/$login")")
    done
    med="$(printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR]=$1} END {printf "%.2f", 1000 * (v[int((NR+1)/2)] + v[int(NR/2)+1]) / 2}')"
    row "wrong password, $kind account (6 tries)" "$s" "-" "$med" "-"
  done
done

echo
awk -v a="${rps[tj_new]}" -v b="${rps[tj_nginx]}" 'BEGIN {printf "recommended list / nginx: %.2f (target 0.3)\n", a / b}'
awk -v a="${rps[static_new]}" -v b="${rps[static_nginx]}" 'BEGIN {printf "static file / nginx:      %.2f (target 0.5)\n", a / b}'
