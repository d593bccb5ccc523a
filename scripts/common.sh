# shellcheck shell=bash
# What the project's commands share. Nothing here touches standard input or standard output.

root=$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

is_installed() {
    local name=$1
    # A name without an architecture must not be satisfied by a foreign copy.
    [[ $name == *:* ]] || name="$name:$(dpkg --print-architecture) $name:all"
    # shellcheck disable=SC2086
    [[ $(dpkg-query -W -f '[${db:Status-Status}]' $name 2>/dev/null) == *'[installed]'* ]]
}

# Installs those of the named Debian packages that are missing, and says so.
install_packages() {
    if ! command -v dpkg-query >/dev/null; then
        echo "Not a Debian system; assuming that these are installed: $*"
        return
    fi
    local name missing=()
    for name in "$@"; do
        is_installed "$name" || missing+=("$name")
    done
    ((${#missing[@]} > 0)) || return 0

    echo "Installing missing packages: ${missing[*]}"
    if [[ ${missing[*]} == *:i386* ]]; then
        as_root dpkg --add-architecture i386
    fi
    as_root apt-get -qq update
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -qq install --no-install-recommends "${missing[@]}"
} </dev/null >&2

# Builds the named native targets, and is silent unless it has to install something or fails.
build_native() {
    install_packages g++ cmake ninja-build
    local log
    mkdir -p "$root/build"
    # Two runs may start together, as in a pipeline, and only one of them may build at a time.
    if ! log=$(cd "$root" && flock build sh -c '
            { [ -f build/native/build.ninja ] || cmake --preset native; } &&
            cmake --build --preset native --target "$@"' sh "$@" 2>&1); then
        echo "$log"
        return 1
    fi
} </dev/null >&2
