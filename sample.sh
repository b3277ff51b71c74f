#!/bin/sh
# Runs QORVAL on the bundled sample disk: a C: drive with AUTOEXEC.BAT,
# C:\WINDOWS\WIN.INI, C:\NETSCAPE\NETSCAPE.INI and the six catalogue fonts in
# C:\FONTS (Hebrew TrueType fonts of Debian's culmus package under the
# catalogue's file names). The disk is made afresh in out/sample/C.
#
#   ./sample.sh            fresh disk, host edition (answer the prompt with Y or N)
#   ./sample.sh --again    run once more on the same disk (nothing is left to do)
#   ./sample.sh --dosbox   fresh disk, QORVAL.EXE in a DOSBox window
set -eu
cd "$(dirname "$0")"
. scripts/packages.sh
ensure_packages g++ cmake make culmus

mode=${1:-}
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target qorval QORVAL_exe >/dev/null

disk=out/sample/C
if [ "$mode" != "--again" ]; then
    rm -rf out/sample
    mkdir -p out/sample
    cp -r sample/C "$disk"
    mkdir -p "$disk/FONTS"
    culmus=/usr/share/fonts/truetype/culmus
    cp "$culmus/MiriamMonoCLM-Book.ttf" "$disk/FONTS/NTEXTMON.TTF"
    cp "$culmus/MiriamCLM-Book.ttf" "$disk/FONTS/NTXTPRO.TTF"
    cp "$culmus/SimpleCLM-Medium.ttf" "$disk/FONTS/ELRONM.TTF"
    cp "$culmus/FrankRuehlCLM-Medium.ttf" "$disk/FONTS/ELRONP.TTF"
    cp "$culmus/HadasimCLM-Regular.ttf" "$disk/FONTS/WEHAD.TTF"
    cp "$culmus/KeterYG-Medium.ttf" "$disk/FONTS/WEHM.TTF"
fi

if [ "$mode" = "--dosbox" ]; then
    ensure_packages dosbox
    cp build/QORVAL.EXE "$disk/FONTS/QORVAL.EXE"
    exec dosbox -c "mount c $(pwd)/$disk" -c "c:" \
        -c "SET PATH=C:\\DOS;C:\\WINDOWS;C:\\NETSCAPE" -c "cd \\FONTS" -c "QORVAL"
fi

# The PATH comes from the disk's AUTOEXEC.BAT.
set +e
build/qorval --drive C="$disk" --cd 'C:\FONTS'
status=$?
set -e
echo "(exit code $status; the sample disk is $disk)"
exit $status
