#!/usr/bin/env bash
# Installs what is missing, builds the program when needed and starts it with a stand linked
# as COM1:
#   ./run.sh                       the simulated stand (tarvik-stand-sim) on a pseudo-terminal
#   ./run.sh --stand /dev/ttyUSB0  a real stand on that serial device
# The program opens "COM<n>" through build/dev/COM<n> when that link exists (see README); the
# link made here is taken away again when the program ends (a link that was there before is
# put back).
set -euo pipefail
cd "$(dirname "$0")"

stand=""
if [ "${1:-}" = "--stand" ]; then
  stand=${2:?usage: ./run.sh [--stand DEVICE]}
  shift 2
fi

# The program opens a window: it needs a desktop session (X11 or Wayland). Qt's offscreen
# platform runs it without any window to see, which is only good for trying the start-up.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display; start it from a desktop session (or set QT_QPA_PLATFORM=offscreen to run without a window)" >&2
  exit 1
fi

scripts/setup
# Configured once; later builds configure again by themselves when a CMakeLists.txt changes.
mkdir -p build
if [ ! -f build/build.ninja ]; then
  echo "run.sh: configuring and building in build/ (the first time takes a few minutes)"
  cmake -S . -B build -G Ninja >build/configure.log 2>&1 || { cat build/configure.log >&2; exit 1; }
fi
# Built when something changed, quietly; what the compiler said is shown only when it fails.
targets=(tarvik tarvik-stand-sim)
plan=$(cmake --build build --target "${targets[@]}" -- -n 2>/dev/null || true)
if grep -q '^\[' <<<"$plan"; then
  echo "run.sh: building"
fi
cmake --build build --target "${targets[@]}" >build/run-build.log 2>&1 || { cat build/run-build.log >&2; exit 1; }

mkdir -p build/dev
link=build/dev/COM1
simulator=""
cleanup() {
  if [ -n "$simulator" ]; then
    kill "$simulator" 2>/dev/null || true
  elif [ -n "$stand" ]; then
    if [ -n "$previous" ]; then ln -sfn "$previous" "$link"; else rm -f "$link"; fi
  fi
}
if [ -n "$stand" ]; then
  previous=$(readlink "$link" 2>/dev/null || true)
  ln -sfn "$stand" "$link"
  trap cleanup EXIT
  trap "exit 130" INT
  trap "exit 143" TERM
else
  build/tools/stand-sim/tarvik-stand-sim --link "$link" >/dev/null &
  simulator=$!
  trap cleanup EXIT
  trap "exit 130" INT
  trap "exit 143" TERM
  # Wait until the simulator has linked its line.
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
fi

build/tarvik "$@"
