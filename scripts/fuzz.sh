#!/usr/bin/env bash
# Builds the libFuzzer harnesses under tests/fuzz with clang (ASan and UBSan) and runs each for
# SECONDS seconds (default 60), starting from the seed corpus. Exits non-zero on any finding;
# the input that found it is kept in build-fuzz/artifacts/.
#
#   bash scripts/fuzz.sh 600
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
SECONDS_EACH="${1:-60}"
OUT=build-fuzz
HARNESSES=(settings frpc)
mkdir -p "$OUT/artifacts"

CXX="${FUZZ_CXX:-clang++}"
command -v "$CXX" >/dev/null || { echo "fuzz.sh: $CXX is missing (bash scripts/setup.sh)" >&2; exit 2; }
command -v ccache >/dev/null && CXX="ccache $CXX"
FLAGS=(-std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer -Isrc -Itests/fuzz)
read -r -a QT <<<"$(pkg-config --cflags --libs Qt6Core)"
COMMON=(src/core/SettingsFile.cpp src/tunnel/FrpcIni.cpp src/platform/AtomicFile.cpp
        src/platform/Failure.cpp src/platform/SystemFile_unix.cpp src/platform/Text.cpp)

for h in "${HARNESSES[@]}"; do
  echo "== building fuzz_$h"
  $CXX "${FLAGS[@]}" "tests/fuzz/fuzz_$h.cpp" "${COMMON[@]}" "${QT[@]}" -o "$OUT/fuzz_$h"
done

# Files the harnesses write go to memory where there is such a folder.
base="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
WORK="$(mktemp -d "$base/sitefuzz.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

status=0
for h in "${HARNESSES[@]}"; do
  corpus="$OUT/corpus-$h"
  mkdir -p "$corpus"
  echo "== fuzz_$h for ${SECONDS_EACH}s"
  if FUZZ_WORKDIR="$WORK/$h" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "$OUT/fuzz_$h" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -timeout=10 \
       -artifact_prefix="$OUT/artifacts/$h-" "$corpus" "tests/fuzz/corpus/$h" \
       >"$OUT/fuzz_$h.log" 2>&1; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/fuzz_$h.log" | grep -o '[0-9]*$')
    echo "fuzz_$h: ${execs:-?} executions, no finding"
  else
    status=1
    echo "fuzz_$h: FINDING (see $OUT/fuzz_$h.log and $OUT/artifacts/)" >&2
    tail -n 40 "$OUT/fuzz_$h.log" >&2
  fi
done
exit "$status"
