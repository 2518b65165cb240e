#!/usr/bin/python3
"""Draws the science lessons' pictures (plain shapes, no words) into this folder.

Run with Debian's python3 and python3-cairo: /usr/bin/python3 draw.py
Each picture is a function named after its file; the PNGs are committed beside this script.
"""
import math
import os

import cairo

W, H = 400, 300
HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = {}


def picture(fn):
    PICTURES[fn.__name__] = fn
    return fn


def rgb(c, hexcolour):
    h = hexcolour.lstrip("#")
    c.set_source_rgb(int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255)


def fill(c, colour, stroke=None, width=2):
    rgb(c, colour)
    if stroke:
        c.fill_preserve()
        rgb(c, stroke)
        c.set_line_width(width)
        c.stroke()
    else:
        c.fill()


def line(c, x1, y1, x2, y2, colour="#333333", width=3):
    c.move_to(x1, y1)
    c.line_to(x2, y2)
    rgb(c, colour)
    c.set_line_width(width)
    c.stroke()


def circle(c, x, y, r, colour, stroke=None, width=2):
    c.new_path()
    c.arc(x, y, r, 0, 2 * math.pi)
    fill(c, colour, stroke, width)


def ellipse(c, x, y, rx, ry, colour, stroke=None, width=2, angle=0):
    c.save()
    c.translate(x, y)
    c.rotate(angle)
    c.scale(rx, ry)
    c.new_path()
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.restore()
    fill(c, colour, stroke, width)


def rect(c, x, y, w, h, colour, stroke=None, width=2):
    c.new_path()
    c.rectangle(x, y, w, h)
    fill(c, colour, stroke, width)


def poly(c, points, colour, stroke=None, width=2):
    c.new_path()
    c.move_to(*points[0])
    for p in points[1:]:
        c.line_to(*p)
    c.close_path()
    fill(c, colour, stroke, width)


def arrow(c, x1, y1, x2, y2, colour="#333333", width=4, head=12):
    line(c, x1, y1, x2, y2, colour, width)
    a = math.atan2(y2 - y1, x2 - x1)
    poly(c, [(x2, y2),
             (x2 - head * math.cos(a - 0.45), y2 - head * math.sin(a - 0.45)),
             (x2 - head * math.cos(a + 0.45), y2 - head * math.sin(a + 0.45))], colour)


def background(c, colour="#fdfbf3"):
    rect(c, 0, 0, W, H, colour)


# ---- the pictures, lesson by lesson ----

@picture
def steps(c):
    # five stairs: look, ask, guess, test, conclude
    colours = ["#8ecae6", "#90be6d", "#f9c74f", "#f8961e", "#f94144"]
    for i, col in enumerate(colours):
        x = 30 + i * 70
        top = 250 - (i + 1) * 40
        rect(c, x, top, 70, 280 - top, col, "#555555")
    # eye
    ellipse(c, 65, 190, 24, 12, "#ffffff", "#333333")
    circle(c, 65, 190, 7, "#333333")
    # question: a hook and a dot
    c.new_path()
    c.arc(135, 140, 12, math.pi, 2.2 * math.pi)
    rgb(c, "#333333")
    c.set_line_width(5)
    c.stroke()
    line(c, 142, 151, 135, 160, "#333333", 5)
    circle(c, 135, 170, 3.5, "#333333")
    # bulb
    circle(c, 205, 105, 16, "#fff3b0", "#333333")
    rect(c, 198, 120, 14, 10, "#888888")
    # flask
    poly(c, [(268, 45), (282, 45), (282, 60), (298, 92), (252, 92), (268, 60)], "#bde0fe", "#333333")
    # tick
    c.new_path()
    c.move_to(330, 45)
    c.line_to(343, 58)
    c.line_to(366, 30)
    rgb(c, "#1b4332")
    c.set_line_width(7)
    c.stroke()


@picture
def crater(c):
    # three tubs of flour, a marble dropped from three heights, wider pits for higher drops
    for i, (h, pit) in enumerate([(60, 12), (110, 20), (160, 28)]):
        x = 70 + i * 130
        rect(c, x - 50, 230, 100, 50, "#c8a27a", "#6b4f35")
        ellipse(c, x, 232, 50, 8, "#f5f0e6", "#6b4f35")
        ellipse(c, x, 233, pit, 4, "#d9cfc0")
        circle(c, x, 225 - h, 9, "#4361ee", "#222222")
        for y in range(235 - h, 222, 12):
            line(c, x, y, x, y + 5, "#999999", 2)
        line(c, x - 45, 225 - h, x - 30, 225 - h, "#222222", 2)


@picture
def writing_old(c):
    # a clay tablet, a papyrus scroll and a stack of paper
    rect(c, 30, 80, 100, 140, "#b5651d", "#6b3a10")
    for y in range(100, 210, 16):
        line(c, 42, y, 118, y, "#6b3a10", 2)
    rect(c, 160, 100, 90, 110, "#e9d8a6", "#8d6e36")
    ellipse(c, 160, 155, 10, 58, "#d4b483", "#8d6e36")
    ellipse(c, 250, 155, 10, 58, "#d4b483", "#8d6e36")
    for y in range(115, 200, 14):
        line(c, 172, y, 238, y, "#8d6e36", 1.5)
    for k in range(5):
        rect(c, 280 + k * 3, 90 + k * 6, 90, 120, "#ffffff", "#777777", 1.5)


