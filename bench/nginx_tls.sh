# Shared by the whole-process benchmarks; sourced, not run. Gives
#   free_port                 a free TCP port on 127.0.0.1
#   wait_port PORT            waits up to 5 s for something to listen on PORT
#   self_signed_cert DIR      DIR/cert.pem and DIR/key.pem for 127.0.0.1
#   start_nginx_tls DIR PORT HTTP_DIRECTIVES SERVER_LOCATIONS
#                             nginx in the foreground under prefix DIR, serving TLS on
#                             127.0.0.1:PORT with DIR/cert.pem; sets nginx_pid
#   serve_project_json DIR    a self-signed certificate and nginx on a free port answering
#                             every GET with one small project record, keep-alive without
#                             limit; sets url and nginx_pid
#   stop_nginx                stops nginx_pid, if any
#   timed FILE COMMAND...     appends COMMAND's wall time in microseconds to FILE
#   scratch_prefix            sets prefix to a new temporary directory and an exit trap that
#                             stops nginx and removes the directory
# A caller with an exit trap of its own calls stop_nginx in it.

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_port() {
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return
    sleep 0.05
  done
}

self_signed_cert() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$1/key.pem" -out "$1/cert.pem" -days 1 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 2>/dev/null
}

start_nginx_tls() {
  local prefix=$1 port=$2 http_directives=$3 locations=$4 nginx_bin
  nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
  [ -x "$nginx_bin" ] || { echo "nginx is required" >&2; exit 1; }
  cat >"$prefix/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $prefix/nginx.pid;
error_log $prefix/error.log;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path $prefix/body;
  proxy_temp_path $prefix/proxy;
  fastcgi_temp_path $prefix/fastcgi;
  uwsgi_temp_path $prefix/uwsgi;
  scgi_temp_path $prefix/scgi;
  $http_directives
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $prefix/cert.pem;
    ssl_certificate_key $prefix/key.pem;
    $locations
  }
}
CONF
  "$nginx_bin" -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/error.log" &
  nginx_pid=$!
  wait_port "$port"
}

serve_project_json() {
  local port
  self_signed_cert "$1"
  port=$(free_port)
  start_nginx_tls "$1" "$port" "keepalive_requests 100000;" "
    location / {
      default_type application/json;
      return 200 '{\"id\":\"p-1\",\"name\":\"web\",\"workspaceId\":\"w-1\",\"createdAt\":\"2024-01-01T00:00:00Z\"}';
    }"
  url="https://127.0.0.1:$port/project.json"
}

nginx_pid=
stop_nginx() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
}

timed() {
  local file=$1 start end
  shift
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./})) >>"$file"
}

scratch_prefix() {
  prefix=$(mktemp -d)
  nginx_pid=
  trap 'stop_nginx; rm -rf "$prefix"' EXIT
}
