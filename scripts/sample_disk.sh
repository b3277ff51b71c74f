#!/bin/sh
# Makes the sample C: drive in the folder TARGET (which must not exist yet): the
# bundled sample/C (AUTOEXEC.BAT, C:\WINDOWS\WIN.INI, C:\NETSCAPE\NETSCAPE.INI) and
# C:\FONTS holding the six catalogue fonts, Hebrew TrueType fonts of Debian's
# culmus package under the catalogue's file names.
#
#   scripts/sample_disk.sh TARGET
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 TARGET" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
target=$1
culmus=/usr/share/fonts/truetype/culmus
if [ ! -d "$culmus" ]; then
    echo "$0: no $culmus: install Debian's culmus package" >&2
    exit 1
fi
cp -r "$top/sample/C" "$target"
mkdir -p "$target/FONTS"
cp "$culmus/MiriamMonoCLM-Book.ttf" "$target/FONTS/NTEXTMON.TTF"
cp "$culmus/MiriamCLM-Book.ttf" "$target/FONTS/NTXTPRO.TTF"
cp "$culmus/SimpleCLM-Medium.ttf" "$target/FONTS/ELRONM.TTF"
cp "$culmus/FrankRuehlCLM-Medium.ttf" "$target/FONTS/ELRONP.TTF"
cp "$culmus/HadasimCLM-Regular.ttf" "$target/FONTS/WEHAD.TTF"
cp "$culmus/KeterYG-Medium.ttf" "$target/FONTS/WEHM.TTF"