@picture
def paper_steps(c):
    # tree, wood chips, pulp pot, paper roll, joined by arrows
    rect(c, 37, 170, 16, 60, "#7f5539")
    circle(c, 45, 140, 35, "#52b788")
    for (x, y) in [(125, 200), (140, 190), (132, 212), (150, 206), (118, 214)]:
        rect(c, x, y, 14, 8, "#ddb892", "#7f5539", 1)
    poly(c, [(205, 170), (265, 170), (258, 230), (212, 230)], "#adb5bd", "#495057")
    ellipse(c, 235, 172, 30, 7, "#f1f3f5", "#495057")
    for x in (222, 236, 250):
        c.new_path()
        c.move_to(x, 160)
        c.curve_to(x - 6, 150, x + 6, 142, x, 130)
        rgb(c, "#999999")
        c.set_line_width(2)
        c.stroke()
    rect(c, 300, 185, 70, 40, "#ffffff", "#777777")
    ellipse(c, 300, 205, 10, 20, "#f8f9fa", "#777777")
    ellipse(c, 300, 205, 4, 8, "#ced4da")
    for x1 in (85, 170, 272):
        arrow(c, x1, 200, x1 + 22, 200, "#e76f51", 3, 10)


@picture
def natural_made(c):
    # natural: a cotton boll and a ball of wool; made: a plastic bottle
    circle(c, 70, 140, 22, "#ffffff", "#adb5bd")
    circle(c, 52, 160, 20, "#ffffff", "#adb5bd")
    circle(c, 88, 160, 20, "#ffffff", "#adb5bd")
    poly(c, [(55, 178), (85, 178), (70, 200)], "#6a994e")
    line(c, 70, 200, 70, 240, "#6a994e", 4)
    circle(c, 185, 170, 40, "#e5989b", "#6d597a")
    for k in range(-3, 4):
        line(c, 150, 170 + k * 9, 220, 165 + k * 11, "#b5838d", 2)
    rect(c, 300, 110, 50, 120, "#a9def9", "#4895ef")
    rect(c, 313, 85, 24, 25, "#a9def9", "#4895ef")
    rect(c, 310, 75, 30, 12, "#4361ee")
    line(c, 260, 60, 260, 260, "#999999", 2)


@picture
def rods(c):
    # a metal bar, a wooden block and a plastic cup
    rect(c, 30, 150, 110, 30, "#adb5bd", "#495057")
    line(c, 35, 157, 130, 157, "#e9ecef", 3)
    rect(c, 165, 130, 80, 60, "#ddb892", "#7f5539")
    for y in (145, 160, 175):
        c.new_path()
        c.move_to(170, y)
        c.curve_to(190, y - 6, 215, y + 6, 240, y)
        rgb(c, "#7f5539")
        c.set_line_width(1.5)
        c.stroke()
    poly(c, [(280, 120), (360, 120), (350, 200), (290, 200)], "#ffadad", "#d00000")


@picture
def float_sink(c):
    # a glass of water: the wood floats, the iron lies at the bottom
    rect(c, 120, 70, 160, 200, "#ffffff")
    rect(c, 120, 120, 160, 150, "#caf0f8")
    line(c, 120, 70, 120, 270, "#555555", 3)
    line(c, 280, 70, 280, 270, "#555555", 3)
    line(c, 120, 270, 280, 270, "#555555", 3)
    rect(c, 140, 105, 50, 22, "#ddb892", "#7f5539")
    rect(c, 215, 245, 45, 22, "#6c757d", "#343a40")


@picture
def wire(c):
    # a copper wire, its plastic cover cut back at the end
    rect(c, 40, 135, 250, 30, "#e63946", "#9d0208")
    for k in range(4):
        line(c, 290, 140 + k * 7, 360, 140 + k * 7, "#d4a373", 4)
    ellipse(c, 290, 150, 6, 15, "#d4a373", "#9c6644")


@picture
def recycle(c):
    # three arrows chasing each other round a circle
    cx, cy, r = 200, 150, 90
    for k in range(3):
        a0 = k * 2 * math.pi / 3 - math.pi / 2 + 0.25
        a1 = a0 + 2 * math.pi / 3 - 0.5
        c.new_path()
        c.arc(cx, cy, r, a0, a1)
        rgb(c, "#2d6a4f")
        c.set_line_width(16)
        c.stroke()
        x, y = cx + r * math.cos(a1), cy + r * math.sin(a1)
        t = a1 + math.pi / 2
        poly(c, [(x + 22 * math.cos(t), y + 22 * math.sin(t)),
                 (x + 18 * math.cos(t - math.pi / 2), y + 18 * math.sin(t - math.pi / 2)),
                 (x + 18 * math.cos(t + math.pi / 2), y + 18 * math.sin(t + math.pi / 2))], "#2d6a4f")


