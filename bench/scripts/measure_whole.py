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
# A cut download's leftovers beside the lesson's folder: the staging folder and its journal.
LESSON_LEFTOVERS = ["orvin/grd06/olum/.f3.zip.unpacking", "orvin/grd06/olum/.f3.zip.journal"]
LESSON_PATH = "/quillora/grd06/olum/f3.zip"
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


def tap_to_ready(args, pin, storage, log, fresh=True):
    """One download of olum lesson 3 from its control: the milliseconds from the tap to the
    lesson being ready and to the archive being written (the debug log's line, timed as it
    arrives), the resident memory before the tap and the peak after. Not fresh, it keeps what
    a cut download left to resume from."""
    shutil.rmtree(os.path.join(storage, LESSON_MARKER), ignore_errors=True)
    if fresh:
        remove_leftovers(storage)
    app = Headless(pin, args.app, storage, log)
    try:
        # A person taps a second or so after the screen shows, by when the connection it
        # holds to the content server is open; on a slow link the tap would otherwise find
        # it still in its handshake.
        printed, _ = app.run("settle", "goto PLANET5", "wait", "settle", "sleep 1000",
                             "print dl_613")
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


def remove_leftovers(storage):
    for leftover in LESSON_LEFTOVERS:
        path = os.path.join(storage, leftover)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)


def progress(printed):
    for line in printed:
        for word in line.split():
            if word.startswith("progress="):
                return float(word.split("=")[1])
    return None


def tap_and_kill(args, storage, log, share):
    """Taps olum lesson 3's download control and kills the app (SIGKILL) once its progress bar
    (the bar "prog" in the holder prog_613) shows at least `share` of the lesson; returns the
    share it showed last."""
    shutil.rmtree(os.path.join(storage, LESSON_MARKER), ignore_errors=True)
    remove_leftovers(storage)
    app = Headless([], args.app, storage, log)
    shown = 0.0
    try:
        printed, _ = app.run("settle", "goto PLANET5", "wait", "settle", "print dl_613")
        if not shows(printed, "dl_613", "visible"):
            raise RuntimeError(f"olum lesson 3 shows no download control: {printed}")
        printed, tapped = app.run("tap dl_613", "print prog_613", "print prog_613.prog")
        began = False  # the bar shows once the probe has answered
        while True:
            shown = progress(printed) or 0.0
            if shown >= share:
                break
            if shows(printed, "prog_613", "visible"):
                began = True
            elif began:
                raise RuntimeError(f"the download ended before {share:.0%}: {printed}")
            printed, now = app.run("sleep 10", "print prog_613", "print prog_613.prog")
            if now - tapped > READY_LIMIT_S * 1000:
                raise RuntimeError("the download did not pass the cut in time")
    finally:
        app.process.kill()
        app.process.wait()
        app.reader.join()
    if os.path.isdir(os.path.join(storage, LESSON_MARKER)):
        raise RuntimeError("the lesson was ready before the cut")
    return shown


def sent_for_lesson(access_log, start):
    """The answers to the lesson's address logged after byte `start` of nginx's access log:
    (status, bytes sent with the head, bytes of the body, asked range) each."""
    answers = []
    with open(access_log) as log:
        log.seek(start)
        for line in log:
            uri, status, sent, body, asked = line.rstrip("\n").split(" ", 4)
            if uri == LESSON_PATH:
                answers.append((int(status), int(sent), int(body), asked.strip('"')))
    return answers


