"""Writes embedded_picture.movie: a module whose animation shows one image asset, embedded as a
"data:" address, a PNG of 20000 x 20000 one-bit pixels in 48 KB (tests/picture/fixtures); the
vector library decoded it in full at load, 3 GB. Run from this folder."""
import base64
import json

with open("../../picture/fixtures/huge-20000x20000.png", "rb") as f:
    picture = base64.b64encode(f.read()).decode()


def still(v):
    return {"a": 0, "k": v}


animation = {
    "v": "5.5.2", "fr": 30, "ip": 0, "op": 10, "w": 100, "h": 100,
    "assets": [{"id": "image_0", "w": 20000, "h": 20000, "u": "", "e": 1,
                "p": "data:image/png;base64," + picture}],
    "layers": [{"ty": 2, "ind": 1, "refId": "image_0", "ip": 0, "op": 10, "st": 0,
                "ks": {"o": still(100), "r": still(0), "p": still([0, 0, 0]),
                       "a": still([0, 0, 0]), "s": still([1, 1, 100])}}],
}
with open("embedded_picture.movie", "w") as out:
    json.dump({"movie": 1, "width": 100, "height": 100, "animation": animation}, out)