def earth(c, highlight=None):
    # a cross-section through the Earth; the crust is drawn thicker than it is, to be seen
    cx, cy = 200, 150
    layers = [("crust", 135, "#6f4e37"), ("mantle", 120, "#e76f51"),
              ("outer", 70, "#f4a261"), ("inner", 34, "#ffd166")]
    for name, r, col in layers:
        if highlight and name not in highlight:
            col = "#e9ecef"
        circle(c, cx, cy, r, col, "#444444", 2)


@picture
def earth_layers(c):
    earth(c)


@picture
def layer_crust(c):
    earth(c, {"crust"})


@picture
def layer_mantle(c):
    earth(c, {"mantle"})


@picture
def layer_core(c):
    earth(c, {"outer", "inner"})


@picture
def rock_layers(c):
    # layers of sedimentary rock with a shell fossil in one of them
    cols = ["#e9c46a", "#f4a261", "#d4a373", "#bc6c25", "#e9c46a", "#a98467"]
    for i, col in enumerate(cols):
        y = 60 + i * 35
        c.new_path()
        c.move_to(20, y)
        c.curve_to(130, y - 8, 260, y + 8, 380, y)
        c.line_to(380, y + 35)
        c.curve_to(260, y + 43, 130, y + 27, 20, y + 35)
        c.close_path()
        fill(c, col, "#6b4f35", 1)
    c.new_path()
    for k in range(40):
        a = k * 0.35
        r = 2 + a * 1.6
        c.line_to(250 + r * math.cos(a), 192 + r * math.sin(a))
    rgb(c, "#3a2a1a")
    c.set_line_width(2.5)
    c.stroke()


@picture
def convection(c):
    # a pot on a flame: the water rises in the middle and sinks at the sides
    poly(c, [(90, 90), (310, 90), (300, 240), (100, 240)], "#dee2e6", "#495057", 3)
    rect(c, 103, 110, 194, 125, "#caf0f8")
    for side in (-1, 1):
        c.new_path()
        c.move_to(200 + side * 10, 220)
        c.curve_to(200 + side * 10, 140, 200 + side * 80, 120, 200 + side * 75, 170)
        rgb(c, "#e63946")
        c.set_line_width(4)
        c.stroke()
        arrow(c, 200 + side * 75, 170, 200 + side * 72, 205, "#457b9d", 4, 10)
    for x in range(150, 260, 25):
        poly(c, [(x, 280), (x + 10, 250), (x + 20, 280)], "#f77f00")


@picture
def seismogram(c):
    # the zigzag line a seismometer draws: calm, a strong shake, calm again
    rect(c, 20, 60, 360, 180, "#ffffff", "#adb5bd")
    c.new_path()
    c.move_to(30, 150)
    x = 30
    k = 0
    while x < 370:
        amp = 4 if x < 140 or x > 300 else 70 * math.exp(-((x - 190) / 45) ** 2) + 4
        c.line_to(x, 150 + (amp if k % 2 else -amp))
        x += 5
        k += 1
    rgb(c, "#d00000")
    c.set_line_width(2)
    c.stroke()


@picture
def volcano(c):
    # a volcano: the magma below, the lava on its side, ash above
    rect(c, 0, 230, W, 70, "#bc6c25")
    poly(c, [(60, 240), (170, 80), (230, 80), (340, 240)], "#6c584c", "#3d2f28")
    ellipse(c, 200, 265, 70, 22, "#e85d04", "#9d0208")
    poly(c, [(193, 250), (207, 250), (207, 85), (193, 85)], "#f48c06")
    poly(c, [(170, 82), (230, 82), (250, 130), (235, 140), (215, 100), (200, 95)], "#ff6d00")
    for (x, y, r) in [(190, 55, 22), (215, 40, 26), (240, 55, 20), (205, 20, 18)]:
        circle(c, x, y, r, "#adb5bd")


@picture
def push(c):
    # a box pushed along the floor, the push drawn as an arrow
    rect(c, 0, 230, W, 70, "#e9edc9")
    rect(c, 200, 130, 110, 100, "#ddb892", "#7f5539", 3)
    arrow(c, 70, 180, 190, 180, "#d00000", 8, 22)
    arrow(c, 250, 260, 340, 260, "#1d3557", 3, 10)


@picture
def ball_turn(c):
    # a ball comes in, meets a racket and goes off in a new direction
    ellipse(c, 230, 150, 30, 45, "#e63946", "#6a040f", 3)
    rect(c, 226, 193, 8, 70, "#7f5539")
    for i, t in enumerate([0.0, 0.25, 0.5, 0.75]):
        circle(c, 40 + 160 * t, 230 - 90 * t, 5, "#ffb703")
    for t in [0.25, 0.5, 0.75, 1.0]:
        circle(c, 200 - 120 * t, 150 - 90 * t, 5, "#ffb703")
    circle(c, 80, 60, 12, "#ffb703", "#fb8500")
    arrow(c, 170, 130, 110, 85, "#333333", 3, 10)


