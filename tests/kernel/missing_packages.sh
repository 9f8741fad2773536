#!/bin/sh
# Where the real-kernel test lacks its tools it is skipped (status 77, apart from any
# failure) with the Debian package of each missing one named, before anything is fetched.
set -u
fetch="$AXT_SRC/tests/kernel/guest/fetch-kernel"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# expect_skip "COMMANDS ON PATH" "PACKAGES NAMED"
expect_skip() {
    bin="$scratch/bin$(echo "$1" | tr ' ' '-')"
    mkdir -p "$bin"
    for command in $1; do ln -s /bin/true "$bin/$command"; done
    err=$(PATH=$bin /bin/sh "$fetch" "$scratch/kernel" 2>&1 >/dev/null)
    status=$?
    want="missing Debian packages: $2 (make deps installs them when run as root)"
    if [ "$status" != 77 ] || [ "$err" != "$want" ] || [ -e "$scratch/kernel" ]; then
        echo "with [$1] on PATH: status $status, said [$err], wanted 77 and [$want]"
        failures=$((failures + 1))
    fi
}

expect_skip "busybox xz apt-get dpkg-deb" "qemu-system-x86"
expect_skip "qemu-system-x86_64 xz apt-get dpkg-deb" "busybox-static"
expect_skip "qemu-system-x86_64 busybox apt-get dpkg-deb" "xz-utils"
expect_skip "" "qemu-system-x86 busybox-static xz-utils apt dpkg"
[ "$failures" = 0 ] && echo "4 passed, 0 failed" && exit 0
echo "$((4 - failures)) passed, $failures failed"
exit 1
