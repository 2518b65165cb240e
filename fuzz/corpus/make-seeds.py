#!/usr/bin/env python3
"""Writes the seeds of fuzz/corpus that are not copies: small archives that each take one refusal
path of the unpack routine, and module documents from the sample content and tests/movie/data.

Run from the repository root after a build that wrote the sample content:
  python3 fuzz/corpus/make-seeds.py build/asan/sample-content
The archives from the real zip writers are plain copies of tests/zip/fixtures (see its README).
"""
import base64
import io
import json
import stat
import sys
import wave
import zipfile
import zlib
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


# Every call of the script API (tests/movie's binding table test holds the seeds to that), with a
# picture and a sound to use: the fuzzed run taps the first button of each, so "go" takes
# on_tap's calls and the draggable "ball" a drop.
def png(width, height, rgba):
    def chunk(kind, data):
        return (len(data).to_bytes(4, "big") + kind + data +
                zlib.crc32(kind + data).to_bytes(4, "big"))
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 6, 0, 0, 0])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def wav(samples):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(int(s).to_bytes(2, "little", signed=True) for s in samples))
    return out.getvalue()


def data(kind, content):
    return "data:" + kind + ";base64," + base64.b64encode(content).decode()


assets = {"dot": data("image/png", png(2, 2, (200, 40, 40, 255))),
          "tick": data("audio/wav", wav([0, 8000, -8000, 4000, -4000, 0] * 8))}
(movie / "every_call.movie").write_bytes(compact({
    "movie": 1, "width": 800, "height": 600, "frames": 30, "assets": assets,
    "script": "print(movie.frame(), movie.frames(), app.elapsed())\n"
              "movie.button('go', 10, 10, 100, 40, 'go')\n"
              "movie.label('note', 400, 100, 'note')\n"
              "movie.picture('dot', 'dot', 200, 200, 40, 40)\n"
              "movie.entry('answer', 300, 300, 120, 50)\n"
              "movie.drag('dot', true)\n"
              "movie.move('note', 400, 120)\n"
              "movie.mark('answer', 'none')\n"
              "function on_frame(n)\n"
              "  if n == 2 then movie.stop() movie.play() end\n"
              "  if n == 3 and movie.frames() > 20 then movie.go(movie.frames() - 5) end\n"
              "end\n"
              "function on_second(s) movie.label('clock', 90, 40, tostring(s)) end\n"
              "function on_entry(name, text)\n"
              "  movie.mark(name, tonumber(text) == 1 and 'right' or 'wrong') end\n"
              "function on_tap(name)\n"
              "  movie.sound('tick') movie.mark(name, 'right') movie.drag('dot', false)\n"
              "  movie.remove('note') app.evaluate(0, 30, 30, 60, 60, 90, 90, 0) app.home() end"}))
(movie / "drop.movie").write_bytes(compact({
    "movie": 1, "width": 800, "height": 600, "frames": 30, "assets": assets,
    "script": "movie.button('ball', 100, 100, 80, 80, 'o')\n"
              "movie.picture('target', 'dot', 500, 300, 100, 100)\n"
              "movie.drag('ball', true)\n"
              "function on_drop(name, x, y)\n"
              "  if x > 500 then movie.mark(name, 'right') else movie.mark(name, 'wrong') end\n"
              "  print('dropped', name, x, y) movie.move(name, x, y) movie.sound('tick') end"}))