@picture
def magnet(c):
    # a horseshoe magnet pulls nails across a gap
    c.new_path()
    c.arc(130, 150, 60, math.pi / 2, 3 * math.pi / 2)
    rgb(c, "#d00000")
    c.set_line_width(36)
    c.stroke()
    rect(c, 130, 72, 50, 36, "#adb5bd")
    rect(c, 130, 192, 50, 36, "#adb5bd")
    for (y, a) in [(95, -0.2), (150, 0.0), (205, 0.2)]:
        c.save()
        c.translate(290, y)
        c.rotate(a)
        rect(c, -40, -4, 80, 8, "#6c757d")
        rect(c, -44, -9, 8, 18, "#6c757d")
        c.restore()
    for y in (100, 150, 200):
        line(c, 195, y, 230, y, "#f4a261", 2)


@picture
def spring_scale(c):
    # a spring balance holding a weight
    rect(c, 180, 20, 40, 8, "#495057")
    rect(c, 170, 28, 60, 150, "#e9ecef", "#495057")
    c.new_path()
    for k in range(80):
        y = 40 + k * 1.3
        c.line_to(200 + 14 * math.sin(k * 0.9), y)
    rgb(c, "#6c757d")
    c.set_line_width(2)
    c.stroke()
    for y in range(40, 175, 15):
        line(c, 172, y, 182, y, "#495057", 1.5)
    line(c, 175, 145, 225, 145, "#d00000", 3)
    line(c, 200, 145, 200, 200, "#495057", 3)
    poly(c, [(175, 200), (225, 200), (240, 260), (160, 260)], "#343a40")


@picture
def design_cycle(c):
    # a loop of four steps: idea, drawing, building, testing
    cx, cy, r = 200, 150, 100
    c.new_path()
    c.arc(cx, cy, r, 0, 2 * math.pi)
    rgb(c, "#adb5bd")
    c.set_line_width(6)
    c.stroke()
    for k in range(4):
        a = k * math.pi / 2 - math.pi / 4
        arrow(c, cx + r * math.cos(a - 0.05), cy + r * math.sin(a - 0.05),
              cx + r * math.cos(a + 0.02), cy + r * math.sin(a + 0.02), "#adb5bd", 6, 18)
    # idea: a bulb at the top
    circle(c, 200, 50, 22, "#fff3b0", "#333333")
    rect(c, 192, 70, 16, 10, "#888888")
    # drawing: a pencil on the right
    c.save()
    c.translate(300, 150)
    c.rotate(-0.6)
    rect(c, -30, -7, 50, 14, "#f9c74f", "#333333")
    poly(c, [(20, -7), (34, 0), (20, 7)], "#ddb892", "#333333")
    c.restore()
    # building: a hammer at the bottom
    rect(c, 196, 230, 8, 45, "#7f5539")
    rect(c, 180, 222, 40, 14, "#6c757d")
    # testing: a tick on the left
    c.new_path()
    c.move_to(85, 150)
    c.line_to(98, 165)
    c.line_to(120, 132)
    rgb(c, "#2d6a4f")
    c.set_line_width(7)
    c.stroke()


@picture
def toy_car(c):
    # a toy car driven by a balloon: the air rushes out backwards, the car rolls forwards
    rect(c, 0, 255, W, 45, "#e9edc9")
    rect(c, 110, 160, 190, 50, "#4895ef", "#1d3557", 3)
    line(c, 140, 225, 260, 225, "#495057", 4)
    for x in (140, 260):
        circle(c, x, 225, 30, "#343a40", "#212529", 2)
        circle(c, x, 225, 8, "#ced4da")
    # the balloon on the roof, its neck pointing backwards
    ellipse(c, 215, 120, 48, 36, "#e63946", "#9d0208", 2)
    poly(c, [(170, 128), (120, 138), (120, 146), (172, 138)], "#f4a261", "#9d0208")
    for y in (130, 142, 154):
        line(c, 105, y, 70, y, "#adb5bd", 3)
    arrow(c, 315, 100, 375, 100, "#2d6a4f", 5, 14)


def sun(c, x, y, r):
    for k in range(12):
        a = k * math.pi / 6
        line(c, x + (r + 6) * math.cos(a), y + (r + 6) * math.sin(a),
             x + (r + 20) * math.cos(a), y + (r + 20) * math.sin(a), "#f77f00", 4)
    circle(c, x, y, r, "#ffd60a", "#f77f00")


def bulb(c, x, y, r, lit=True):
    if lit:
        for k in range(8):
            a = k * math.pi / 4 - math.pi / 2
            line(c, x + (r + 8) * math.cos(a), y + (r + 8) * math.sin(a),
                 x + (r + 22) * math.cos(a), y + (r + 22) * math.sin(a), "#ffb703", 3)
    circle(c, x, y, r, "#fff3b0" if lit else "#ffffff", "#333333")
    rect(c, x - r * 0.45, y + r * 0.85, r * 0.9, r * 0.6, "#888888", "#333333", 1)


