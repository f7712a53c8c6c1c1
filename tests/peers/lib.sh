# Shared by the peer scripts: free loopback ports, waiting for a listener, stopping what was started.
# A peer script is called as:   <script> start STATE_DIR [args...]   and   <script> stop STATE_DIR
# "start" prints KEY=VALUE lines on stdout (at least PORT=<n>) once the peer accepts connections,
# keeps every file it makes under STATE_DIR, and writes the pids it started to STATE_DIR/pids.

HX_PEERS_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A free loopback port, kept from other tests until the peer binds it (ports.py).
free_port() {
  /usr/bin/python3 "$HX_PEERS_LIB_DIR/ports.py" --hold 120
}

# wait_port PORT [SECONDS]: until something listens on 127.0.0.1:PORT.
wait_port() {
  local port=$1 limit=${2:-20} i=0
  while [ $i -lt $((limit * 10)) ]; do
    if /usr/bin/python3 -c "import socket,sys; s=socket.socket(); s.settimeout(0.2); sys.exit(0 if s.connect_ex(('127.0.0.1',$port))==0 else 1)" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

stop_pids() {
  local dir=$1
  [ -f "$dir/pids" ] || return 0
  while read -r pid; do
    [ -n "$pid" ] || continue
    kill -TERM "$pid" 2>/dev/null || true
  done < "$dir/pids"
  sleep 0.2
  while read -r pid; do
    [ -n "$pid" ] || continue
    kill -KILL "$pid" 2>/dev/null || true
  done < "$dir/pids"
  rm -f "$dir/pids"
}
