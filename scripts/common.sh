# Shared by scripts/setup, scripts/run and scripts/test. Sourced, not run.
ORV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ORV_BUILD=${ORV_BUILD:-$ORV_ROOT/build}

# Configures (once) and builds the tree in $ORV_BUILD. Extra arguments go to the configure step.
orv_build() {
    if [ ! -f "$ORV_BUILD/build.ninja" ]; then
        cmake -S "$ORV_ROOT" -B "$ORV_BUILD" -G Ninja "$@" || return 1
    fi
    cmake --build "$ORV_BUILD" --parallel "$(nproc)"
}
