#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command beside a throw-away PostgreSQL cluster: initdb in a fresh temporary folder,
# a server on a free 127.0.0.1 port (password login over TCP), a role `wagebook` that may
# create databases, and its database `wagebook`. The command gets the server's address in
# WB_TEST_POSTGRES_URL (postgresql://wagebook:PASSWORD@127.0.0.1:PORT/wagebook); the tests
# that run once per kind of database use it. The cluster is stopped and its folder removed
# when the command ends, whatever its exit status, which is this script's.
#
# usage: tools/with-postgres.sh COMMAND [ARG ...]
# Fails (exit 1) when the cluster cannot be started: a run that should test the server must
# not pass without it.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG ...]" >&2; exit 2; }

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] && [ -x "$bin/initdb" ] || { echo "with-postgres: no PostgreSQL server installed" >&2; exit 1; }

# The server refuses to run as root: as root the cluster belongs to the postgres user.
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    as_owner=(runuser -u postgres --)
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/wb-postgres.XXXXXX")
data="$folder/data"
log="$folder/server.log"
cleanup() {
    "${as_owner[@]}" "$bin/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
[ ${#as_owner[@]} -eq 0 ] || chown postgres: "$folder"

password="wb-$RANDOM$RANDOM"
echo "$password" >"$folder/superuser.pw"
[ ${#as_owner[@]} -eq 0 ] || chown postgres: "$folder/superuser.pw"
"${as_owner[@]}" "$bin/initdb" -D "$data" -U postgres --pwfile="$folder/superuser.pw" \
    -E UTF8 --locale=C.UTF-8 --auth-local=trust --auth-host=scram-sha-256 >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; echo "with-postgres: initdb failed" >&2; exit 1; }

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A port found free may be taken before the server binds it: try a few.
started=
for _ in 1 2 3; do
    port=$(free_port)
    # Speed over durability: the cluster is thrown away.
    if "${as_owner[@]}" "$bin/pg_ctl" -D "$data" -l "$log" -w -t 60 -o "-h 127.0.0.1 -p $port \
        -k $folder -c fsync=off -c full_page_writes=off -c max_connections=200" start >/dev/null; then
        started=1
        break
    fi
done
[ -n "$started" ] || { cat "$log" >&2 2>/dev/null; echo "with-postgres: the server did not start" >&2; exit 1; }

user_password="wb-$RANDOM$RANDOM"
"${as_owner[@]}" "$bin/psql" -h "$folder" -p "$port" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE wagebook LOGIN CREATEDB PASSWORD '$user_password'" \
    -c "CREATE DATABASE wagebook OWNER wagebook" >/dev/null

export WB_TEST_POSTGRES_URL="postgresql://wagebook:$user_password@127.0.0.1:$port/wagebook"
echo "with-postgres: PostgreSQL $("$bin/postgres" --version | awk "{print \$3}") on 127.0.0.1:$port"
status=0
"$@" || status=$?
exit $status
