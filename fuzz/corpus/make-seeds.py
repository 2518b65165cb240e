#!/usr/bin/env python3
"""Writes the seeds of fuzz/corpus that are not copies: small archives that each take one refusal
path of the unpack routine, and module documents from the sample content and tests/movie/data.

Run from the repository root after a build that wrote the sample content:
  python3 fuzz/corpus/make-seeds.py build/asan/sample-content
The archives from the real zip writers are plain copies of tests/zip/fixtures (see its README).
"""
import io
import json
import stat
import sys
import zipfile
from pathlib import Path

here = Path(__file__).resolve().parent
unpack = here / "unpack"
movie = here / "movie"
date = (2024, 1, 2, 3, 4, 6)


def archive(name, entries):
    """entries: (name, bytes, method, unix mode or None)"""
    with zipfile.ZipFile(unpack / name, "w") as z:
        for entry, data, method, mode in entries:
            info = zipfile.ZipInfo(entry, date)
            info.compress_type = method
            if mode is not None:
                info.create_system = 3
                info.external_attr = mode << 16
            z.writestr(info, data)


S, D = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
archive("escapes.zip", [("f3/", b"", S, None), ("f3/a.movie", b"a", S, None),
                        ("../outside", b"x", S, None), ("/absolute", b"x", S, None),
                        ("f3/../../up", b"x", S, None), ("f3\\..\\..\\win", b"x", S, None)])
archive("symlink.zip", [("f3/", b"", S, None),
                        ("f3/link", b"/etc", S, stat.S_IFLNK | 0o777),
                        ("f3/link/passwd", b"x", S, None)])
archive("no_marker.zip", [("f4/", b"", S, None), ("f4/a.movie", b"a", D, None)])
archive("bomb_small.zip", [("f3/", b"", S, None), ("f3/zeros.movie", bytes(1 << 20), D, None)])
archive("staging_name.zip", [("f3/", b"", S, None), (".f3.zip.unpacking/f3/a.movie", b"a", S, None)])
archive("file_and_folder.zip", [("f3", b"file", S, None), ("f3/a.movie", b"a", S, None)])
(unpack / "empty.zip").write_bytes(b"PK\x05\x06" + bytes(18))


def compact(document):
    return json.dumps(document, ensure_ascii=False, separators=(",", ":")).encode()


if len(sys.argv) > 1:
    content = Path(sys.argv[1]) / "quillora" / "grd06"
    for lesson, module in [("olum/sher/sh_olum2.movie.zip", "sh_olum2.movie"),
                           ("olum/f3.zip", "f3/o_f3_i1.movie")]:
        with zipfile.ZipFile(content / lesson) as z:
            document = json.loads(z.read(module))
        (movie / Path(module).name).write_bytes(compact(document))

ball = json.loads((here / ".." / ".." / "tests" / "movie" / "data" / "ball.json").read_text())
(movie / "ball.movie").write_bytes(compact({"movie": 1, "width": ball["w"], "height": ball["h"],
                                            "animation": ball}))
# The Lottie features the vector library builds most from: a group with a repeater, a mask, a
# dashed and trimmed stroke, a gradient, and a precomposition used twice.
still = lambda v: {"a": 0, "k": v}
transform = {"o": still(100), "r": still(0), "p": still([0, 0, 0]), "a": still([0, 0, 0]),
             "s": still([100, 100, 100])}
square = [{"ty": "rc", "p": still([20, 20]), "s": still([10, 10]), "r": still(2)},
          {"ty": "fl", "c": still([1, 0, 0, 1]), "o": still(100)}]
repeated = {"ty": "gr", "it": square + [
    {"ty": "rp", "c": still(3), "o": still(0),
     "tr": {"ty": "tr", "p": still([12, 0]), "a": still([0, 0]), "s": still([100, 100]),
            "r": still(0), "so": still(100), "eo": still(50)}},
    {"ty": "tr", "p": still([0, 0]), "a": still([0, 0]), "s": still([100, 100]), "r": still(0),
     "o": still(100)}]}
stroked = [{"ty": "el", "p": still([50, 60]), "s": still([30, 30])},
           {"ty": "tm", "s": still(0), "e": {"a": 1, "k": [{"t": 0, "s": [0]}, {"t": 9, "s": [100]}]},
            "o": still(0)},
           {"ty": "st", "c": still([0, 0, 1, 1]), "o": still(100), "w": still(3), "lc": 2, "lj": 2,
            "d": [{"n": "d", "v": still(4)}, {"n": "g", "v": still(2)}]},
           {"ty": "gf", "t": 1, "s": still([0, 0]), "e": still([100, 0]),
            "g": {"p": 2, "k": still([0, 1, 1, 0, 1, 0, 0, 1])}, "o": still(100)}]
mask = {"mode": "a", "o": still(100),
        "pt": still({"i": [[0, 0]] * 4, "o": [[0, 0]] * 4, "v": [[0, 0], [90, 0], [90, 90], [0, 90]],
                     "c": True})}
layer = lambda index, shapes, **extra: dict({"ty": 4, "ind": index, "ip": 0, "op": 10, "st": 0,
                                             "ks": transform, "shapes": shapes}, **extra)
precomp = lambda index: {"ty": 0, "refId": "inner", "ind": index, "ip": 0, "op": 10, "st": 0,
                         "ks": transform, "w": 100, "h": 100}
(movie / "features.movie").write_bytes(compact({
    "movie": 1, "width": 100, "height": 100,
    "animation": {"v": "5.5.2", "fr": 30, "ip": 0, "op": 10, "w": 100, "h": 100,
                  "assets": [{"id": "inner", "layers": [layer(1, stroked)]}],
                  "layers": [layer(1, [repeated], hasMask=True, masksProperties=[mask]),
                             precomp(2), precomp(3)]}}))
(movie / "script_only.movie").write_bytes(compact({
    "movie": 1, "width": 800, "height": 600, "frames": 30,
    "script": "movie.button('b', 10, 10, 100, 40, 'go')\n"
              "function on_frame(n) movie.label('l', 400, 300, tostring(n)) end\n"
              "function on_tap(name) local s = ('ab'):rep(8) print(s:find('b+a'), s:gsub('a', '%0%0'))\n"
              "  app.evaluate(1, 2, 3) app.home() end"}))