@picture
def energy_forms(c):
    # light, sound, heat, motion and a battery
    sun(c, 70, 80, 28)
    # a loudspeaker with sound waves
    rect(c, 230, 60, 20, 40, "#495057")
    poly(c, [(250, 60), (280, 40), (280, 120), (250, 100)], "#6c757d")
    for r in (20, 34, 48):
        c.new_path()
        c.arc(285, 80, r, -0.6, 0.6)
        rgb(c, "#4361ee")
        c.set_line_width(3)
        c.stroke()
    # a battery
    rect(c, 40, 190, 90, 44, "#2d6a4f", "#1b4332")
    rect(c, 130, 203, 10, 18, "#adb5bd")
    line(c, 60, 212, 76, 212, "#ffffff", 4)
    line(c, 98, 212, 114, 212, "#ffffff", 4)
    line(c, 106, 204, 106, 220, "#ffffff", 4)
    # a rolling wheel with speed lines
    circle(c, 300, 210, 32, "#adb5bd", "#333333", 3)
    circle(c, 300, 210, 6, "#333333")
    for y in (195, 210, 225):
        line(c, 230, y, 255, y, "#999999", 3)


@picture
def lamp(c):
    # a lit bulb giving light and warmth
    bulb(c, 200, 130, 50)
    for x in (120, 280):
        c.new_path()
        c.move_to(x, 240)
        for k in range(6):
            c.line_to(x + (8 if k % 2 else -8), 240 - (k + 1) * 10)
        rgb(c, "#e63946")
        c.set_line_width(3)
        c.stroke()


@picture
def sun_plant(c):
    # the sun shines on a wheat plant; a rabbit eats it
    sun(c, 70, 70, 30)
    rect(c, 0, 250, W, 50, "#a98467")
    for x in (200, 220, 240):
        line(c, x, 250, x, 140, "#6a994e", 3)
        for y in range(140, 180, 10):
            ellipse(c, x - 4, y, 4, 7, "#e9c46a", angle=-0.4)
            ellipse(c, x + 4, y, 4, 7, "#e9c46a", angle=0.4)
    arrow(c, 105, 100, 185, 150, "#f77f00", 3, 10)
    ellipse(c, 320, 228, 34, 22, "#ced4da", "#6c757d")
    circle(c, 290, 208, 15, "#ced4da", "#6c757d")
    ellipse(c, 283, 180, 5, 16, "#ced4da", "#6c757d", angle=-0.2)
    ellipse(c, 295, 180, 5, 16, "#ced4da", "#6c757d", angle=0.2)
    circle(c, 285, 205, 2.5, "#222222")
    arrow(c, 250, 210, 272, 210, "#2d6a4f", 3, 10)


@picture
def wind_turbine(c):
    # a wind turbine and a solar panel in a field
    rect(c, 0, 250, W, 50, "#b7e4c7")
    poly(c, [(150, 250), (160, 90), (166, 90), (176, 250)], "#e9ecef", "#6c757d")
    for k in range(3):
        a = k * 2 * math.pi / 3 - math.pi / 2 + 0.3
        c.save()
        c.translate(163, 88)
        c.rotate(a)
        poly(c, [(0, -4), (80, -2), (80, 2), (0, 6)], "#ffffff", "#6c757d")
        c.restore()
    circle(c, 163, 88, 7, "#adb5bd", "#6c757d")
    poly(c, [(250, 240), (360, 240), (340, 180), (270, 180)], "#1d3557", "#ced4da")
    for k in range(1, 3):
        line(c, 270 + k * 23, 180, 250 + k * 37, 240, "#ced4da", 1.5)
    line(c, 260, 210, 350, 210, "#ced4da", 1.5)
    sun(c, 340, 60, 22)


@picture
def microscope(c):
    # a school microscope
    poly(c, [(120, 260), (280, 260), (270, 240), (130, 240)], "#343a40")
    c.new_path()
    c.arc(200, 170, 70, math.pi * 0.55, math.pi * 1.25)
    rgb(c, "#495057")
    c.set_line_width(16)
    c.stroke()
    rect(c, 150, 185, 110, 10, "#343a40")
    rect(c, 190, 175, 30, 10, "#bde0fe", "#495057", 1)
    c.save()
    c.translate(215, 110)
    c.rotate(0.35)
    rect(c, -14, -70, 28, 110, "#6c757d", "#343a40")
    rect(c, -10, -90, 20, 22, "#343a40")
    rect(c, -9, 40, 18, 18, "#adb5bd", "#343a40")
    c.restore()
    circle(c, 205, 225, 8, "#ffd60a", "#343a40")


@picture
def magnifier(c):
    circle(c, 170, 130, 70, "#e0fbfc", "#343a40", 10)
    c.save()
    c.translate(225, 185)
    c.rotate(math.pi / 4)
    rect(c, 0, -12, 110, 24, "#7f5539", "#3d2f28")
    c.restore()
    ellipse(c, 145, 105, 18, 9, "#ffffff", angle=-0.6)


@picture
def telescope(c):
    # a telescope on a tripod pointing at the sky, with stars
    for (x, y) in [(60, 50), (120, 90), (330, 40), (280, 110), (360, 150)]:
        circle(c, x, y, 3, "#ffd60a")
    line(c, 200, 190, 140, 280, "#495057", 6)
    line(c, 200, 190, 260, 280, "#495057", 6)
    line(c, 200, 190, 200, 285, "#495057", 6)
    c.save()
    c.translate(200, 180)
    c.rotate(-0.55)
    rect(c, -110, -16, 200, 32, "#4361ee", "#1d3557", 3)
    rect(c, 90, -22, 30, 44, "#3a0ca3", "#1d3557", 3)
    rect(c, -130, -8, 20, 16, "#343a40")
    c.restore()


