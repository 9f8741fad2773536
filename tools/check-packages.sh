#!/bin/sh
# Checks for the Debian packages the build needs; installs them when running as root
# with apt available, otherwise names what is missing and stops.
#   check-packages.sh PACKAGE...
# With --optional WHAT, the packages serve only WHAT: when they cannot be installed, a
# notice says that WHAT is skipped and which packages it lacks, and the build goes on.
#   check-packages.sh --optional "the real-kernel test" PACKAGE...
optional=""
if [ "${1-}" = --optional ]; then
    optional=$2
    shift 2
fi
missing=""
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
install_missing() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing >/dev/null
}
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing missing packages:$missing"
    install_missing 2>/dev/null || { apt-get update -q >/dev/null && install_missing; } && exit 0
    if [ -n "$optional" ]; then
        echo "notice: could not install:$missing; $optional is skipped" >&2
        exit 0
    fi
    echo "error: could not install:$missing" >&2
    exit 1
fi
if [ -n "$optional" ]; then
    echo "notice: $optional is skipped: missing Debian packages:$missing" >&2
    echo "        install them with: sudo apt-get install$missing" >&2
    exit 0
fi
echo "error: missing Debian packages:$missing" >&2
echo "       install them with: sudo apt-get install$missing" >&2
exit 1
