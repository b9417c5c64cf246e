#!/usr/bin/python3
"""The studio page in a real browser (headless chromium through chromedriver). Usage:
studio_page.py URL PROJECT.json SCRATCH_DIR [sample]. Any failure prints why and exits 1.

Without "sample": step by step with the test that runs the player; after each step it prints
"ready STEP" and waits for a line on standard input before going on, so the test can look at the
player's picture in between. With "sample": the sample production's tracks and music are drawn, and
a save from a text editor appears in the page."""
import http.client
import json
import os
import sys
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

url, project, scratch = sys.argv[1:4]
sample = sys.argv[4:] == ["sample"]


def fail(why):
    print(f"failed: {why}", flush=True)
    sys.exit(1)


def wait_for(what, condition, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        try:
            if condition():
                return
        except Exception:  # the page may still be loading
            pass
        time.sleep(0.1)
    fail(f"timed out waiting for {what}")


def ready(step):
    print(f"ready {step}", flush=True)
    if sys.stdin.readline().strip() != "go":
        sys.exit(1)


def read_project():
    with open(project, encoding="utf-8") as f:
        return f.read()


options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--no-first-run", "--window-size=1280,900",
             f"--user-data-dir={os.path.join(scratch, 'chromium-profile')}"):
    options.add_argument(flag)
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
try:
    driver.get(url)
    timeline = driver.find_element(By.ID, "timeline")
    curve = driver.find_element(By.ID, "curve")
    state = lambda expression: driver.execute_script(f"return {expression};")

    def at(element, point):
        """The W3C pointer's offset from the element's centre for a point in its own pixels."""
        rect = driver.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.width, r.height];", element)
        return int(point["x"] - rect[0] / 2), int(point["y"] - rect[1] / 2)

    def drag(element, start, end):
        x0, y0 = at(element, start)
        x1, y1 = at(element, end)
        ActionChains(driver).move_to_element_with_offset(element, x0, y0).click_and_hold() \
            .move_by_offset((x1 - x0) // 2, (y1 - y0) // 2).move_by_offset(x1 - x0 - (x1 - x0) // 2, y1 - y0 - (y1 - y0) // 2) \
            .release().perform()

    if sample:
        tracks = json.loads(read_project())["tracks"]
        wait_for("the tracks", lambda: state("window.studio.state.project.tracks.length") == len(tracks))
        wait_for("the music", lambda: state("window.studio.state.music.loaded && window.studio.state.music.low.length") > 1000)
        # A track's block is drawn where the page says it is: its pixel has the tracks' colour.
        # (The top edge of the block: clear of its label and of the layer's number.)
        shown = driver.execute_script("""const s = window.studio, g = document.getElementById('timeline').getContext('2d');
            const r = window.devicePixelRatio || 1;
            return s.state.project.tracks.map((t, i) => {
              const p = s.trackPoint(i), x = p.x, y = p.y - 6;
              if (x < 34 || x >= g.canvas.clientWidth || y < 132 || y >= g.canvas.clientHeight) return null;
              return Array.from(g.getImageData(Math.round(x * r), Math.round(y * r), 1, 1).data.slice(0, 3));
            }).filter(c => c);""")
        if not shown or any(c != [0x3b, 0x5c, 0x8c] for c in shown):
            fail(f"track blocks not drawn: {shown}")
        # A save from a text editor (a new file renamed over the old one) shows in the page.
        edited = json.loads(read_project())
        edited["tracks"][0]["name"] = "saved by hand"
        with open(project + ".new", "w", encoding="utf-8") as f:
            json.dump(edited, f, indent=1)
        os.rename(project + ".new", project)
        wait_for("the hand edit", lambda: state("window.studio.state.project.source.tracks[0].name") == "saved by hand")
        # Through the real server too, a renamed host reaches neither the page nor the event stream,
        # and a write from another origin is refused.
        address = urllib.parse.urlsplit(url)
        for method, path, headers in (("GET", "/", {"Host": f"evil.example:{address.port}"}),
                                      ("GET", "/api/events", {"Host": f"evil.example:{address.port}"}),
                                      ("POST", "/api/undo", {"Origin": "http://evil.example"})):
            connection = http.client.HTTPConnection(address.hostname, address.port, timeout=10)
            connection.request(method, path, body="{}" if method == "POST" else None, headers=headers)
            answer = connection.getresponse()
            if answer.status != 403:
                fail(f"{method} {path} with {headers} answered {answer.status}")
            connection.close()
        print(f"sample: {len(tracks)} tracks, {len(shown)} drawn in view", flush=True)
        sys.exit(0)

    # The show's tracks are on the timeline and the player is connected.
    wait_for("the tracks", lambda: state("window.studio.state.project.tracks.length") == 2)
    wait_for("the player", lambda: driver.find_element(By.ID, "status").text == "player connected")

    # A click on the ruler moves the player; the position it reports comes back to the page.
    x, y = at(timeline, state("window.studio.rulerPoint(20)"))
    ActionChains(driver).move_to_element_with_offset(timeline, x, y).click().perform()
    wait_for("the player's position near 20 s", lambda: 19.9 <= state("window.studio.state.status.position") <= 22)

    # A range dragged in the loop strip loops the player; a click there ends the loop.
    drag(timeline, state("window.studio.loopPoint(20)"), state("window.studio.loopPoint(23)"))
    wait_for("the loop", lambda: state("window.studio.state.status.looping"))
    ready("looped")
    x, y = at(timeline, state("window.studio.loopPoint(10)"))
    ActionChains(driver).move_to_element_with_offset(timeline, x, y).click().perform()
    wait_for("the loop's end", lambda: not state("window.studio.state.status.looping"))

    x, y = at(timeline, state("window.studio.rulerPoint(20)"))
    ActionChains(driver).move_to_element_with_offset(timeline, x, y).click().perform()
    wait_for("the player's position near 20 s", lambda: 19.9 <= state("window.studio.state.status.position") <= 22)
    driver.find_element(By.TAG_NAME, "body").send_keys(Keys.SPACE)
    wait_for("the pause", lambda: state("window.studio.state.status.paused"))
    ready("seeked")

    # Select the keyed track's red and drag its last key to 0: the file and the picture change.
    x, y = at(timeline, state("window.studio.trackPoint(1)"))
    ActionChains(driver).move_to_element_with_offset(timeline, x, y).click().perform()
    wait_for("the clips list", lambda: driver.find_elements(By.CSS_SELECTOR, "#clips .param"))
    driver.find_elements(By.CSS_SELECTOR, "#clips .param")[0].click()
    wait_for("the curve", lambda: state("window.studio.state.curve && window.studio.state.curve.keys.length") == 2)
    original = read_project()
    key = state("window.studio.keyPoint(1)")
    drag(curve, key, {"x": key["x"], "y": state("window.studio.curveY(0)")})
    saved_key = lambda: json.loads(read_project())["tracks"][1]["clips"][0]["params"][0]["keys"]
    wait_for("the saved key", lambda: abs(saved_key()[1][1]) < 0.05 and saved_key()[0][1] == 1)
    ready("dragged")

    # Undo puts the file back as it was.
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("z").key_up(Keys.CONTROL).perform()
    wait_for("the undone file", lambda: read_project() == original)
    ready("undone")

    # A key dragged past the last one makes a curve the compiler refuses: shown, never saved.
    wait_for("the curve again", lambda: state("window.studio.state.curve && window.studio.state.curve.keys[1][1]") > 0.9)
    # Past the last key's pixel the drag clamps to the track's end, the last key's own frame, so a
    # pixel of rounding in the pointer's position cannot make it a valid edit.
    last = state("window.studio.keyPoint(1)")
    drag(curve, state("window.studio.keyPoint(0)"), {"x": last["x"] + 5, "y": last["y"]})
    wait_for("the refusal", lambda: "keys" in driver.find_element(By.ID, "error").text
             or (read_project() != original and fail("the edit was saved, not refused")))
    if read_project() != original:
        fail("a refused edit changed the file")
    print("error shown: " + driver.find_element(By.ID, "error").text, flush=True)
    ready("refused")
finally:
    driver.quit()
