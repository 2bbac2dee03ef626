#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page installed and offline, in headless Chromium.

Each row starts a browser with a profile of its own on a copy of the site, so
that what the service worker cached comes from that row alone: the data
fetched once over visits, a reload with the network off (DevTools' offline
mode, and the server stopped: DevTools takes the page's own requests
offline, not those the service worker makes) that still mends as `kudrnej -r --fix`, a new
version of the site replacing the old cache, and the manifest.

    offline_test.py --site build-web/site --kudrnej build/bin/kudrnej \\
        --screenshots build-web/screenshots [--only PATTERN]
"""

import json
import shutil
import sys
import tempfile
from pathlib import Path

import page_test
from dictionary_mode_test import NO_DIACRITICS, mend, wait_for_dictionary
from page_test import CHAT, Page, Server, kudrnej, same_bytes
from selenium.webdriver.support.ui import WebDriverWait

ROWS = []


def row(function):
    ROWS.append((function.__name__, function))
    return function


class OwnSite:
    """A copy of the site on a server of its own, and a browser with a new profile."""

    def __init__(self, args):
        self.folder = tempfile.TemporaryDirectory(prefix="roz-site-")
        self.site = Path(self.folder.name) / "site"
        shutil.copytree(args.site, self.site)
        self.server = Server(self.site)
        self.page = Page(args, self.server)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.page.close()
        if self.server.httpd.socket.fileno() != -1:
            self.server.close()
        self.folder.cleanup()

    def wait_for_service_worker(self):
        """Until the service worker has cached the page and controls it."""
        self.page.driver.set_script_timeout(30)
        self.page.driver.execute_async_script(
            "navigator.serviceWorker.ready.then(() => arguments[0]())")
        WebDriverWait(self.page.driver, 30).until(
            lambda d: d.execute_script("return navigator.serviceWorker.controller !== null"))

    def data_requests(self):
        return [path for path in self.server.requests if path.startswith("/dictionary.data")]

    def cache_names(self):
        return self.page.driver.execute_async_script(
            "caches.keys().then(names => arguments[0](names.sort()))")


def mended_run(page, args, text):
    page.paste("Memo1", text)
    mend(page)
    wait_for_dictionary(page)
    page.run()
    assert page.text("message") == "", page.text("message")
    same_bytes(page.value("Memo2"), kudrnej(args, text, "-r", "--fix"), "mended")


def set_offline(page, offline):
    page.driver.execute_cdp_cmd("Network.enable", {})
    page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": offline, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})


@row
def data_is_fetched_once_over_visits(page, args):
    with OwnSite(args) as own:
        own.page.open()
        own.wait_for_service_worker()
        mended_run(own.page, args, CHAT)
        mended_run(own.page, args, NO_DIACRITICS)  # a later mend: no new fetch
        own.page.open()  # the next visit: the data comes from the cache
        mended_run(own.page, args, CHAT)
        assert len(own.data_requests()) == 1, own.data_requests()


@row
def offline_reload_shows_the_page_and_still_mends(page, args):
    with OwnSite(args) as own:
        own.page.open()
        own.wait_for_service_worker()
        mended_run(own.page, args, CHAT)
        own.server.close()
        set_offline(own.page, True)
        try:
            own.page.open()
            assert own.page.driver.execute_script("return navigator.onLine") is False
            mended_run(own.page, args, NO_DIACRITICS)
            # ?seed= and other queries are the same page offline too.
            own.page.open(seed=11)
            assert own.page.el("btnpreloz").is_enabled()
        finally:
            set_offline(own.page, False)


@row
def offline_before_the_mode_was_used_says_the_data_cannot_be_loaded(page, args):
    with OwnSite(args) as own:
        own.page.open()
        own.wait_for_service_worker()
        own.server.close()
        set_offline(own.page, True)
        try:
            own.page.open()
            own.page.paste("Memo1", CHAT)
            own.page.tab(1)
            own.page.run()
            result = own.page.value("Memo2")
            mend(own.page)
            wait_for_dictionary(own.page)
            alert = own.page.text("message")
            assert alert.startswith("Slovník pro opravu češtiny se nepodařilo načíst"), alert
            assert own.page.value("Memo1") == CHAT and own.page.value("Memo2") == result
        finally:
            set_offline(own.page, False)


@row
def new_version_of_the_site_replaces_the_old_cache(page, args):
    with OwnSite(args) as own:
        own.page.open()
        own.wait_for_service_worker()
        old = [name for name in own.cache_names() if name != "rozedazoz-dictionary"]
        assert len(old) == 1, old
        # A new version: another footer, and the service worker that names it.
        index = own.site / "index.html"
        index.write_text(index.read_text(encoding="utf-8").replace(
            "(Ri)rozedazoz verze", "(Ri)rozedazoz nová verze"), encoding="utf-8")
        worker = own.site / "service-worker.js"
        worker.write_text(worker.read_text(encoding="utf-8").replace(old[0], "rozedazoz-new"),
                          encoding="utf-8")
        own.page.open()  # finds the new worker, which caches the new files
        WebDriverWait(own.page.driver, 30).until(
            lambda d: [n for n in own.cache_names() if n != "rozedazoz-dictionary"]
            == ["rozedazoz-new"])
        own.page.open()
        assert "nová verze" in own.page.text("lblcopy"), own.page.text("lblcopy")


@row
def manifest_names_the_app_with_icons_and_theme_colours(page, args):
    site = Path(args.site)
    manifest = json.loads((site / "manifest.webmanifest").read_text(encoding="utf-8"))
    assert manifest["name"] == "(Ri)Rozedazoz" and manifest["short_name"] == "Rozedazoz"
    assert manifest["display"] == "standalone" and manifest["start_url"] == "./"
    for icon in manifest["icons"]:
        data = (site / icon["src"]).read_bytes()
        if icon["type"] == "image/png":
            size = int(icon["sizes"].split("x")[0])
            width, height = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
            assert data[:8] == b"\x89PNG\r\n\x1a\n" and (width, height) == (size, size), icon
    assert {icon["sizes"] for icon in manifest["icons"]} >= {"192x192", "512x512"}
    page.open()
    colours = page.driver.execute_script("""
        return [...document.querySelectorAll('meta[name=theme-color]')].map(m => m.media)""")
    assert sorted(colours) == ["(prefers-color-scheme: dark)", "(prefers-color-scheme: light)"]
    # The browser reads the manifest: the page is installable.
    errors = page.driver.execute_cdp_cmd("Page.getAppManifest", {})
    assert errors.get("errors") == [] and errors.get("url", "").endswith("manifest.webmanifest"), \
        errors


if __name__ == "__main__":
    sys.exit(page_test.main(ROWS))
