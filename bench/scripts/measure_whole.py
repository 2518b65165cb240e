#!/usr/bin/python3
"""The measuring half of bench/whole_process.sh: drives the app as a user would, through its
headless driver and its window, times it and its anchors in turns within one run, and prints the
table. Every time is read on the monotonic clock, the one the driver's `print clock` reads."""

import argparse
import json
import os
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

LESSON_MARKER = "orvin/grd06/olum/f3"
READY_LIMIT_S = 300


def now_ms():
    return time.monotonic() * 1000


def say(text):
    print("measure_whole: " + text, file=sys.stderr, flush=True)


class Headless:
    """One headless run of the app, fed line by line; `print clock` after each command marks
    where its output ends."""

    def __init__(self, pin, app, storage, log):
        self.log = log
        self.written = None  # when the debug log said the downloaded archive was written
        self.process = subprocess.Popen(
            pin + [app, "--headless", "--storage", storage, "--script", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self.read_log)
        self.reader.start()

    def read_log(self):
        for line in self.process.stderr:
            if self.written is None and line == "The file is written.\n":
                self.written = now_ms()
            self.log.write(line)

    def run(self, *commands):
        """Runs the commands; returns what they printed and the clock right after them."""
        self.process.stdin.write("".join(c + "\n" for c in commands) + "print clock\n")
        self.process.stdin.flush()
        printed = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                self.log.flush()
                raise RuntimeError(f"the app stopped during {commands}; see {self.log.name}")
            if line.startswith("clock "):
                return printed, float(line.split()[1])
            printed.append(line.rstrip("\n"))

    def memory(self, field):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) * 1024
        raise RuntimeError(f"no {field} for the app")

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)
        self.reader.join()


def shows(printed, control, state):
    return any(line.startswith(f"{control} {state}") for line in printed)


def tap_to_ready(args, pin, storage, log):
    """One download of olum lesson 3 from its control: the milliseconds from the tap to the
    lesson being ready and to the archive being written (the debug log's line, timed as it
    arrives), the resident memory before the tap and the peak after."""
    shutil.rmtree(os.path.join(storage, LESSON_MARKER), ignore_errors=True)
    app = Headless(pin, args.app, storage, log)
    try:
        printed, _ = app.run("settle", "goto PLANET5", "print dl_613")
        if not shows(printed, "dl_613", "visible"):
            raise RuntimeError(f"olum lesson 3 shows no download control: {printed}")
        rest = app.memory("VmRSS")
        _, tapped = app.run()
        app.written = None
        printed, done = app.run("tap dl_613", "wait", "print prog_613", "print dl_613")
        # The driver's wait covers the transfer and what its completion runs; an unpack that
        # goes on past it is waited for here, in steps of 5 ms.
        while shows(printed, "prog_613", "visible"):
            if done - tapped > READY_LIMIT_S * 1000:
                raise RuntimeError("the lesson was not ready in time")
            printed, done = app.run("sleep 5", "print prog_613", "print dl_613")
        if not shows(printed, "dl_613", "hidden") or \
                not os.path.isdir(os.path.join(storage, LESSON_MARKER)):
            raise RuntimeError(f"the download failed: {printed}; see {log.name}")
        peak = app.memory("VmHWM")
    finally:
        app.close()
    # Without the log line the breakdown is missing, not the figure.
    written = None if app.written is None else app.written - tapped
    return done - tapped, written, rest, peak


def timed(command):
    start = now_ms()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return now_ms() - start


def headless_start(args, pin, storage, log):
    """Process start to the main menu, with the start animation advanced at once."""
    start = now_ms()
    app = Headless(pin, args.app, storage, log)
    try:
        printed, menu = app.run("settle", "print screen")
    finally:
        app.close()
    if printed != ["screen maina"]:
        raise RuntimeError(f"the app did not reach the main menu: {printed}")
    return menu - start


