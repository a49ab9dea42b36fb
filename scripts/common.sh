# Shared by scripts/setup, scripts/run and scripts/test. Sourced, not run.
ORV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ORV_BUILD=${ORV_BUILD:-$ORV_ROOT/build}

# Configures and builds the tree in $ORV_BUILD. Extra arguments go to the configure step, which
# runs for a new tree and again whenever arguments are given: a tree that scripts/run configured
# first still gets scripts/test's -DORV_WERROR=ON.
orv_build() {
    if [ ! -f "$ORV_BUILD/build.ninja" ] || [ "$#" -gt 0 ]; then
        cmake -S "$ORV_ROOT" -B "$ORV_BUILD" -G Ninja "$@" || return 1
    fi
    cmake --build "$ORV_BUILD" --parallel "$(nproc)"
}
