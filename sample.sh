#!/bin/sh
# Runs QORVAL on the bundled sample disk: a C: drive with AUTOEXEC.BAT,
# C:\WINDOWS\WIN.INI, C:\NETSCAPE\NETSCAPE.INI and the six catalogue fonts in
# C:\FONTS (Hebrew TrueType fonts of Debian's culmus package under the
# catalogue's file names; scripts/sample_disk.sh makes it). The disk is made
# afresh in out/sample/C.
set -eu
cd "$(dirname "$0")"

usage() {
    cat <<'TEXT'
usage: ./sample.sh [--again | --dosbox | --help]

  ./sample.sh            fresh sample disk, host edition (answer the prompt with Y or N)
  ./sample.sh --again    run once more on the same disk (nothing is left to do)
  ./sample.sh --dosbox   fresh sample disk, QORVAL.EXE in a DOSBox window
  ./sample.sh --help     this text (nothing is built or changed)

The disk is left in out/sample/C to look at.
TEXT
}

mode=
case $# in
    0) ;;
    1) mode=$1 ;;
    *) echo "sample.sh: one option at most" >&2; usage >&2; exit 64 ;;
esac
case "$mode" in
    ""|--again|--dosbox) ;;
    -h|--help) usage; exit 0 ;;
    *) echo "sample.sh: unknown option: $mode" >&2; usage >&2; exit 64 ;;
esac

. scripts/packages.sh
ensure_packages g++ cmake make culmus
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target qorval QORVAL_exe >/dev/null

disk=out/sample/C
if [ "$mode" != "--again" ]; then
    rm -rf out/sample
    mkdir -p out/sample
    scripts/sample_disk.sh "$disk"
fi

if [ "$mode" = "--dosbox" ]; then
    ensure_packages dosbox
    cp build/QORVAL.EXE "$disk/FONTS/QORVAL.EXE"
    # DOSBox never runs C:\AUTOEXEC.BAT, so the PATH is set here, its own Z:\ kept.
    exec dosbox -c "mount c $(pwd)/$disk" -c "c:" \
        -c "SET PATH=C:\\DOS;C:\\WINDOWS;C:\\NETSCAPE;%PATH%" -c "cd \\FONTS" -c "QORVAL"
fi

# The PATH comes from the disk's AUTOEXEC.BAT.
set +e
build/qorval --drive C="$disk" --cd 'C:\FONTS'
status=$?
set -e
echo "(exit code $status; the sample disk is $disk)"
exit $status