class Screen:
    """The X server's view of the app's window: its first frame is the first time the window
    holds a pixel that is not black (the window comes up black, and every screen draws on it)."""

    def __init__(self, display):
        import Xlib.display
        import Xlib.error
        import Xlib.X
        self.X = Xlib.X
        self.errors = (Xlib.error.BadMatch, Xlib.error.BadWindow, Xlib.error.BadDrawable)
        self.display = Xlib.display.Display(display)
        self.root = self.display.screen().root
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")

    def window_of(self, pid):
        for window in self.root.query_tree().children:
            try:
                owner = window.get_full_property(self.pid_atom, self.X.AnyPropertyType)
                if owner and owner.value and owner.value[0] == pid:
                    return window
            except self.errors:
                pass
        return None

    def drawn(self, window):
        try:
            geometry = window.get_geometry()
            image = window.get_image(0, 0, geometry.width, geometry.height, self.X.ZPixmap,
                                     0x00ffffff)
        except self.errors:
            return False  # not mapped yet
        return image.data.strip(b"\0") != b""


def first_frame(args, pin, storage, log, screen):
    env = dict(os.environ, DISPLAY=args.display)
    env.pop("WAYLAND_DISPLAY", None)
    start = now_ms()
    process = subprocess.Popen(pin + [args.app, "--storage", storage], env=env,
                               stdout=subprocess.DEVNULL, stderr=log)
    try:
        while now_ms() - start < 60_000:
            if process.poll() is not None:
                raise RuntimeError(f"the window app exited with {process.returncode}")
            # Looked up afresh each time: a window may be made again for another renderer.
            window = screen.window_of(process.pid)
            if window and screen.drawn(window):
                return now_ms() - start
            time.sleep(0.001)
        raise RuntimeError("the window showed no frame in 60 s")
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def cores(cpus):
    """How many cores a taskset list ("0,1", "0-3,8") names; all of them for none."""
    if not cpus:
        return len(os.sched_getaffinity(0))
    count = 0
    for part in cpus.split(","):
        first, _, last = part.partition("-")
        count += int(last or first) - int(first) + 1
    return count


def measure(args):
    pin = ["taskset", "-c", args.cpus] if args.cpus else []
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    storage = os.path.join(args.work, "storage")
    downloaded = os.path.join(args.work, "f3.zip")
    unpacked = os.path.join(args.work, "unpacked")
    curl = pin + ["curl", "-s", "--cacert", args.ca, "-o", downloaded, args.url]
    log = open(os.path.join(args.work, "app.log"), "w")

    anchors = {
        "curl": [curl],
        "curl_bsdtar": [curl, pin + ["bsdtar", "-xf", downloaded, "-C", unpacked]],
        "curl_unzip": [curl, pin + ["unzip", "-o", "-q", downloaded, "-d", unpacked]],
        # What the app promises on top: the files on the disk before the lesson counts as
        # ready. The archive goes first, so that only the unpacked files are flushed.
        "curl_bsdtar_sync": [curl, pin + ["bsdtar", "-xf", downloaded, "-C", unpacked],
                             ["rm", "-f", downloaded], pin + ["sync", "-f", unpacked]],
        # Unpacked while the bytes arrive, as the app does, with no archive file.
        "curl_pipe_bsdtar": [pin + ["sh", "-c", " ".join(shlex.quote(word) for word in [
            "curl", "-s", "--cacert", args.ca, args.url]) + " | bsdtar -xf - -C " +
            shlex.quote(unpacked)]],
    }
    times = {name: [] for name in
             ["ready", "written", "unpacked", *anchors, "help", "headless", "window"]}
    rests, peaks = [], []

    # The first start fetches the shared packs; the runs below start from that storage. One
    # download first warms the server's and the disk's caches.
    say(f"priming on cpus {args.cpus or 'all'}")
    headless_start(args, pin, storage, log)
    subprocess.run(curl, check=True)
    screen = Screen(args.display)
    for run in range(args.runs):
        say(f"run {run + 1} of {args.runs}")
        ready, written, rest, peak = tap_to_ready(args, pin, storage, log)
        times["ready"].append(ready)
        if written is not None:
            times["written"].append(written)
            times["unpacked"].append(ready - written)
        rests.append(rest)
        peaks.append(peak)
        for name, steps in anchors.items():
            shutil.rmtree(unpacked, ignore_errors=True)
            os.makedirs(unpacked)
            if os.path.exists(downloaded):
                os.remove(downloaded)
            times[name].append(sum(timed(step) for step in steps))
        times["help"].append(timed(pin + [args.app, "--help"]))
        times["headless"].append(headless_start(args, pin, storage, log))
        times["window"].append(first_frame(args, pin, storage, log, screen))
    shutil.rmtree(unpacked, ignore_errors=True)

    result = {
        "cores": cores(args.cpus),
        "runs": args.runs,
        "archive": os.path.getsize(args.archive),
        "median_ms": {name: statistics.median(values) if values else None
                      for name, values in times.items()},
        "rest": statistics.median(rests),
        "peak": statistics.median(peaks),
        "over_rest": statistics.median(p - r for p, r in zip(peaks, rests)),
    }
    with open(args.json, "w") as out:
        json.dump(result, out)


