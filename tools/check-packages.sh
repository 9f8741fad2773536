#!/bin/sh
# Checks for the Debian packages the build needs; installs them when running as root
# with apt available, otherwise names what is missing and stops.
missing=""
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing missing packages:$missing"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null || {
        apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null; } || {
        echo "error: could not install:$missing" >&2; exit 1; }
    exit 0
fi
echo "error: missing Debian packages:$missing" >&2
echo "       install them with: sudo apt-get install$missing" >&2
exit 1