def cell(c, plant):
    if plant:
        poly(c, [(90, 60), (310, 50), (320, 250), (80, 240)], "#b7e4c7", "#2d6a4f", 8)
        poly(c, [(98, 68), (302, 58), (312, 242), (88, 232)], "#d8f3dc", "#52b788", 2)
        for (x, y) in [(130, 100), (270, 90), (120, 200), (280, 210), (200, 220), (250, 150)]:
            ellipse(c, x, y, 14, 8, "#40916c", angle=0.5)
        ellipse(c, 190, 140, 55, 40, "#caf0f8", "#90e0ef")
        circle(c, 150, 120, 20, "#9d4edd", "#5a189a")
    else:
        c.new_path()
        c.move_to(200, 50)
        c.curve_to(320, 40, 350, 150, 310, 220)
        c.curve_to(270, 280, 110, 270, 80, 200)
        c.curve_to(50, 120, 110, 55, 200, 50)
        fill(c, "#ffe5ec", "#c9184a", 3)
        circle(c, 200, 150, 30, "#9d4edd", "#5a189a")


@picture
def plant_cell(c):
    cell(c, True)


@picture
def animal_cell(c):
    cell(c, False)


@picture
def bacterium(c):
    # a rod-shaped bacterium with a tail
    c.new_path()
    c.move_to(290, 150)
    for k in range(30):
        c.line_to(290 + k * 3, 150 + 12 * math.sin(k * 0.6))
    rgb(c, "#6c757d")
    c.set_line_width(3)
    c.stroke()
    c.new_path()
    c.arc(140, 150, 45, math.pi / 2, 3 * math.pi / 2)
    c.arc(260, 150, 45, -math.pi / 2, math.pi / 2)
    c.close_path()
    fill(c, "#ffd6a5", "#e85d04", 3)
    ellipse(c, 200, 150, 50, 14, "#f4a261")


@picture
def onion_cells(c):
    # onion skin cells under a microscope: bricks with a nucleus each
    c.new_path()
    c.arc(200, 150, 135, 0, 2 * math.pi)
    c.clip()
    rect(c, 0, 0, W, H, "#fff8e7")
    for row in range(6):
        y = 20 + row * 45
        off = 40 if row % 2 else 0
        for col in range(-1, 5):
            x = 40 + col * 90 + off
            rect(c, x, y, 88, 43, "#fdf0d5", "#bc6c25", 2)
            circle(c, x + 30, y + 22, 7, "#bc6c25")
    c.reset_clip()
    c.new_path()
    c.arc(200, 150, 135, 0, 2 * math.pi)
    rgb(c, "#343a40")
    c.set_line_width(8)
    c.stroke()


def leaf(c, part=None):
    # blade, petiole (stalk) and veins; `part` draws one of them bright and the rest pale
    bright = {"blade": "#52b788", "petiole": "#6a4c2f", "veins": "#1b4332"}
    pale = {"blade": "#d8f3dc", "petiole": "#c9b79c", "veins": "#95d5b2"}
    col = {k: (bright[k] if part in (None, k) else pale[k]) for k in bright}
    c.new_path()
    c.move_to(80, 150)
    c.curve_to(140, 40, 300, 50, 340, 150)
    c.curve_to(300, 250, 140, 260, 80, 150)
    fill(c, col["blade"], "#2d6a4f", 2)
    line(c, 20, 160, 82, 150, col["petiole"], 9)
    line(c, 80, 150, 338, 150, col["veins"], 4)
    for k in range(1, 6):
        x = 80 + k * 42
        line(c, x, 150, x + 38, 150 - 60 + k * 4, col["veins"], 2.5)
        line(c, x, 150, x + 38, 150 + 60 - k * 4, col["veins"], 2.5)


@picture
def leaf_whole(c):
    leaf(c)


@picture
def leaf_blade(c):
    leaf(c, "blade")


@picture
def leaf_petiole(c):
    leaf(c, "petiole")


@picture
def leaf_veins(c):
    leaf(c, "veins")


@picture
def photosynthesis(c):
    # sunlight and air go into the leaf, water comes up the stalk, a gas goes out
    sun(c, 60, 60, 26)
    c.save()
    c.translate(40, 40)
    c.scale(0.8, 0.8)
    leaf(c)
    c.restore()
    arrow(c, 90, 95, 150, 130, "#f77f00", 4, 12)
    arrow(c, 30, 260, 55, 175, "#0077b6", 4, 12)
    for (x, y) in [(330, 40), (350, 70)]:
        circle(c, x, y, 10, "#e9ecef", "#6c757d")
    arrow(c, 330, 85, 285, 120, "#6c757d", 3, 10)
    for (x, y) in [(320, 230), (345, 255)]:
        circle(c, x, y, 10, "#caf0f8", "#0096c7")
    arrow(c, 275, 200, 310, 225, "#0096c7", 3, 10)


