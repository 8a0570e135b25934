#!/usr/bin/env bash
# Set-up, a Debug build with AddressSanitizer and UBSan, a private database server, every test.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

./scripts/setup || exit 1

BUILD=build/debug
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON >/dev/null || exit 1
# Qt's moc step misses headers added since the last build unless its stamps are cleared.
find "$BUILD" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$BUILD" -j"$(nproc)" || exit 1

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
DBDIR="$PWD/build/testdb"
./scripts/db stop --dir "$DBDIR" >/dev/null 2>&1 || true
rm -rf "$DBDIR"
trap './scripts/db stop --dir "$DBDIR" >/dev/null 2>&1' EXIT
./scripts/db start --dir "$DBDIR" --port "$PORT" --fast || exit 1
# A second server for the tests between two servers (the offline synchronisation), started meanwhile.
PORT2=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
DBDIR2="$PWD/build/testdb2"
./scripts/db stop --dir "$DBDIR2" >/dev/null 2>&1 || true
rm -rf "$DBDIR2"
trap './scripts/db stop --dir "$DBDIR" >/dev/null 2>&1; ./scripts/db stop --dir "$DBDIR2" >/dev/null 2>&1' EXIT
./scripts/db start --dir "$DBDIR2" --port "$PORT2" --fast >"$PWD/build/testdb2.log" 2>&1 &
DB2_START=$!

# Each test loads the applied schema as one file instead of applying schema/ again.
./scripts/db template --dir "$DBDIR" --out "$DBDIR/schema.sql" || exit 1
./scripts/db template --dir "$DBDIR" --demo --out "$DBDIR/schema-demo.sql" || exit 1

wait "$DB2_START" || { cat "$PWD/build/testdb2.log"; exit 1; }

export CORVANE_TEST_DB_DIR="$DBDIR" CORVANE_TEST_DB_PORT="$PORT"
export CORVANE_TEST_DB2_DIR="$DBDIR2" CORVANE_TEST_DB2_PORT="$PORT2"
export CORVANE_TEST_SCHEMA_SQL="$DBDIR/schema.sql" CORVANE_TEST_DEMO_SQL="$DBDIR/schema-demo.sql"
ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure
