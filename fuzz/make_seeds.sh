#!/usr/bin/env bash
# Writes the seed inputs that are easier to generate than to type: the saved records of
# fuzz/corpus/page_data, as the settings store holds them (base64 text of the 1208 bytes).
set -euo pipefail
out=$(dirname "$0")/corpus/page_data
mkdir -p "$out"

# entry TIME VALUE: one result, both as little-endian bytes in printf escapes.
entry() { printf "$1$2"; }
zeros() { head -c "$1" /dev/zero; }
f21_5='\x00\x00\xac\x41' f12_5='\x00\x00\x48\x41' f100='\x00\x00\xc8\x42' nan='\x00\x00\xc0\x7f'
inf='\x00\x00\x80\x7f' minus1='\x00\x00\x80\xbf'
v60='\x3c\x00\x00\x00' v45='\x2d\x00\x00\x00' v120='\x78\x00\x00\x00' v30='\x1e\x00\x00\x00'
minus5='\xfb\xff\xff\xff' max='\xff\xff\xff\x7f' min='\x00\x00\x00\x80'
faces() { for f in "$@"; do printf "\\x$(printf %02x "$f")\\x00\\x00\\x00"; done; }

# Defaults: switches on, every table empty.
{ printf '\1\1\1'; zeros 5; zeros 1152; faces 1 2 3 4 5 6 2 5 1 6 3 4; } | base64 -w0 > "$out/fresh.txt"

# A played record: two race results, one parkour run (tables at 8 + 96 * table).
{
    printf '\1\0\1'; zeros 5
    entry "$f21_5" "$v60"; entry "$f12_5" "$v45"; zeros 80      # gm_race
    zeros $((96 * 8))                                           # gm_timed .. gm_levels
    entry "$f100" "$v120"; zeros 88                             # gm_parkour
    zeros $((96 * 2))                                           # gm_ice, the rest
    faces 1 2 3 4 5 6 6 5 4 3 2 1
} | base64 -w0 > "$out/played.txt"

# Damage of the right length: odd times, negative and extreme values, pictures out of range.
{
    printf '\7\377\0'; printf 'garbg'
    entry "$nan" "$v60"; entry "$inf" "$max"; entry "$minus1" "$minus5"; entry "$f12_5" "$min"; zeros 64
    entry "$f12_5" "$v30"; entry "$f12_5" "$v30"; entry "$nan" "$v30"; zeros 72
    zeros $((96 * 7))
    entry "$inf" "$minus5"; zeros 88
    zeros $((96 * 2))
    faces 0 255 7 1 1 1 99 3 2 200 4 5
} | base64 -w0 > "$out/damaged.txt"

# Too short, and no base64 at all.
{ printf '\1\1\1'; zeros 97; } | base64 -w0 > "$out/short.txt"
printf 'not a record at all: %%%%' > "$out/text.txt"

# Settings stores as the game writes them (fuzz/corpus/settings_store_salvage): the records above
# under "data", the sound switches, the rate prompt's answer, a heartbeat record. The checksums
# are left zero: the target sets them before it parses.
out=$(dirname "$0")/corpus/settings_store_salvage
mkdir -p "$out"
u32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
# store KEY VALUE-FILE ...: the keys in ascending byte order, each value read from its file.
store() {
    printf 'blockgrin-settings 2\n'
    u32 $(($# / 2))
    while [ $# -gt 0 ]; do
        u32 ${#1}; u32 "$(wc -c < "$2")"; u32 0
        printf '%s' "$1"; cat "$2"; u32 0
        shift 2
    done
    u32 0
}
values=$(mktemp -d)
trap 'rm -rf "$values"' EXIT
printf true > "$values/true"
printf false > "$values/false"
{ printf '\3\0\0\0'; zeros 40; } | base64 -w0 > "$values/heartbeat"
dir=$(dirname "$0")/corpus/page_data
store 1.0NeverRate "$values/true" data "$dir/played.txt" > "$out/played"
store data "$dir/fresh.txt" > "$out/fresh"
store 1.0NeverRate "$values/false" _manager_data_ "$values/heartbeat" data "$dir/damaged.txt" > "$out/with_heartbeat"
store > "$out/empty"
