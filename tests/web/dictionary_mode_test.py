#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page's dictionary mode ("Opravit češtinu slovníkem") in headless Chromium.

Rows named after behaviour, on page_test.py's server and browser: mended
reverse runs against `kudrnej -r --fix` byte for byte, the box on the two
tabs, the data's progress while it comes, a missing data file, and the
result brought into view on a phone.

    dictionary_mode_test.py --site build-web/site --kudrnej build/bin/kudrnej \\
        --screenshots build-web/screenshots [--only PATTERN]
"""

import shutil
import sys
import tempfile
import time
from pathlib import Path

import page_test
from page_test import CHAT, CHAT_LINKS, FIDELITY, SAMPLE, Page, Server, kudrnej, same_bytes
from selenium.webdriver.support.ui import WebDriverWait

ROWS = []


def row(function):
    ROWS.append((function.__name__, function))
    return function


def wait_for_dictionary(page, timeout=60):
    """Until the load has ended: the data is ready, or the alert area says why not."""
    WebDriverWait(page.driver, timeout, poll_frequency=0.05).until(
        lambda d: d.execute_script("return document.documentElement.dataset.dictionary")
        == "ready" or page.text("message"))


def mend(page):
    page.tab(1)
    if not page.el("CheckBoxOpravit").is_selected():
        page.click("CheckBoxOpravit")


NO_DIACRITICS = (
    "Nerešil jsem to. Zitra prijdu k Novakovi do Prahy, mel by tam byt i Jan.\n"
    "Dekuji za pomoc, bylo to opravdu skvele."
)

# Czech as most people type it in a chat: no háčky or čárky, lower case.
TYPED = (
    "ahoj, dneska jsem byl v obchode a koupil jsem si novy telefon.\n"
    "je to fakt dobry, ale trochu drahy. rikal jsem ti ze prijdu pozdeji?"
)
# The writer's own emoticons after sentences and amid them.
EMOTICONS = "to je super :D a co ty? xD <3\nvidime se zitra XD :P ;-) ^^ xDDD"

# name, source (None: a forward result of SAMPLE), what the user does, kudrnej's options
MENDED = [
    ("mended_chat_style_is_what_kudrnej_fix_gives", CHAT, mend, ["-r", "--fix"]),
    ("mended_text_without_diacritics_is_what_kudrnej_fix_gives", NO_DIACRITICS, mend,
     ["-r", "--fix"]),
    ("mended_lower_case_text_typed_without_diacritics", TYPED, mend, ["-r", "--fix"]),
    ("mended_typed_text_with_the_reverse_rows_unticked", TYPED,
     lambda page: (mend(page), page.click("CheckBox2")), ["-r", "--no-replace", "--fix"]),
    ("mended_emoticons_come_back_as_typed", EMOTICONS, mend, ["-r", "--fix"]),
    ("mended_forward_result_with_smileys_and_babble", None, mend, ["-r", "--fix"]),
    ("mended_links_rewritten_while_keep_links_is_off", CHAT_LINKS, mend, ["-r", "--fix"]),
    ("mended_links_kept_with_keep_links_ticked", CHAT_LINKS,
     lambda page: (mend(page), page.click("KeepLinks")), ["-r", "--keep-links", "--fix"]),
    ("mended_without_lower_casing_first", CHAT,
     lambda page: (mend(page), page.click("CheckBox1")), ["-r", "--case=off", "--fix"]),
    ("mended_nbsp_emoji_and_line_separator", FIDELITY, mend, ["-r", "--fix"]),
]


def mended_row(name, text, act, options):
    def check(page, args):
        page.open()
        source = text if text is not None else kudrnej(args, SAMPLE, "--seed=3").decode()
        page.paste("Memo1", source)
        act(page)
        wait_for_dictionary(page)
        page.run()
        assert page.text("message") == "", page.text("message")
        same_bytes(page.value("Memo2"), kudrnej(args, source, *options), name)
    check.__name__ = name
    return check


for entry in MENDED:
    row(mended_row(*entry))


@row
def mend_box_is_enabled_on_the_reverse_tab_only(page, args):
    page.open()
    box = page.el("CheckBoxOpravit")
    assert not box.is_enabled() and not box.is_selected()
    page.tab(1)
    assert box.is_enabled()
    page.click("CheckBoxOpravit")
    wait_for_dictionary(page)
    page.tab(0)
    assert not box.is_enabled() and box.is_selected(), "the tick goes with the tab"
    # A forward run ignores the box.
    page.paste("Memo1", SAMPLE)
    page.run()
    same_bytes(page.value("Memo2"), kudrnej(args, SAMPLE, "--seed=7"), "forward with the box")
    # Ticked and then unticked: a plain reverse run.
    page.tab(1)
    page.click("CheckBoxOpravit")
    page.paste("Memo1", CHAT)
    page.run()
    same_bytes(page.value("Memo2"), kudrnej(args, CHAT, "-r"), "reverse with the box unticked")


def fresh_page(args, site):
    """A browser of its own on `site`, with nothing cached from other rows."""
    server = Server(site)
    return Page(args, server), server


@row
def first_tick_shows_the_progress_of_the_data(page, args):
    other, server = fresh_page(args, args.site)
    try:
        other.open()
        # A slow line (2 MB/s), so that the progress can be seen.
        other.driver.execute_cdp_cmd("Network.enable", {})
        other.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 20, "downloadThroughput": 2_000_000,
            "uploadThroughput": 2_000_000})
        other.tab(1)
        other.click("CheckBoxOpravit")
        WebDriverWait(other.driver, 30, poll_frequency=0.02).until(
            lambda d: other.text("status").startswith("Stahuji slovník…")
            and " z " in other.text("status"))
        assert other.el("dictionaryProgress").is_displayed()
        wait_for_dictionary(other)
        assert other.text("message") == "", other.text("message")
        assert other.text("status") == "Slovník je připravený.", other.text("status")
        assert not other.el("dictionaryProgress").is_displayed()
        assert server.requests.count(next(p for p in server.requests
                                          if p.startswith("/dictionary.data"))) == 1
    finally:
        other.close()
        server.close()


@row
def missing_data_file_says_so_and_keeps_both_texts(page, args):
    with tempfile.TemporaryDirectory(prefix="roz-site-") as copy:
        site = Path(copy) / "site"
        shutil.copytree(args.site, site)
        (site / "dictionary.data").unlink()
        other, server = fresh_page(args, site)
        try:
            other.open()
            other.paste("Memo1", CHAT)
            other.tab(1)
            other.run()
            result = other.value("Memo2")
            other.click("CheckBoxOpravit")
            wait_for_dictionary(other)
            alert = other.text("message")
            assert alert.startswith("Slovník pro opravu češtiny se nepodařilo načíst"), alert
            assert "Texty zůstaly beze změny" in alert, alert
            assert not other.el("CheckBoxOpravit").is_selected(), "the box stays ticked"
            # Ticked again and run at once: the run waits for the data, and
            # gives the same message instead of a result.
            other.driver.execute_script(
                "document.getElementById('CheckBoxOpravit').click();"
                " document.getElementById('btnpreloz').click()")
            WebDriverWait(other.driver, 30).until(
                lambda d: other.el("btnpreloz").get_attribute("aria-busy") is None)
            assert other.text("message") == alert, other.text("message")
            assert other.value("Memo1") == CHAT and other.value("Memo2") == result
        finally:
            other.close()
            server.close()


@row
def page_from_disk_says_the_mode_needs_a_server(page, args):
    page.open(disk=True)
    mend(page)
    wait_for_dictionary(page)
    assert "nepodařilo načíst (stránka není načtená ze serveru)" in page.text("message")


@row
def phone_brings_the_result_into_view_and_copy_confirms(page, args):
    page.open(width=360, height=740)
    page.paste("Memo1", CHAT)
    mend(page)
    wait_for_dictionary(page)
    page.driver.execute_script("window.scrollTo(0, 0)")
    page.run()
    time.sleep(1.0)  # the smooth scroll
    box = page.driver.execute_script("""
        const r = document.getElementById('Memo2').getBoundingClientRect();
        return [r.top, r.bottom, window.innerHeight]""")
    assert 0 <= box[0] and box[0] < box[2], f"the result box is out of view: {box}"
    page.click("Button3")
    WebDriverWait(page.driver, 5).until(lambda d: page.text("status") == "Zkopírováno.")
    assert page.clipboard() == page.value("Memo2")


if __name__ == "__main__":
    sys.exit(page_test.main(ROWS))
