#!/usr/bin/env bash
# Runs a test program (given as argument) against a Firebird server instead of the embedded
# engine. The server is started here through its guardian with a configuration, security
# database and lock folder of its own, on a free loopback port, and stopped by the guardian's
# process id at the end, whatever happens. The guardian restarts the server when it dies: a
# test may kill it by the id in ZZ_FB_PIDFILE, which names the server now running.
set -euo pipefail
suite=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zz-fbserver.XXXXXX")
guardian=
server=

stop_server() {
  [ -n "$guardian" ] || return 0
  # The server a test restarted has a new id.
  server=$(cat "$work/firebird.pid" 2>/dev/null || echo "$server")
  kill -TERM "$guardian" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$server" 2>/dev/null || kill -0 "$guardian" 2>/dev/null || break
    sleep 0.1
  done
  # TERM to the server itself is sometimes ignored; the guardian has stopped restarting it.
  kill -KILL "$server" "$guardian" 2>/dev/null || true
}
trap 'stop_server; rm -rf "$work"' EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

port=$(free_port)
mkdir -p "$work/root" "$work/lock"
cat >"$work/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $work/root/security3.fdb
IpcName = zz_fbserver_$$
CONF
export FIREBIRD="$work/root" FIREBIRD_LOCK="$work/lock"
# A security database of our own, so the SYSDBA password is known whatever the machine's is.
isql-fb -q >/dev/null <<SQL
create database '$work/root/security3.fdb' user 'SYSDBA';
create user SYSDBA password 'masterkey' using plugin Srp;
commit;
SQL
/usr/sbin/fbguard -daemon -forever -pidfile "$work/firebird.pid"
for _ in $(seq 100); do
  [ -s "$work/firebird.pid" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
server=$(cat "$work/firebird.pid")
guardian=$(awk '{print $4}' "/proc/$server/stat")
unset FIREBIRD FIREBIRD_LOCK

echo "Firebird server on 127.0.0.1:$port (server $server, guardian $guardian)"
ZZ_FB_SERVER="127.0.0.1/$port" ZZ_FB_PASSWORD=masterkey ZZ_FB_PIDFILE="$work/firebird.pid" "$suite"
