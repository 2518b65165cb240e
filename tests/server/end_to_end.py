#!/usr/bin/python3
"""The whole road of a mark, end to end: a teacher signs in with a real browser (Chromium,
driven by Selenium), makes a class and puts a pupil on its roster; grade6-enrol gives the app
that pupil's id; the real app, driven headless, downloads a lesson from the local content
server, scores its two exercises and posts its report card to a running grade6-server; the
browser then reads the pupil's mark for that lesson on the class page, and the CSV it downloads
holds it.

  end_to_end.py sqlite|postgresql GRADE6 GRADE6_SERVER GRADE6_ENROL DEVSERVER SAMPLE_CONTENT
                DEVCA WORK

Exits 77 (skipped) when Chromium, its driver or Selenium is not installed.
"""

import csv
import glob
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

kind, app, server_bin, enrol_bin, devserver, sample, devca, work = sys.argv[1:9]

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    print("end_to_end: python3-selenium is not installed (scripts/setup installs it); skipped")
    sys.exit(77)
chromium = shutil.which("chromium")
chromedriver = shutil.which("chromedriver")
if not chromium or not chromedriver:
    print("end_to_end: chromium or chromium-driver is not installed; skipped")
    sys.exit(77)

processes = []


def fail(text):
    print("end_to_end: FAILED: " + text, file=sys.stderr)
    sys.exit(1)


def listening_port(log, pattern, what, process):
    """The port a server started on port 0 says it took, from the first line of its log that
    matches `pattern`: a port chosen beforehand could be taken by another test meanwhile."""
    for _ in range(600):
        if process.poll() is not None:
            fail(what + " ended early")
        with open(log) as lines:
            found = re.search(pattern, lines.read())
        if found:
            return int(found.group(1))
        time.sleep(0.05)
    fail(what + " did not start")


def start(argv, log):
    process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=open(log, "w"))
    processes.append(process)
    return process


