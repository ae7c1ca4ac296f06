#!/usr/bin/env bash
# Starts or stops a squid proxy of the tests' own on 127.0.0.1, for the run through a real
# proxy. "start DIR" prints the port it listens on; "stop DIR" ends it. Every name squid is
# asked for comes from its own hosts file (127.0.0.1); it never asks a name server.
set -euo pipefail
action=$1
dir=$2
case "$action" in
start)
    mkdir -p "$dir"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
    printf '127.0.0.1 www.beispiel.de tls.beispiel.de\n' > "$dir/hosts"
    cat > "$dir/squid.conf" <<CONF
http_port 127.0.0.1:$port
acl localnet src 127.0.0.1/32
http_access allow localnet
http_access deny all
hosts_file $dir/hosts
dns_nameservers 127.0.0.1
dns_timeout 1 seconds
cache deny all
pid_filename $dir/squid.pid
access_log stdio:$dir/access.log
cache_log $dir/cache.log
coredump_dir $dir
visible_hostname zlv-test
shutdown_lifetime 0 seconds
CONF
    if [ "$(id -u)" -eq 0 ]; then
        chown -R proxy:proxy "$dir"
    fi
    squid -f "$dir/squid.conf" -N > "$dir/squid.out" 2>&1 &
    for _ in $(seq 1 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            exit 0
        fi
        sleep 0.1
    done
    echo "squid.sh: squid did not start; see $dir/cache.log" >&2
    cat "$dir/squid.out" "$dir/cache.log" >&2 2>/dev/null || true
    exit 1
    ;;
stop)
    if [ -f "$dir/squid.pid" ]; then
        kill "$(cat "$dir/squid.pid")" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "$(cat "$dir/squid.pid" 2>/dev/null)" 2>/dev/null || break
            sleep 0.1
        done
    fi
    ;;
esac
