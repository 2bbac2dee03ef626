#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page checked by axe-core, and used by keyboard alone, in headless Chromium.

axe-core (tests/web/vendor/axe-core/, as its npm package ships it) runs in
the page on both tabs, in both colour schemes, at a phone's 360 pixels and at
a desktop's width, with the dictionary mode's box ticked on the reverse tab;
it must report no violation of any rule it checks. Then every control is
reached with Tab (and the tab strip with its arrow keys) and a mended reverse
run is made with keys only.

    accessibility_test.py --site build-web/site --kudrnej build/bin/kudrnej \\
        --screenshots build-web/screenshots --axe build-web/tests/web/axe-core/package/axe.min.js
"""

import sys
from pathlib import Path

import page_test
from dictionary_mode_test import wait_for_dictionary
from page_test import CHAT, kudrnej, same_bytes
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ROWS = []


def row(function):
    ROWS.append((function.__name__, function))
    return function


def axe_violations(page, args):
    page.driver.execute_script(Path(args.axe).read_text(encoding="utf-8"))
    return page.driver.execute_async_script("""
        const done = arguments[0];
        axe.run(document, {resultTypes: ['violations']}).then(
          r => done(r.violations.map(v => v.id + ': ' + v.help + ' @ ' +
                                     v.nodes.map(n => n.target.join(' ')).join(', '))),
          e => done(['axe failed: ' + e]))""")


def axe_row(tab, scheme, width):
    def check(page, args):
        page.open(width=width, height=740 if width < 400 else 900)
        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": scheme}]})
        try:
            page.paste("Memo1", CHAT)
            if tab == 1:
                page.tab(1)
                page.click("CheckBoxOpravit")
                wait_for_dictionary(page)
            page.run()
            violations = axe_violations(page, args)
        finally:
            page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        assert violations == [], "\n  ".join(violations)
    direction = "reverse" if tab else "forward"
    check.__name__ = f"axe_reports_nothing_on_the_{direction}_tab_{scheme}_at_{width}_px"
    return check


for tab in (0, 1):
    for scheme in ("light", "dark"):
        for width in (360, 1100):
            row(axe_row(tab, scheme, width))


@row
def light_run_button_text_has_a_contrast_of_4_5_at_least(page, args):
    page.open()
    colours = page.driver.execute_script("""
        const s = getComputedStyle(document.getElementById('btnpreloz'));
        return [s.color, s.backgroundColor]""")

    def luminance(css):
        channels = [int(c) / 255 for c in css[css.index("(") + 1:css.index(")")].split(",")[:3]]
        linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    light, dark = sorted((luminance(c) for c in colours), reverse=True)
    ratio = (light + 0.05) / (dark + 0.05)
    assert ratio >= 4.5, f"{colours}: {ratio:.2f}:1"


def focused(page):
    return page.driver.execute_script("return document.activeElement.id")


@row
def tab_key_reaches_every_control_of_both_tabs(page, args):
    page.open()
    for tab in (0, 1):
        page.driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
        if tab == 1:
            page.tab(1)
            page.click("CheckBox1")  # the reverse tab's case box: the random row stays off
        else:
            page.click("CheckBox1")  # grayed -> checked: the number fields enabled
        # From the selected tab, once round the page.
        page.driver.execute_script(f"document.getElementById('tab{tab}').focus()")
        reached = [f"tab{tab}"]
        for _ in range(40):
            ActionChains(page.driver).send_keys(Keys.TAB).perform()
            if focused(page) in reached or focused(page) == "":
                break
            reached.append(focused(page))
        expected = page.driver.execute_script("""
            return [...document.querySelectorAll('button, input, textarea, a[href]')]
              .filter(e => !e.disabled && e.tabIndex >= 0 && e.getClientRects().length &&
                           !e.closest('[hidden]'))
              .map(e => e.id || e.textContent)""")
        links = page.driver.execute_script(
            "return [...document.querySelectorAll('a[href]')].map(a => a.id || a.textContent)")
        missing = [c for c in expected if c not in reached and c not in links]
        assert missing == [], f"tab {tab}: not reached by Tab: {missing}"
        # The step buttons are left out of the order: Up and Down step the field.
        if tab == 0:
            page.el("SpinEdit1").click()
            ActionChains(page.driver).send_keys(Keys.ARROW_UP).perform()
            assert page.value("SpinEdit1") == "5"


@row
def keyboard_alone_makes_a_mended_reverse_run(page, args):
    page.open()
    page.type("Memo1", CHAT)
    page.driver.execute_script("document.getElementById('tab0').focus()")
    keys = ActionChains(page.driver)
    keys.send_keys(Keys.ARROW_RIGHT).perform()  # the reverse tab
    assert focused(page) == "tab1"
    page.driver.execute_script("document.getElementById('CheckBox2').focus()")
    # The next enabled box is the mode's (the two between are forward only);
    # Space ticks it.
    ActionChains(page.driver).send_keys(Keys.TAB).perform()
    assert focused(page) == "CheckBoxOpravit", focused(page)
    ActionChains(page.driver).send_keys(Keys.SPACE).perform()
    wait_for_dictionary(page)
    ActionChains(page.driver).send_keys(Keys.TAB, Keys.TAB).perform()  # past KeepLinks
    assert focused(page) == "btnpreloz", focused(page)
    ActionChains(page.driver).send_keys(Keys.ENTER).perform()
    WebDriverWait(page.driver, 30).until(lambda d: page.value("Memo2") != "")
    same_bytes(page.value("Memo2"), kudrnej(args, CHAT, "-r", "--fix"), "keyboard run")


if __name__ == "__main__":
    sys.exit(page_test.main(ROWS))