@picture
def stoma(c):
    # a pore between two bean-shaped guard cells, among the leaf's skin cells
    rect(c, 0, 0, W, H, "#d8f3dc")
    for x in range(0, W, 80):
        for y in range(0, H, 60):
            rect(c, x + (40 if (y // 60) % 2 else 0), y, 80, 60, "#d8f3dc", "#95d5b2", 2)
    ellipse(c, 200, 150, 80, 100, "#d8f3dc", "#95d5b2")
    ellipse(c, 170, 150, 34, 85, "#74c69d", "#2d6a4f", 3)
    ellipse(c, 230, 150, 34, 85, "#74c69d", "#2d6a4f", 3)
    ellipse(c, 200, 150, 9, 55, "#1b4332")
    for (x, y) in [(165, 110), (160, 160), (172, 195), (235, 105), (240, 150), (228, 195)]:
        circle(c, x, y, 6, "#40916c")


@picture
def food_chain(c):
    # a leaf, a caterpillar and a sparrow, with arrows from food to eater
    ellipse(c, 60, 160, 45, 22, "#52b788", "#2d6a4f", angle=-0.4)
    line(c, 25, 178, 95, 142, "#2d6a4f", 2)
    for k in range(5):
        circle(c, 165 + k * 14, 165 - 6 * math.sin(k), 9, "#90be6d", "#386641")
    circle(c, 237, 160, 10, "#386641")
    ellipse(c, 330, 160, 40, 28, "#bc6c25", "#6b3a10")
    circle(c, 365, 135, 18, "#bc6c25", "#6b3a10")
    poly(c, [(380, 130), (396, 136), (380, 142)], "#ffb703")
    circle(c, 370, 130, 3, "#222222")
    ellipse(c, 320, 160, 26, 12, "#7f4f24", angle=0.3)
    poly(c, [(292, 165), (262, 150), (268, 178)], "#7f4f24")
    line(c, 320, 186, 315, 205, "#6b3a10", 3)
    line(c, 335, 186, 340, 205, "#6b3a10", 3)
    arrow(c, 110, 160, 148, 162, "#e76f51", 4, 12)
    arrow(c, 252, 160, 282, 160, "#e76f51", 4, 12)


@picture
def mushroom(c):
    # plain brown mushrooms growing on a fallen log (no spotted toadstools: those are poisonous)
    rect(c, 0, 240, W, 60, "#6b4f35")
    rect(c, 40, 190, 320, 55, "#a98467", "#5e3b1e", 3)
    ellipse(c, 360, 217, 14, 27, "#ddb892", "#5e3b1e", 3)
    for (x, s) in [(120, 1.0), (170, 0.7), (260, 0.85)]:
        rect(c, x - 8 * s, 190 - 50 * s, 16 * s, 50 * s, "#fff1e6", "#b08968")
        c.new_path()
        c.arc(x, 190 - 50 * s, 38 * s, math.pi, 2 * math.pi)
        c.close_path()
        fill(c, "#b5835a", "#6f4518")


@picture
def bee_flower(c):
    # a bee visiting a flower
    line(c, 140, 280, 140, 170, "#2d6a4f", 5)
    ellipse(c, 120, 230, 22, 9, "#52b788", angle=0.5)
    for k in range(6):
        a = k * math.pi / 3
        ellipse(c, 140 + 32 * math.cos(a), 140 + 32 * math.sin(a), 24, 14, "#ff8fab", "#c9184a", 1.5, angle=a)
    circle(c, 140, 140, 18, "#ffb703", "#e85d04")
    ellipse(c, 280, 100, 22, 40, "#e0fbfc", "#90e0ef", angle=-0.5)
    ellipse(c, 270, 125, 38, 24, "#ffd60a", "#333333")
    for x in (258, 276):
        line(c, x, 104, x - 4, 146, "#222222", 6)
    circle(c, 232, 128, 13, "#222222")
    poly(c, [(306, 125), (322, 122), (306, 131)], "#222222")


@picture
def forest(c):
    # a forest of broad trees on a hillside
    rect(c, 0, 0, W, H, "#e0fbfc")
    c.new_path()
    c.move_to(0, 220)
    c.curve_to(120, 160, 280, 200, W, 170)
    c.line_to(W, H)
    c.line_to(0, H)
    c.close_path()
    fill(c, "#95d5b2")
    for (x, y, r) in [(50, 200, 34), (120, 185, 42), (200, 195, 36), (270, 180, 44), (350, 170, 38),
                      (90, 245, 30), (230, 240, 34), (320, 235, 30)]:
        rect(c, x - 6, y, 12, r + 20, "#7f5539")
        circle(c, x, y, r, "#2d6a4f" if (x // 10) % 2 else "#40916c")


@picture
def microbes(c):
    # round, rod-shaped and spiral microbes under a lens
    circle(c, 200, 150, 135, "#fffcf2", "#343a40", 8)
    for (x, y) in [(120, 90), (140, 105), (125, 120), (150, 85)]:
        circle(c, x, y, 12, "#c77dff", "#7b2cbf")
    for (x, y, a) in [(250, 90, 0.3), (280, 130, -0.5), (230, 130, 1.2)]:
        c.save()
        c.translate(x, y)
        c.rotate(a)
        c.new_path()
        c.arc(-15, 0, 10, math.pi / 2, 3 * math.pi / 2)
        c.arc(15, 0, 10, -math.pi / 2, math.pi / 2)
        c.close_path()
        c.restore()
        fill(c, "#90be6d", "#386641")
    c.new_path()
    for k in range(60):
        c.line_to(110 + k * 2.5, 210 + 14 * math.sin(k * 0.45))
    rgb(c, "#f3722c")
    c.set_line_width(6)
    c.stroke()


@picture
def white_cell(c):
    # a white blood cell closing round rod-shaped microbes, among red cells
    for (x, y) in [(60, 70), (340, 230), (330, 60), (80, 240)]:
        circle(c, x, y, 26, "#e63946", "#9d0208")
        circle(c, x, y, 11, "#c1121f")
    c.new_path()
    c.move_to(200, 70)
    c.curve_to(290, 60, 300, 150, 280, 200)
    c.curve_to(250, 250, 150, 260, 120, 200)
    c.curve_to(90, 140, 130, 80, 200, 70)
    fill(c, "#f8f9fa", "#6c757d", 3)
    ellipse(c, 185, 160, 30, 22, "#9d4edd", angle=0.4)
    for (x, y) in [(250, 120), (240, 190)]:
        ellipse(c, x, y, 14, 6, "#90be6d", "#386641", angle=0.6)
    ellipse(c, 320, 150, 14, 6, "#90be6d", "#386641", angle=-0.3)


@picture
def soap(c):
    # a bar of soap with foam and running water
    line(c, 120, 0, 120, 60, "#adb5bd", 14)
    for y in range(70, 200, 22):
        ellipse(c, 120 + (y % 3) * 3, y, 4, 8, "#48cae4")
    c.new_path()
    c.move_to(200, 160)
    c.curve_to(200, 130, 340, 130, 340, 160)
    c.curve_to(340, 230, 200, 230, 200, 160)
    fill(c, "#ffc8dd", "#c9184a")
    for (x, y, r) in [(230, 130, 16), (260, 118, 20), (295, 125, 15), (320, 140, 12), (210, 150, 11)]:
        circle(c, x, y, r, "#ffffff", "#90e0ef")
    rect(c, 60, 240, 280, 20, "#ced4da", "#6c757d")


@picture
def qanat(c):
    # a cross-section of a qanat: from the wet ground under the hill, a tunnel runs gently
    # downhill to the plain, with a row of wells above it
    rect(c, 0, 0, W, H, "#e0fbfc")
    c.new_path()
    c.move_to(0, 50)
    c.curve_to(120, 60, 240, 190, W, 205)
    c.line_to(W, H)
    c.line_to(0, H)
    c.close_path()
    fill(c, "#ddb892")
    rect(c, 0, 185, 90, 115, "#90e0ef")
    line(c, 30, 190, 392, 205, "#0077b6", 7)
    for x in (40, 110, 180, 250, 320):
        t = x / W
        top = 50 + (205 - 50) * (3 * t * t - 2 * t * t * t)
        bottom = 190 + (x - 30) * 15 / 362
        line(c, x, top, x, bottom, "#6b4f35", 4)
        ellipse(c, x, top, 12, 5, "#a98467")
    rect(c, 300, 205, 100, 8, "#52b788")


@picture
def windcatcher(c):
    # a windcatcher tower on a house: wind goes in at the top and cools the room
    rect(c, 0, 260, W, 40, "#e9c46a")
    rect(c, 60, 160, 280, 100, "#ddb892", "#9c6644", 3)
    rect(c, 220, 40, 60, 120, "#ddb892", "#9c6644", 3)
    for x in (230, 248, 266):
        rect(c, x, 52, 8, 40, "#7f5539")
    arrow(c, 130, 70, 215, 70, "#0096c7", 4, 12)
    arrow(c, 250, 110, 250, 190, "#0096c7", 4, 12)
    arrow(c, 235, 215, 130, 215, "#0096c7", 4, 12)
    rect(c, 90, 185, 40, 50, "#7f5539")


@picture
def solar_panel(c):
    # a row of solar panels under the sun
    sun(c, 320, 60, 28)
    rect(c, 0, 250, W, 50, "#b7e4c7")
    for k in range(3):
        x = 30 + k * 115
        poly(c, [(x, 240), (x + 100, 240), (x + 85, 170), (x + 15, 170)], "#1d3557", "#ced4da", 2)
        line(c, x + 50, 170, x + 50, 240, "#ced4da", 1.5)
        line(c, x + 8, 205, x + 92, 205, "#ced4da", 1.5)


def main():
    for name, draw in sorted(PICTURES.items()):
        surface = cairo.ImageSurface(cairo.FORMAT_RGB24, W, H)
        c = cairo.Context(surface)
        background(c)
        draw(c)
        surface.write_to_png(os.path.join(HERE, name + ".png"))


if __name__ == "__main__":
    main()