def wait_for_log(access_log, start, count):
    """nginx writes an answer's line once its connection ends; a killed client's may come a
    moment after the kill."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if len(sent_for_lesson(access_log, start)) >= count:
            return
        time.sleep(0.05)
    raise RuntimeError(f"nginx logged fewer than {count} answers for the lesson")


def cut(args):
    """Downloads the lesson, kills the app past the cut, taps again and reads from nginx's
    access log what the server sent for it in all, over the archive's size."""
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    storage = os.path.join(args.work, "storage")
    log = open(os.path.join(args.work, "app.log"), "w")
    archive = os.path.getsize(args.archive)
    say("priming")
    headless_start(args, [], storage, log)
    rows = []
    for run in range(args.runs):
        say(f"run {run + 1} of {args.runs}")
        start = os.path.getsize(args.access_log) if os.path.exists(args.access_log) else 0
        shown = tap_and_kill(args, storage, log, args.cut / 100)
        wait_for_log(args.access_log, start, 1)
        ready, _, _, _ = tap_to_ready(args, [], storage, log, fresh=False)
        wait_for_log(args.access_log, start, 2)
        answers = sent_for_lesson(args.access_log, start)
        body = sum(a[2] for a in answers)
        rows.append({"shown": shown, "answers": answers, "body": body, "ready_ms": ready})
    print(f"Archive {archive:,} bytes ({archive / (1 << 20):.1f} MiB); link {args.link}; "
          f"the app killed (SIGKILL) once its progress showed {args.cut} %, then tapped "
          "again.\n")
    print("| run | progress at the kill | answers (status, body bytes, range asked) "
          "| body bytes sent in all ÷ archive | sent twice, % of the archive |")
    print("|---|---|---|---|---|")
    for i, row in enumerate(rows):
        answers = "; ".join(f"{status} {body:,}" + (f" {asked}" if asked != "-" else "")
                            for status, _, body, asked in row["answers"])
        print(f"| {i + 1} | {row['shown']:.1%} | {answers} | {row['body'] / archive:.3f} "
              f"| {(row['body'] - archive) / archive:.1%} |")
    again = statistics.median((r["body"] - archive) / archive for r in rows)
    print(f"\nMedian sent twice: {again:.1%} of the archive.")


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

    all_anchors = {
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
    # On a slow link, the anchors that tell the transfer from the unpack; the others add
    # nothing there but a transfer's time each.
    anchors = {name: steps for name, steps in all_anchors.items()
               if not args.ready_only or name in ("curl", "curl_bsdtar_sync", "curl_pipe_bsdtar")}
    times = {name: [] for name in
             ["ready", "written", "unpacked", *all_anchors, "help", "headless", "window"]}
    rests, peaks = [], []

    # The first start fetches the shared packs; the runs below start from that storage. One
    # download first warms the server's and the disk's caches.
    say(f"priming on cpus {args.cpus or 'all'}")
    headless_start(args, pin, storage, log)
    subprocess.run(curl, check=True)
    screen = None if args.ready_only else Screen(args.display)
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
        if args.ready_only:
            # Start-up over the same link: the banner step's probe and picture go over it.
            times["headless"].append(headless_start(args, pin, storage, log))
            continue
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
    if args.ready_only:
        result.update({"ready_only": True, "link": args.link, "lesson": args.lesson,
                       "ready_runs": times["ready"], "curl_runs": times["curl"],
                       "start_runs": times["headless"]})
    with open(args.json, "w") as out:
        json.dump(result, out)


def ready_table(r):
    """The table of one run on a link or with a lesson other than the default's."""
    mib = 1 << 20

    def ms(name):
        return f"{r['median_ms'][name]:,.0f} ms"

    def ratio(name, anchor):
        return f"{r['median_ms'][name] / r['median_ms'][anchor]:.3f}×"

    print(f"Link {r['link']}, the {r['lesson']} lesson ({r['archive'] / mib:.1f} MiB); "
          f"medians of {r['runs']} runs on {r['cores']} cores.\n")
    print(f"| | {r['link']}, {r['archive'] / mib:.1f} MiB |")
    print("|---|---|")
    print(f"| `curl -s -o FILE` | {ms('curl')} |")
    print(f"| curl, then `bsdtar -xf`, then `sync -f` of the files | {ms('curl_bsdtar_sync')} |")
    print(f"| curl piped into `bsdtar -xf -` | {ms('curl_pipe_bsdtar')} |")
    print(f"| grade6: tap to ready | {ms('ready')} |")
    print(f"| grade6 − curl | {r['median_ms']['ready'] - r['median_ms']['curl']:+,.0f} ms |")
    print(f"| grade6 ÷ curl | {ratio('ready', 'curl')} |")
    each = ", ".join(f"{a / c:.3f}" for a, c in zip(r["ready_runs"], r["curl_runs"]))
    print(f"| grade6 ÷ curl, each run | {each} |")
    print(f"| grade6 ÷ (curl, bsdtar, sync) | {ratio('ready', 'curl_bsdtar_sync')} |")
    print(f"| grade6 ÷ (curl piped into bsdtar) | {ratio('ready', 'curl_pipe_bsdtar')} |")
    print(f"| grade6 peak less rest | {r['over_rest'] / mib:.0f} MiB |")
    if r.get("start_runs"):
        each = ", ".join(f"{t:,.0f}" for t in r["start_runs"])
        print(f"| grade6 headless: start to maina | {ms('headless')} ({each}) |")


def table(files):
    results = [json.load(open(f)) for f in files]
    if results[0].get("ready_only"):
        for r in results:
            ready_table(r)
        return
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
    parser.add_argument("--ready-only", action="store_true",
                        help="time to ready alone, with the anchors of a slow link")
    parser.add_argument("--link", default="loopback", help="the link's name, for the table")
    parser.add_argument("--lesson", default="big", help="the lesson's name, for the table")
    parser.add_argument("--cut", type=int, help="kill the download at this %%, then resume")
    parser.add_argument("--access-log", help="nginx's access log, for --cut")
    args = parser.parse_args()
    if args.table:
        table(args.table)
    elif args.cut:
        cut(args)
    else:
        measure(args)


if __name__ == "__main__":
    main()
