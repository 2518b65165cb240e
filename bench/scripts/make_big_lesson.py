#!/usr/bin/env python3
"""Writes the large lesson archive of the whole-process benchmark: 2,000 files under the lesson
folder (by default "f3/", the ready marker of olum's lesson 3), 200 MiB unpacked, half text-like
and half random, a quarter of them stored, about 134 MiB packed. The content follows from a fixed
seed, so every run writes the same files, and the same archive with the same zlib. --entries
and --unpacked make another of the same kind: 36 entries of 7.5 MB in all pack to about 5 MB."""

import argparse
import random
import zipfile

ENTRIES = 2000
UNPACKED = 200 << 20
# Words drawn evenly from a vocabulary of this size deflate to about a third, which with the
# random half brings the archive to about 134 MiB.
VOCABULARY = 800


def text_like(rng, size, vocabulary):
    words = rng.choices(vocabulary, k=size // 5 + 16)
    data = " ".join(words).encode("ascii")
    while len(data) < size:
        data += b" " + data
    return data[:size]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("archive")
    parser.add_argument("--folder", default="f3")
    parser.add_argument("--entries", type=int, default=ENTRIES)
    parser.add_argument("--unpacked", type=int, default=UNPACKED, help="bytes in all")
    args = parser.parse_args()

    rng = random.Random(20261223)
    letters = "abcdefghijklmnopqrstuvwxyz"
    vocabulary = ["".join(rng.choice(letters) for _ in range(rng.randint(2, 10)))
                  for _ in range(VOCABULARY)]
    base, extra = divmod(args.unpacked, args.entries)
    with zipfile.ZipFile(args.archive, "w") as archive:
        for i in range(args.entries):
            size = base + (1 if i < extra else 0)
            # Per four entries: text deflated, random stored, text deflated, random deflated.
            kind = i % 4
            if kind in (0, 2):
                data, name, method = text_like(rng, size, vocabulary), "txt", zipfile.ZIP_DEFLATED
            else:
                data, name = rng.randbytes(size), "bin"
                method = zipfile.ZIP_STORED if kind == 1 else zipfile.ZIP_DEFLATED
            info = zipfile.ZipInfo(f"{args.folder}/part{i // 100:02d}/{i:04d}.{name}",
                                   date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = method
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compress_type=method, compresslevel=6)


if __name__ == "__main__":
    main()
