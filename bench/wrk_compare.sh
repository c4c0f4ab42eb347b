# Shared by the compare_*.sh scripts (sourced, not run): a local server process
# for wrk and our client to share, and wrk's POST script.
#
#   start_server CMD...      runs CMD in the background; it prints its URL on the
#                            first line; sets $url, stops the server on exit
#   write_wrk_post BODY      writes $work/post.lua posting BODY as JSON

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {
  "$@" >"$work/url" &
  server_pid=$!
  for _ in $(seq 50); do [ -s "$work/url" ] && break; sleep 0.1; done
  url=$(head -n1 "$work/url")
  [ -n "$url" ] || { echo "the benchmark server did not start" >&2; exit 2; }
}

write_wrk_post() {
  cat >"$work/post.lua" <<LUA
wrk.method = "POST"
wrk.body = '$1'
wrk.headers["Content-Type"] = "application/json"
LUA
}