def postgresql_url(folder):
    """A private cluster in `folder`, as nobody when run as root: its URL."""
    bins = sorted(glob.glob("/usr/lib/postgresql/*/bin"))
    if not bins:
        fail("PostgreSQL's initdb and pg_ctl are not installed (scripts/setup installs postgresql)")
    as_user = ["runuser", "-u", "nobody", "--"] if os.geteuid() == 0 else []
    os.makedirs(folder)
    if os.geteuid() == 0:
        shutil.chown(folder, "nobody", "nogroup")
    data = os.path.join(folder, "data")
    subprocess.run(as_user + [bins[-1] + "/initdb", "-D", data, "-U", "grade6", "-A", "trust",
                              "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(as_user + [bins[-1] + "/pg_ctl", "-D", data, "-l", os.path.join(folder, "log"),
                              "-o", f"-k {folder} -c listen_addresses=", "-w", "start"],
                   check=True, stdout=subprocess.DEVNULL)
    stop = as_user + [bins[-1] + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop"]
    return f"postgresql:///postgres?host={folder}&user=grade6", stop


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
stop_cluster = None
pg_folder = None
driver = None
try:
    if kind == "postgresql":
        # In the system's temporary folder, which the unprivileged user reaches.
        pg_folder = tempfile.mkdtemp(prefix="g6e2e")
        os.chmod(pg_folder, 0o755)
        database, stop_cluster = postgresql_url(os.path.join(pg_folder, "pg"))
    else:
        database = os.path.join(work, "reports.sqlite")

    # The report server, and a teacher.
    server_log = os.path.join(work, "server.log")
    server = start([server_bin, "--listen", "127.0.0.1:0", "--database", database], server_log)
    port = listening_port(server_log, r"listening on 127\.0\.0\.1:(\d+)", "grade6-server", server)
    made = subprocess.run([server_bin, "add-teacher", "maryam", "--database", database],
                          input=b"maryam-password\n", capture_output=True)
    if made.returncode != 0:
        fail("add-teacher: " + made.stderr.decode())

    # The browser: sign in, a class, a pupil on its roster.
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + os.path.join(work, "chromium")):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(executable_path=chromedriver),
                              options=options)
    driver.set_page_load_timeout(60)
    # A click on a form's button returns before the next page is in: look for what comes
    # until it is there.
    driver.implicitly_wait(30)
    base = f"http://127.0.0.1:{port}"
    driver.get(base + "/classes")
    if "/signin" not in driver.current_url:
        fail("a browser without a session was not sent to the sign-in page")
    driver.find_element(By.NAME, "name").send_keys("maryam")
    driver.find_element(By.NAME, "password").send_keys("maryam-password")
    driver.find_element(By.CSS_SELECTOR, "form.signin button").click()
    driver.find_element(By.CSS_SELECTOR, "form[action='/classes']")
    if not driver.current_url.endswith("/classes"):
        fail("signing in did not open the classes: " + driver.current_url)
    driver.find_element(By.CSS_SELECTOR, "form[action='/classes'] input[name='name']").send_keys("ششم الف")
    driver.find_element(By.CSS_SELECTOR, "form[action='/classes'] button").click()
    driver.find_element(By.CSS_SELECTOR, "form[action$='/pupils']")
    class_url = driver.current_url
    driver.find_element(By.CSS_SELECTOR, "form[action$='/pupils'] input[name='name']").send_keys("سارا")
    driver.find_element(By.CSS_SELECTOR, "form[action$='/pupils'] button").click()
    pupil_id = driver.find_element(By.CSS_SELECTOR, "#never li").get_attribute("data-pupil")
    print(f"end_to_end: pupil سارا has the id {pupil_id}")

    # The pupil's device: enrolled, then the app scores olum's lesson 3 and posts.
    storage = os.path.join(work, "storage")
    enrolled = subprocess.run([enrol_bin, "--storage", storage, pupil_id], capture_output=True)
    if enrolled.returncode != 0:
        fail("grade6-enrol: " + enrolled.stderr.decode())
    dev_log = os.path.join(work, "devserver.log")
    dev = start([devserver, "--content", sample, "--cert", os.path.join(devca, "server.pem"),
                 "--key", os.path.join(devca, "server-key.pem"), "--port", "0",
                 "--report-port", "0"], dev_log)
    content_port = listening_port(dev_log, r"content and portal on https://127\.0\.0\.1:(\d+)/",
                                  "the devserver", dev)
    servers = os.path.join(work, "servers.conf")
    with open(servers, "w") as out:
        out.write(f"content_host = 127.0.0.1:{content_port}\nportal_host = 127.0.0.1:{content_port}\n"
                  f"report_host = 127.0.0.1:{port}\nca_file = {os.path.join(devca, 'ca.pem')}\n")
    tour = "\n".join([
        "settle", "print username", "goto PLANET5", "call o_f3_download", "wait", "settle",
        "tap o_f3",
        "tap o_f3_i1", "advance 3000", "call evaluate 0 30 30 60 60 90 90 0", "advance 6000",
        "tap o_f3_i2", "advance 3000", "call evaluate 0 30 30 60 60 90 90 0", "advance 6000",
        "goto maina", "settle", "tap karnameh", "print k_o_f3", "tap sendscore_bt", "wait",
        "print sendcomp", ""])
    ran = subprocess.run([app, "--headless", "--storage", storage], input=tour.encode(),
                         capture_output=True, env=dict(os.environ, GRADE6_SERVERS_FILE=servers),
                         timeout=600)
    said = ran.stdout.decode()
    print(said)
    with open(os.path.join(work, "app.log"), "wb") as log:
        log.write(ran.stderr)
    if ran.returncode != 0 or f'username "{pupil_id}"' not in said or "k_o_f3 4" not in said \
            or "sendcomp visible" not in said:
        fail(f"the app's run (exit {ran.returncode}; see {work}/app.log)")

    # The teacher's page shows the mark, and the CSV holds it.
    driver.get(class_url)
    cell = driver.find_element(By.CSS_SELECTOR, f"td[data-pupil='{pupil_id}'][data-lesson='k_o_f3']")
    if cell.text != "عالی":
        fail(f"the class page shows {cell.text!r} for سارا's olum lesson 3, not عالی")
    print("end_to_end: the class page shows عالی for سارا, علوم، درس ۳")
    driver.find_element(By.CSS_SELECTOR, "a[href$='/export.csv']").click()
    for _ in range(200):
        done = [f for f in os.listdir(downloads) if f.endswith(".csv")]
        if done:
            break
        time.sleep(0.05)
    else:
        fail("the CSV was not downloaded")
    data = open(os.path.join(downloads, done[0]), "rb").read()
    if not data.startswith(b"\xef\xbb\xbf"):
        fail("the CSV has no byte-order mark")
    table = list(csv.reader(io.StringIO(data[3:].decode("utf-8"))))
    column = table[0].index("علوم، درس ۳")
    row = next((r for r in table if r[0] == pupil_id), None)
    if row is None or row[column] != "4":
        fail(f"the CSV's row for {pupil_id}: {row}")
    print(f"end_to_end: the CSV holds 4 for {pupil_id} under علوم، درس ۳ ({kind})")
finally:
    if driver is not None:
        driver.quit()
    for process in processes:
        process.terminate()
    for process in processes:
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
    if stop_cluster:
        subprocess.run(stop_cluster, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if pg_folder:
        shutil.rmtree(pg_folder, ignore_errors=True)
