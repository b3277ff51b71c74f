#!/bin/sh
# Each folder of the core uses only the ones below it:
#   app  ->  scan, windows, netscape  ->  model  ->  changes  ->  text  ->  platform/platform.h
# The three phases never use each other, and neither port includes the other or
# the core (each reaches the program only through platform.h). Prints every
# include that points up or sideways, and fails when there is one.
cd "$(dirname "$0")/.."
below() {
    case "$1" in
        app) echo "app scan windows netscape model changes text" ;;
        scan | windows | netscape) echo "$1 model changes text" ;;
        model) echo "model changes text" ;;
        changes) echo "changes text" ;;
        text) echo "text" ;;
    esac
}
bad=$(for folder in app scan windows netscape model changes text; do
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -f "$file" ] || continue
        sed -n 's/^#include *[<"]\([^">]*\)[">].*/\1/p' "$file" | while read -r target; do
            case "$target" in
                stdint.h | stddef.h | platform/platform.h) ;;
                */*) case " $(below "$folder") " in
                         *" ${target%%/*} "*) ;;
                         *) echo "$file includes $target" ;;
                     esac ;;
                *) echo "$file includes $target" ;;
            esac
        done
    done
done)
for port in dos host; do
    for file in platform/"$port"/*; do
        [ -f "$file" ] || continue
        bad="$bad$(sed -n 's/^#include *[<"]\([^">]*\)[">].*/\1/p' "$file" | while read -r target; do
            case "$target" in
                platform/platform.h | platform/"$port"/*) ;;
                platform/* | app/* | scan/* | windows/* | netscape/* | model/* | changes/* | text/*)
                    printf '\n%s includes %s' "$file" "$target" ;;
            esac
        done)"
    done
done
bad=$(printf '%s' "$bad" | sed '/^$/d')
if [ -n "$bad" ]; then
    echo "includes that point up or sideways:"
    echo "$bad"
    exit 1
fi
echo "layers: every include of the core points down, and neither port includes the other"