def table(files):
    results = [json.load(open(f)) for f in files]
    mib = 1 << 20

    def row(label, cell):
        print(f"| {label} | " + " | ".join(cell(r) for r in results) + " |")

    def ms(name):
        def cell(r):
            value = r["median_ms"][name]
            return "n/a" if value is None else f"{value:,.0f} ms"
        return cell

    def ratio(name, anchor):
        return lambda r: f"{r['median_ms'][name] / r['median_ms'][anchor]:.1f}×"

    header = "| | " + " | ".join(f"{r['cores']} cores" for r in results) + " |"
    rule = "|---|" + "---|" * len(results)
    runs = results[0]["runs"]
    archive = results[0]["archive"]
    print(f"Medians of {runs} runs; archive {archive / mib:.1f} MiB.\n")
    print("## Time to ready\n")
    print(header)
    print(rule)
    row("`curl -s -o FILE`", ms("curl"))
    row("curl, then `bsdtar -xf`", ms("curl_bsdtar"))
    row("curl, then `unzip -o -q`", ms("curl_unzip"))
    row("curl, then `bsdtar -xf`, then `sync -f` of the files", ms("curl_bsdtar_sync"))
    row("grade6: tap to ready", ms("ready"))
    row("curl piped into `bsdtar -xf -`", ms("curl_pipe_bsdtar"))
    row("grade6 ÷ curl", ratio("ready", "curl"))
    row("grade6 ÷ (curl, bsdtar)", ratio("ready", "curl_bsdtar"))
    row("grade6 ÷ (curl, unzip)", ratio("ready", "curl_unzip"))
    row("grade6 ÷ (curl, bsdtar, sync)", ratio("ready", "curl_bsdtar_sync"))
    row("grade6 ÷ (curl piped into bsdtar)", ratio("ready", "curl_pipe_bsdtar"))
    print("\n## Peak memory\n")
    print(header)
    print(rule)
    row("grade6 at rest before the tap", lambda r: f"{r['rest'] / mib:.0f} MiB")
    row("grade6 peak after ready", lambda r: f"{r['peak'] / mib:.0f} MiB")
    row("peak less rest", lambda r: f"{r['over_rest'] / mib:.0f} MiB")
    row("peak less rest ÷ archive", lambda r: f"{r['over_rest'] / r['archive']:.2f}×")
    print("\n## Start-up\n")
    print(header)
    print(rule)
    row("`grade6 --help`", ms("help"))
    row("headless: start to maina", ms("headless"))
    row("window (Xvfb): start to the first frame", ms("window"))
    row("headless ÷ `--help`", ratio("headless", "help"))
    row("window ÷ `--help`", ratio("window", "help"))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--table", nargs="+", help="print the table of these result files")
    parser.add_argument("--app")
    parser.add_argument("--url")
    parser.add_argument("--ca")
    parser.add_argument("--archive")
    parser.add_argument("--work")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--display")
    parser.add_argument("--cpus", default="")
    parser.add_argument("--json")
    args = parser.parse_args()
    if args.table:
        table(args.table)
    else:
        measure(args)


if __name__ == "__main__":
    main()
