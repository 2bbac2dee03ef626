#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page in headless Chromium, driven as a user drives it.

One table of rows, each named after the behaviour it shows. The page is served
by a loopback HTTP server that records every request; forward runs use
?seed=S and are compared byte for byte with `kudrnej --seed=S` on the same
text and settings, reverse runs with `kudrnej -r`. Texts go into the source box
by typing or by a real paste from the clipboard (ChromeDriver cannot type
characters outside the Basic Multilingual Plane). The same run takes the
README's screenshots at desktop and phone widths.

    page_test.py --site build-web/site --kudrnej build/bin/kudrnej \\
        --screenshots build-web/screenshots [--only PATTERN]
"""

import argparse
import base64
import http.server
import re
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
EXPECTED_POLICY = (
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; "
    "style-src 'self'; img-src 'self'; manifest-src 'self'; connect-src 'none'; base-uri 'none'; "
    "form-action 'none'"
)

SAMPLE = (
    "Ahoj světe! Jak se máš? Dneska je krásný den.\n"
    "Kvak, škola je hustá, čau. Řekni mi, co chceš.\n"
    "Přijď zítra večer, budu tě čekat u kina."
)
CHAT = "SHkola ye huStaaa, qak!! Czau wole :-)))\nPrzyjdj zytra weczer"
# A link, an e-mail address and an @mention amid Czech text, and the same in
# chat style, for the box that keeps them.
LINKS = (
    "Ahoj @jana_n, viz https://www.idnes.cz/zpravy/domaci/volby-2025.A250101_123456_domaci_jkl\n"
    "a napiš na jana.novakova@seznam.cz. Škola je hustá (www.seznam.cz/hledat?q=kvak)."
)
CHAT_LINKS = (
    "SHkola ye huStaaa @Kvak_99, viz WWW.Idnes.CZ/jkl?q=1\n"
    "a napish na yana.kvak@seznam.cz. Czau https://Seznam.cz/qak"
)
# Non-breaking spaces, emoji outside the Basic Multilingual Plane (a joined
# family, a flag), a line separator, a combining accent and a lone CR LF pair.
FIDELITY = (
    "Kvak\u00a0škola\u00a0\U0001F600 a \U0001F468\u200d\U0001F469\u200d\U0001F467 "
    "\U0001F1E8\U0001F1FF\u2028druhý\u2029řádek e\u0301 \u202fkonec\n\tTab"
)

# A character beyond ASCII after a run of ASCII of every length from 0 to 40,
# so that one falls at every place of the blocks in which the result is
# widened to UTF-16, and a run longer than a block ends the text.
ASCII_RUNS = "".join("k" * n + ("€" if n % 2 else "é") for n in range(41)) + "k" * 20


class Server:
    """The site on a loopback port, with a log of every path asked for."""

    def __init__(self, site):
        requests = self.requests = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(site), **kwargs)

            def log_message(self, *args):
                pass

            def send_head(self):
                requests.append(self.path)
                return super().send_head()

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()  # refused from now on, as a host that is gone


class Page:
    """The browser with the page, and what a user does with it."""

    def __init__(self, args, server):
        self.args = args
        self.server = server
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                     "--window-size=1100,900", "--lang=cs", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update"):
            options.add_argument(flag)
        self.profile = tempfile.TemporaryDirectory(prefix="roz-page-test-")
        options.add_argument(f"--user-data-dir={self.profile.name}")
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(120)
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": server.origin,
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
        })

    def close(self):
        self.driver.quit()
        self.profile.cleanup()

    # ---- opening ----

    def open(self, seed=7, disk=False, width=1100, height=900):
        query = "" if seed is None else f"?seed={seed}"
        self.driver.set_window_size(width, height)
        if disk:
            url = (Path(self.args.site).resolve() / "index.html").as_uri() + query
        else:
            url = f"{self.server.origin}/index.html{query}"
        self.driver.get(url)
        WebDriverWait(self.driver, 20).until(
            lambda d: d.execute_script("return 'ready' in document.documentElement.dataset"))

    # ---- looking ----

    def el(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def value(self, element_id):
        return self.el(element_id).get_property("value")

    def text(self, element_id):
        return self.driver.execute_script(
            "return document.getElementById(arguments[0]).textContent", element_id)

    def case_state(self):
        box = self.el("CheckBox1")
        if box.get_property("indeterminate"):
            return "grayed"
        return "checked" if box.get_property("checked") else "unchecked"

    def random_row_enabled(self):
        states = {self.el(i).is_enabled() for i in ("SpinEdit1", "SpinEdit2")}
        row_disabled = "disabled" in self.el("randomRow").get_attribute("class").split()
        assert len(states) == 1 and states.pop() != row_disabled, "the row is half enabled"
        return not row_disabled

    def clipboard(self):
        return self.driver.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], e => arguments[0]('ERROR ' + e))")

    # ---- doing ----

    def click(self, *element_ids):
        for element_id in element_ids:
            self.el(element_id).click()

    def type(self, element_id, text):
        field = self.el(element_id)
        field.click()
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(Keys.BACKSPACE)
        if text:
            field.send_keys(text)

    def set_clipboard(self, text):
        result = self.driver.execute_async_script(
            "navigator.clipboard.writeText(arguments[0]).then(() => arguments[1]('ok'),"
            " e => arguments[1]('ERROR ' + e))", text)
        assert result == "ok", result

    def paste(self, element_id, text):
        """A real paste: the text goes on the clipboard, then Ctrl+A, Ctrl+V in the box."""
        self.set_clipboard(text)
        field = self.el(element_id)
        field.click()
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(Keys.CONTROL, "v")

    def run(self, timeout=60):
        # A run marks the button busy and clears the mark when it ends; the
        # observer sees both even when they come between two polls, so a
        # check never reads the result box before the run has begun.
        self.driver.execute_script(
            "window.rozRunEnded = false; const b = document.getElementById('btnpreloz');"
            " new MutationObserver((records, o) => { if (records.some(r => r.oldValue !== null))"
            " { window.rozRunEnded = true; o.disconnect(); } })"
            ".observe(b, {attributes: true, attributeFilter: ['aria-busy'], attributeOldValue: true});")
        starts = self.value("Memo1") != ""
        self.click("btnpreloz")
        if starts:
            WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
                lambda d: d.execute_script("return window.rozRunEnded"))
        WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
            lambda d: d.find_element(By.ID, "btnpreloz").get_attribute("aria-busy") is None)
        self.settle()

    def settle(self):
        # A result below the fold is scrolled into view smoothly; a click
        # while the page still moves would land beside its button.
        last = [None]

        def still(d):
            now = d.execute_script("return [window.scrollX, window.scrollY]")
            steady, last[0] = now == last[0], now
            return steady
        WebDriverWait(self.driver, 10, poll_frequency=0.1).until(still)

    def tab(self, index):
        self.click(f"tab{index}")

    def screenshot(self, name):
        out = Path(self.args.screenshots)
        out.mkdir(parents=True, exist_ok=True)
        # The whole page, however far it reaches below the window.
        height = self.driver.execute_script("return document.documentElement.scrollHeight")
        width = self.driver.execute_script("return window.innerWidth")
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": width, "height": height, "scale": 1}})
        (out / name).write_bytes(base64.b64decode(shot["data"]))


def kudrnej(args, text, *options):
    done = subprocess.run([args.kudrnej, *options], input=text.encode("utf-8"),
                          capture_output=True, check=False, timeout=120)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout


def same_bytes(page_text, expected, what):
    got = page_text.encode("utf-8")
    if got != expected:
        where = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
                     min(len(got), len(expected)))
        raise AssertionError(
            f"{what}: the page differs from kudrnej at byte {where} "
            f"(page {len(got)} bytes, kudrnej {len(expected)}):\n"
            f"  page:    {got[max(0, where - 40):where + 40]!r}\n"
            f"  kudrnej: {expected[max(0, where - 40):where + 40]!r}")


ROWS = []


def row(function):
    ROWS.append((function.__name__, function))
    return function


# ---- forward and reverse runs against kudrnej ----

def fields(n=None, m=None, paste=False):
    def act(page):
        page.click("CheckBox1")  # grayed -> checked: random case, the fields enabled
        for field, text in (("SpinEdit1", n), ("SpinEdit2", m)):
            if text is not None:
                (page.paste if paste else page.type)(field, text)
    return act


def clicks(*element_ids):
    return lambda page: page.click(*element_ids)


def nothing(page):
    pass


# name, source text, what the user does before the run, kudrnej's options, seed
FORWARD = [
    ("forward_opens_with_alternating_case_and_every_box", SAMPLE, nothing, [], 7),
    ("forward_typed_text_is_what_kudrnej_gets", "Kvak, škola je hustá", nothing, [], 11),
    ("forward_seed_zero", SAMPLE, nothing, [], 0),
    ("forward_largest_seed", SAMPLE, nothing, [], 4294967295),
    ("forward_case_off_after_two_clicks", SAMPLE, clicks("CheckBox1", "CheckBox1"),
     ["--case=off"], 7),
    ("forward_random_case_with_the_opening_n_and_m", SAMPLE, fields(), ["--case=random"], 7),
    ("forward_random_case_n_1_m_1", SAMPLE, fields("1", "1"),
     ["--case=random", "--range=1", "--modulus=1"], 7),
    ("forward_random_case_negative_n_and_m", SAMPLE, fields("-3", "-7"),
     ["--case=random", "--range=-3", "--modulus=-7"], 7),
    ("forward_random_case_32_bit_extremes", SAMPLE, fields("2147483647", "-2147483648"),
     ["--case=random", "--range=2147483647", "--modulus=-2147483648"], 7),
    ("forward_random_case_n_0", SAMPLE, fields("0", "3"),
     ["--case=random", "--range=0", "--modulus=3"], 7),
    ("forward_pasted_letters_in_n_read_as_0", SAMPLE, fields("abc", None, paste=True),
     ["--case=random", "--range=0"], 7),
    ("forward_pasted_hexadecimal_m_reads_as_its_value", SAMPLE, fields(None, " 0x10", paste=True),
     ["--case=random", "--modulus=16"], 7),
    ("forward_n_beyond_32_bits_reads_as_0", SAMPLE, fields("2147483648", None),
     ["--case=random", "--range=0"], 7),
    ("forward_without_replacing_characters", SAMPLE, clicks("CheckBox2"), ["--no-replace"], 7),
    ("forward_without_smiley", SAMPLE, clicks("CheckBox3"), ["--no-smiley"], 7),
    ("forward_without_babble", SAMPLE, clicks("CheckBox4"), ["--no-babble"], 7),
    ("forward_ticks_kept_through_a_visit_to_the_reverse_tab", SAMPLE,
     lambda page: (page.click("CheckBox4"), page.tab(1), page.tab(0)), ["--no-babble"], 7),
    ("forward_bare_rules_no_case_no_appends", SAMPLE,
     clicks("CheckBox1", "CheckBox1", "CheckBox3", "CheckBox4"),
     ["--case=off", "--no-smiley", "--no-babble"], 7),
    ("forward_line_breaks_and_trailing_break", "řádek\n\n  druhý řádek\n", nothing, [], 5),
    ("forward_nbsp_emoji_and_line_separator", FIDELITY, nothing, [], 7),
    ("forward_non_ascii_after_ascii_runs_of_every_length", ASCII_RUNS, nothing, [], 7),
    ("forward_keeps_links_e_mails_and_mentions_with_the_box_ticked", LINKS, clicks("KeepLinks"),
     ["--keep-links"], 7),
    ("forward_keep_links_with_random_case_and_bare_rules", LINKS,
     lambda page: (fields("3", "2")(page), page.click("CheckBox3", "CheckBox4", "KeepLinks")),
     ["--case=random", "--range=3", "--modulus=2", "--no-smiley", "--no-babble", "--keep-links"],
     9),
    ("forward_rewrites_links_while_the_box_is_off_by_default", LINKS, nothing, [], 7),
]

REVERSE = [
    ("reverse_lower_cases_first_with_the_case_box_checked", CHAT, nothing, ["-r"]),
    ("reverse_case_box_unchecked_keeps_case", CHAT, clicks("CheckBox1"), ["-r", "--case=off"]),
    ("reverse_without_replacing_characters", CHAT, clicks("CheckBox2"), ["-r", "--no-replace"]),
    ("reverse_of_a_forward_result", None, nothing, ["-r"]),
    ("reverse_nbsp_emoji_and_line_separator", FIDELITY, nothing, ["-r"]),
    ("reverse_non_ascii_after_ascii_runs_of_every_length", ASCII_RUNS, nothing, ["-r"]),
    ("reverse_keeps_links_e_mails_and_mentions_with_the_box_ticked", CHAT_LINKS,
     clicks("KeepLinks"), ["-r", "--keep-links"]),
    ("reverse_keep_links_ticked_on_the_forward_tab_holds_on_the_reverse_tab", CHAT_LINKS,
     lambda page: (page.tab(0), page.click("KeepLinks"), page.tab(1)), ["-r", "--keep-links"]),
    ("reverse_rewrites_links_while_the_box_is_off_by_default", CHAT_LINKS, nothing, ["-r"]),
]


def forward_row(name, text, act, options, seed):
    def check(page, args):
        page.open(seed=seed)
        if name.startswith("forward_typed"):
            page.type("Memo1", text)
        else:
            page.paste("Memo1", text)
        assert page.value("Memo1") == text, "the source box changed the text"
        act(page)
        page.run()
        assert page.text("message") == "", page.text("message")
        same_bytes(page.value("Memo2"), kudrnej(args, text, f"--seed={seed}", *options), name)
    check.__name__ = name
    return check


def reverse_row(name, text, act, options):
    def check(page, args):
        page.open()
        source = text if text is not None else kudrnej(args, SAMPLE, "--seed=3").decode()
        page.paste("Memo1", source)
        page.tab(1)
        act(page)
        page.run()
        assert page.text("message") == "", page.text("message")
        same_bytes(page.value("Memo2"), kudrnej(args, source, *options), name)
    check.__name__ = name
    return check


for entry in FORWARD:
    row(forward_row(*entry))
for entry in REVERSE:
    row(reverse_row(*entry))


# ---- the case box and the direction ----

@row
def case_box_cycles_unchecked_grayed_checked_on_the_forward_tab(page, args):
    page.open()
    assert (page.case_state(), page.random_row_enabled()) == ("grayed", False)
    seen = []
    for _ in range(3):
        page.click("CheckBox1")
        seen.append((page.case_state(), page.random_row_enabled()))
    assert seen == [("checked", True), ("unchecked", False), ("grayed", False)], seen
    # The space key is a click too.
    page.el("CheckBox1").send_keys(Keys.SPACE)
    assert page.case_state() == "checked"


@row
def case_box_alternates_on_the_reverse_tab_with_the_row_disabled(page, args):
    page.open()
    page.tab(1)
    assert page.case_state() == "checked"
    assert page.text("CheckBox1Caption") == "Změnit velikost znaků"
    assert page.text("CheckBox2Caption") == "Nahradit znaky (q>kv, sh>š, ..)"
    assert page.text("btnpreloz") == "Dekudrnej"
    for box in ("CheckBox3", "CheckBox4"):
        assert not page.el(box).is_enabled() and page.el(box).is_selected(), box
    seen = []
    for _ in range(3):
        page.click("CheckBox1")
        seen.append((page.case_state(), page.random_row_enabled()))
    assert seen == [("unchecked", False), ("checked", False), ("unchecked", False)], seen


@row
def keep_links_box_is_shown_unchecked_and_enabled_in_both_directions(page, args):
    page.open()
    assert page.el("extras").is_displayed(), "the extras are hidden"
    assert page.text("KeepLinksCaption") == "Nechat odkazy, e-maily a @zmínky beze změny"
    for tab in (0, 1):
        page.tab(tab)
        box = page.el("KeepLinks")
        assert not box.is_selected() and box.is_enabled(), tab


# State on the forward tab, clicks on the case box on the reverse tab, the
# state back on the forward tab, and whether the random-case row is enabled.
VISITS = [
    ("grayed", 0, "grayed", False),
    ("grayed", 1, "unchecked", False),
    ("grayed", 2, "grayed", False),
    ("checked", 0, "checked", True),
    ("checked", 1, "unchecked", False),
    ("unchecked", 1, "checked", True),
    ("unchecked", 0, "unchecked", False),
]


def visit_row(before, clicks_on_reverse, after, row_enabled):
    def check(page, args):
        page.open()
        while page.case_state() != before:
            page.click("CheckBox1")
        page.tab(1)
        for _ in range(clicks_on_reverse):
            page.click("CheckBox1")
        page.tab(0)
        got = (page.case_state(), page.random_row_enabled())
        assert got == (after, row_enabled), got
        assert page.text("CheckBox1Caption") == "ZMěNiT vElIkoSt zNakU"
        assert page.text("CheckBox2Caption") == "Nahradit znaky (kv>q, š>sh, ..)"
        assert page.text("btnpreloz") == "Kudrnej"
        assert page.el("CheckBox3").is_enabled() and page.el("CheckBox4").is_enabled()
    check.__name__ = (f"visit_to_reverse_tab_from_{before}_with_{clicks_on_reverse}"
                      f"_clicks_returns_{after}")
    return check


for entry in VISITS:
    row(visit_row(*entry))


@row
def arrow_keys_on_the_tab_strip_switch_the_direction(page, args):
    page.open()
    page.el("tab0").send_keys(Keys.ARROW_RIGHT)
    active = page.driver.switch_to.active_element
    assert active.get_attribute("id") == "tab1"
    assert page.el("tab1").get_attribute("aria-selected") == "true"
    assert page.text("btnpreloz") == "Dekudrnej"
    active.send_keys(Keys.ARROW_RIGHT)  # wraps round to the first tab
    assert page.text("btnpreloz") == "Kudrnej"


# ---- the number fields ----

@row
def typing_a_letter_into_a_number_field_inserts_nothing(page, args):
    page.open()
    page.click("CheckBox1")
    page.type("SpinEdit2", "a1b-,2")
    assert page.value("SpinEdit2") == "1-,2", page.value("SpinEdit2")


@row
def arrow_keys_step_a_number_field_and_wrap_at_32_bits(page, args):
    page.open()
    page.click("CheckBox1")
    page.type("SpinEdit1", "2147483647")
    page.el("SpinEdit1").send_keys(Keys.ARROW_UP)
    assert page.value("SpinEdit1") == "-2147483648"
    page.paste("SpinEdit2", "nic")
    page.click("SpinEdit2")
    page.el("SpinEdit2").send_keys(Keys.ARROW_UP)
    assert page.value("SpinEdit2") == "1"  # text that reads as 0 steps from 0
    page.driver.find_element(By.CSS_SELECTOR, "button.step[data-field=SpinEdit2][data-step='-1']").click()
    page.driver.find_element(By.CSS_SELECTOR, "button.step[data-field=SpinEdit2][data-step='-1']").click()
    assert page.value("SpinEdit2") == "-1"


# ---- errors and the result box ----

@row
def modulus_0_shows_division_by_zero_and_keeps_the_result(page, args):
    page.open()
    page.paste("Memo1", SAMPLE)
    page.run()
    before = page.value("Memo2")
    assert before
    fields(None, "0")(page)
    page.run()
    assert page.text("message") == "Division by zero."
    assert page.el("message").get_attribute("role") == "alert"
    assert page.value("Memo2") == before
    assert page.text("btnpreloz") == "Kudrnej"
    # The page goes on: the next run with a good modulus clears the message.
    page.type("SpinEdit2", "2")
    page.run()
    assert page.text("message") == ""


@row
def empty_source_run_keeps_the_result(page, args):
    page.open()
    page.paste("Memo1", SAMPLE)
    page.run()
    before = page.value("Memo2")
    page.type("Memo1", "")
    page.run()
    assert page.value("Memo2") == before


@row
def clear_empties_both_boxes_and_undo_brings_the_source_back(page, args):
    page.open()
    page.type("Memo1", "Ahoj světe")
    page.run()
    page.click("Button1")
    assert (page.value("Memo1"), page.value("Memo2")) == ("", ""), \
        (page.value("Memo1"), page.value("Memo2"))
    memo1 = page.el("Memo1")
    memo1.click()
    memo1.send_keys(Keys.CONTROL, "z")
    assert page.value("Memo1") == "Ahoj světe", page.value("Memo1")


@row
def move_puts_the_result_into_the_source_and_keeps_the_result(page, args):
    page.open()
    page.paste("Memo1", FIDELITY)
    page.tab(1)
    page.run()
    result = page.value("Memo2")
    page.click("Button4")
    assert page.value("Memo1") == result and page.value("Memo2") == result
    page.click("Button1")
    page.type("Memo1", "něco")
    page.click("Button4")  # an empty result empties the source
    assert page.value("Memo1") == ""


@row
def copy_takes_the_selection_or_the_whole_box(page, args):
    page.open()
    page.paste("Memo1", FIDELITY)
    page.click("CheckBox1", "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4")  # no change at all
    page.run()
    assert page.value("Memo2") == FIDELITY, "the run changed characters it has no rule for"
    page.set_clipboard("před")
    page.click("Button3")  # nothing selected: the whole box
    assert page.clipboard() == FIDELITY
    assert page.text("status") == "Zkopírováno."
    # A double click on the first word selects it (the box is read-only, so
    # the mouse is how a user selects in it).
    memo2 = page.el("Memo2")
    size = memo2.size
    ActionChains(page.driver).move_to_element_with_offset(
        memo2, -size["width"] // 2 + 16, -size["height"] // 2 + 14).double_click().perform()
    page.click("Button3")
    selected = page.clipboard()
    assert selected == "Kvak", selected
    page.el("Memo1").send_keys(Keys.CONTROL, Keys.END)
    page.click("Button2")
    assert page.clipboard() == FIDELITY


@row
def refused_clipboard_is_reported_and_the_text_selected(page, args):
    page.open()
    page.paste("Memo1", "Zkopíruj mě")
    page.driver.execute_cdp_cmd("Browser.setPermission", {
        "origin": page.server.origin,
        "permission": {"name": "clipboard-write"},
        "setting": "denied",
    })
    try:
        page.click("Button2")
        WebDriverWait(page.driver, 5).until(lambda d: page.text("message") != "")
        assert "schránky" in page.text("message"), page.text("message")
        assert page.driver.switch_to.active_element.get_attribute("id") == "Memo1"
        selected = page.driver.execute_script(
            "const b = document.getElementById('Memo1');"
            " return b.value.slice(b.selectionStart, b.selectionEnd)")
        assert selected == "Zkopíruj mě", selected
    finally:
        page.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": page.server.origin,
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
        })


# ---- large texts, the worker, the page from disk ----

@row
def five_megabytes_run_in_the_worker_while_the_page_keeps_ticking(page, args):
    unit = SAMPLE + "\n"
    text = unit * (5 * 1000 * 1000 // len(unit.encode("utf-8")) + 1)
    assert len(text.encode("utf-8")) >= 5 * 1000 * 1000
    page.open(seed=9)
    page.paste("Memo1", text)
    # Counts the runs handed to the worker: a run on the page's own thread never
    # passes through here.
    page.driver.execute_script(
        "window.posted = 0; const length = document.getElementById('Memo1').value.length;"
        " const post = Worker.prototype.postMessage;"
        " Worker.prototype.postMessage = function (message) {"
        " if (message && message.request && message.request.text.length === length) ++window.posted;"
        " return post.apply(this, arguments); };")
    page.driver.execute_script(
        "window.ticks = 0; window.busyTicks = 0; setInterval(() => { ++window.ticks;"
        " if (document.getElementById('btnpreloz').hasAttribute('aria-busy')) ++window.busyTicks; },"
        " 10);"
        " window.busyCaptions = []; const button = document.getElementById('btnpreloz');"
        " new MutationObserver(() => { if (button.hasAttribute('aria-busy'))"
        " window.busyCaptions.push(button.textContent.trim()); })"
        ".observe(button, {attributes: true, childList: true, characterData: true, subtree: true});")
    page.click("btnpreloz")
    WebDriverWait(page.driver, 120, poll_frequency=0.05).until(
        lambda d: d.execute_script("return window.busyCaptions.length") > 0)
    # The caption while the worker runs, recorded as it changes: a fast run may be
    # over before a check after the click could read it.
    assert "Pracuji…" in page.driver.execute_script("return window.busyCaptions")
    WebDriverWait(page.driver, 120, poll_frequency=0.05).until(
        lambda d: d.find_element(By.ID, "btnpreloz").get_attribute("aria-busy") is None)
    assert page.driver.execute_script("return window.posted") == 1, "the run stayed on the page"
    # A run on the page's thread would hold every tick back until it is over; a
    # fast worker may be done within a few ticks, so one is the proof.
    busy_ticks = page.driver.execute_script("return window.busyTicks")
    assert busy_ticks >= 1, f"the page's timer ticked {busy_ticks} times during the run"
    assert page.text("btnpreloz") == "Kudrnej"
    same_bytes(page.value("Memo2"), kudrnej(args, text, "--seed=9"), "5 MB")


@row
def page_opened_from_disk_runs_on_its_own_thread(page, args):
    page.open(seed=7, disk=True)
    page.type("Memo1", "Kvak, škola je hustá")
    page.run()
    same_bytes(page.value("Memo2"), kudrnej(args, "Kvak, škola je hustá", "--seed=7"), "disk")
    page.tab(1)
    page.click("Button4")
    page.run()
    same_bytes(page.value("Memo2"), kudrnej(args, page.value("Memo1"), "-r"), "disk reverse")


@row
def forward_without_seed_draws_a_new_one_each_run(page, args):
    page.open(seed=None)
    page.paste("Memo1", SAMPLE * 3)
    results = set()
    for _ in range(3):
        page.run()
        results.add(page.value("Memo2"))
    assert len(results) > 1, "three runs gave one result"


# ---- policy and network ----

@row
def policy_allows_only_the_pages_own_files(page, args):
    page.open()
    policy = page.driver.execute_script(
        "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
    assert policy == EXPECTED_POLICY, policy
    assert "unsafe-eval" not in policy.replace("wasm-unsafe-eval", "")
    # The policy is in force: an inline script does not run, a fetch is refused.
    ran = page.driver.execute_script(
        "const s = document.createElement('script'); s.textContent = 'window.inlineRan = true';"
        " document.head.appendChild(s); return window.inlineRan === true")
    assert not ran, "an inline script ran"
    fetched = page.driver.execute_async_script(
        "fetch('index.html').then(() => arguments[0]('fetched'), () => arguments[0]('refused'))")
    assert fetched == "refused", fetched
    origins = page.driver.execute_script(
        "return performance.getEntriesByType('resource').map(e => new URL(e.name).origin)")
    assert set(origins) <= {page.server.origin}, origins


@row
def no_request_after_the_page_has_loaded(page, args):
    page.server.requests.clear()
    page.open()
    time.sleep(0.3)  # the worker's scripts
    loaded = list(page.server.requests)
    assert all(re.fullmatch(r"/([a-z0-9.-]+)?(\?seed=7)?", path) for path in loaded), loaded
    page.server.requests.clear()
    page.paste("Memo1", SAMPLE)
    page.run()
    page.tab(1)
    page.click("Button4")
    page.run()
    page.click("Button3", "Button1")
    page.click("CheckBox1")
    time.sleep(0.3)
    # The browser itself may look for a new service worker after a visit.
    made = [path for path in page.server.requests if path != "/service-worker.js"]
    assert made == [], made


# ---- a page for phones and desktops ----

@row
def phone_width_needs_no_sideways_scrolling(page, args):
    page.open(width=360, height=780)
    width = page.driver.execute_script("return document.documentElement.clientWidth")
    scroll = page.driver.execute_script("return document.documentElement.scrollWidth")
    assert scroll <= width, f"{scroll} px of content in {width} px"
    for element_id in ("Memo1", "btnpreloz", "Memo2", "Button4"):
        box = page.el(element_id).rect
        assert box["x"] >= 0 and box["x"] + box["width"] <= width, (element_id, box)


@row
def every_control_has_a_name_for_screen_readers(page, args):
    page.open()
    unnamed = page.driver.execute_script("""
        return [...document.querySelectorAll('input, textarea, button')].filter(e =>
          !(e.labels && e.labels.length) && !e.getAttribute('aria-label') &&
          !e.textContent.trim()).map(e => e.id || e.outerHTML)""")
    assert unnamed == [], unnamed
    assert page.driver.execute_script("return document.documentElement.lang") == "cs"


@row
def dark_scheme_follows_the_system(page, args):
    page.open()
    background = "return getComputedStyle(document.body).backgroundColor"
    light = page.driver.execute_script(background)
    page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    try:
        dark = page.driver.execute_script(background)
    finally:
        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    channels = [int(c) for c in re.findall(r"\d+", dark)[:3]]
    assert light != dark and max(channels) < 80, (light, dark)


@row
def screenshots_at_desktop_and_phone_widths(page, args):
    source = "Ahoj světe! Jak se máš? Dneska je krásný den."
    for name, width, height in (("web-desktop.png", 1000, 800), ("web-phone.png", 360, 800)):
        page.open(seed=7, width=width, height=height)
        page.type("Memo1", source)
        page.run()
        page.driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
        page.screenshot(name)


def main(table=None):
    """Runs the rows of `table` (this file's own by default)."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--kudrnej", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--only", default="", help="run the rows whose name holds this regex")
    parser.add_argument("--axe", help="axe-core's axe.min.js (accessibility_test.py)")
    args = parser.parse_args()
    if not Path(args.kudrnej).exists():
        sys.exit(f"page_test: no {args.kudrnej}; build the native programs first")

    rows = [(name, check) for name, check in (ROWS if table is None else table)
            if re.search(args.only, name)]
    server = Server(args.site)
    page = Page(args, server)
    failed = []
    started = time.monotonic()
    try:
        for name, check in rows:
            begun = time.monotonic()
            try:
                check(page, args)
                print(f"ok    {name} ({time.monotonic() - begun:.1f} s)", flush=True)
            except (AssertionError, TimeoutException, Exception) as error:  # noqa: B014
                failed.append(name)
                print(f"FAIL  {name}: {error}", flush=True)
                traceback.print_exc(limit=3)
    finally:
        page.close()
        server.close()
    print(f"{len(rows) - len(failed)} of {len(rows)} rows passed in "
          f"{time.monotonic() - started:.0f} s")
    if failed:
        print("failed: " + ", ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
