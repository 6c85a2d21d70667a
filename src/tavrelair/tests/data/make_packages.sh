#!/bin/sh
# Makes the 7z fixtures of the package reader tests in the folder given as $1, with p7zip's 7z:
#   solid.7z    one solid block: a text, an empty file, a non-ASCII name, a folder with a binary entry
#   notsolid.7z the same files, one block per file
#   damaged.7z  solid.7z with its end cut off (the archive database lives there)
#   big.7z      solid.7z's names plus two incompressible 1 MiB entries in one solid block
#   stored.7z   one stored (uncompressed) entry of 5000 bytes with a plain archive database, for forge_size.py
set -eu
# 7z reads file names in the locale's encoding.
export LC_ALL=C.UTF-8
out="$1"
work="$out/files"
rm -rf "$work"
mkdir -p "$work/assemblies/content"
printf '<package asmuid="1"/>' > "$work/assemblies/content/desc.xml"
: > "$work/empty.bin"
name="$(printf 'caf\303\251-\346\227\245\346\234\254.txt')"
printf 'caf\303\251 au lait' > "$work/$name"
python3 -c "import sys; sys.stdout.buffer.write(bytes(range(256)) * 800)" > "$work/assemblies/blob.bin"
python3 -c "import random, sys; sys.stdout.buffer.write(random.Random(1).randbytes(1 << 20))" > "$work/random1.bin"
python3 -c "import random, sys; sys.stdout.buffer.write(random.Random(2).randbytes(1 << 20))" > "$work/random2.bin"
python3 -c "import sys; sys.stdout.buffer.write(bytes(i % 251 for i in range(5000)))" > "$work/stored.bin"
cd "$work"
7z a -t7z -ms=on -mx=5 "$out/solid.7z" assemblies empty.bin "$name" > /dev/null
7z a -t7z -ms=off "$out/notsolid.7z" assemblies empty.bin "$name" > /dev/null
7z a -t7z -ms=on -mx=1 "$out/big.7z" random1.bin random2.bin > /dev/null
7z a -t7z -m0=Copy -mhc=off "$out/stored.7z" stored.bin > /dev/null
size=$(stat -c %s "$out/solid.7z")
head -c $((size - 40)) "$out/solid.7z" > "$out/damaged.7z"
