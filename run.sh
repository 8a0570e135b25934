#!/usr/bin/env bash
# Set-up, a Release build, the local database with demo data, then one program (default Corvane).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
PROGRAM=${1:-Corvane}

./scripts/setup
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Qt's moc step misses headers added since the last build unless its stamps are cleared.
find "$BUILD" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$BUILD" -j"$(nproc)"
./scripts/db start --demo

BIN="$PWD/$BUILD/bin"
mkdir -p "$BIN"
if [[ ! -f "$BIN/Corvane.ini" ]]; then
  cat > "$BIN/Corvane.ini" <<INI
[CONEXAO]
HOST=127.0.0.1
PORTA=3307
DATABASE=corvane
USUARIO=${CORVANE_DB_USER:-tellarin}
SENHA=${CORVANE_DB_PASSWORD:-k7m4p9}
INI
  chmod 600 "$BIN/Corvane.ini"
fi

if [[ ! -x "$BIN/$PROGRAM" ]]; then
  echo "run.sh: the program $PROGRAM is not built yet (no $BIN/$PROGRAM)." >&2
  exit 1
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display. Run it under a virtual one: xvfb-run -a ./run.sh $PROGRAM" >&2
  exit 1
fi
exec "$BIN/$PROGRAM"
