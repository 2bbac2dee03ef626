#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The reading of the count sources (catalogues, scripts, markup), the
tokens the n-gram tables are counted in, and the typed Czech the benchmark
makes, on small texts written here.

    tests/count_sources_test.py
"""

import struct
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "scripts"))
sys.path.insert(0, str(ROOT / "bench"))

import czech_sources  # noqa: E402
import make_language_model  # noqa: E402
import typed_czech  # noqa: E402


def mo_file(pairs):
    """A gettext catalogue (.mo) of (msgid, msgstr) pairs, keys sorted."""
    pairs = sorted((k.encode(), v.encode()) for k, v in pairs)
    header = 7 * 4
    keys_at, values_at = header, header + 8 * len(pairs)
    data_at = values_at + 8 * len(pairs)
    keys, values, blob = b"", b"", b""
    for key, _ in pairs:
        keys += struct.pack("<II", len(key), data_at + len(blob))
        blob += key + b"\0"
    for _, value in pairs:
        values += struct.pack("<II", len(value), data_at + len(blob))
        blob += value + b"\0"
    return struct.pack("<IIIIIII", 0x950412DE, 0, len(pairs), keys_at, values_at, 0, 0) + keys + values + blob


def qm_file(translations):
    """A Qt catalogue (.qm) whose messages block holds these translations."""
    block = b""
    for text in translations:
        encoded = text.encode("utf-16-be")
        block += b"\x03" + struct.pack(">I", len(encoded)) + encoded + b"\x06" + struct.pack(">I", 2) + b"ab" + b"\x01"
    return bytes(16) + b"\x69" + struct.pack(">I", len(block)) + block


MALLARD = ('<page xmlns="http://projectmallard.org/1.0/"><info><desc>Open a file</desc><mal:credit>'
           '<mal:name>Překladatel</mal:name></mal:credit></info>\n<title>Otevření</title>\n'
           '<p>Zvolte <guiseq><gui>Hra</gui><gui>Nová</gui></guiseq> nebo <keyseq><key>Ctrl</key><key>N</key></keyseq>'
           ' a pak <cmd>ls -l</cmd>.</p>\n</page>')
DOCBOOK = ('<sect1 id="Klondike"><!--<sect1info><author>Rosanna</author></sect1info>-->\n<title>Klondike</title>\n'
           '<para>Přesuňte <emphasis>všechny</emphasis> karty.</para></sect1>')
LNG = "; MegaGlest localization file\nWelcome=Vítejte v tutoriálu.\\nDalší řádek\nAbort=Zrušit\n"


class CountSources(unittest.TestCase):
    def test_messages_lose_placeholders_access_keys_and_markup(self):
        cases = [
            ("access_keys_of_three_toolkits", "~Soubor _Otevřít &Konec", "Soubor Otevřít Konec"),
            ("printf_and_named_placeholders", "%s souborů, %1$d z {count}", "  souborů,   z  "),
            ("campaign_variables", "$unit.name přišel", "  přišel"),
            ("inline_markup_and_entities", "<b>Pozor</b> &amp; dál", " Pozor  & dál"),
            ("a_word_with_an_underscore_inside_stays", "soubor_dat", "soubor_dat"),
        ]
        for name, message, text in cases:
            with self.subTest(name):
                self.assertEqual(czech_sources.message_text(message), text)

    def test_catalogues_give_their_translations(self):
        po = ('msgid ""\nmsgstr "Content-Type: text/plain\\n"\n\n'
              '#: a\nmsgid "Gold"\nmsgstr "Zla"\n"to"\n\n'
              'msgctxt "menu"\nmsgid "File"\nmsgstr "Soubor"\n'
              'msgid "One"\nmsgid_plural "Many"\nmsgstr[0] "Jeden"\nmsgstr[1] "Více"\n\n'
              'msgid "Left"\nmsgstr ""\n\nmsgid "_Python"\nmsgstr "_Python"\n\n'
              '#~ msgid "Old"\n#~ msgstr "Staré"\n')
        lua = ('x = {\n  ["Fire!"] = "Pal!", -- a\n--  ["No"] = "", -- b\n'
               '  ["Say \\"hi\\""] = "Řekni \\"ahoj\\"",\n}\ntext = [[\nJakýž toť den.\n]]\n')
        cases = [
            ("po_header_untranslated_kept_english_and_obsolete_left_out_lines_joined_first_plural",
             list(czech_sources.po_messages(po)), ["Zlato", "Soubor", "Jeden"]),
            ("mo_header_and_kept_english_left_out", list(czech_sources.mo_messages(
                mo_file([("", "Content-Type: text/plain; charset=UTF-8\n"), ("Save", "_Uložit"), ("Yes", "Ano"),
                         ("_Haskell", "_Haskell")]))),
             ["Uložit", "Ano"]),
            ("qm_translations", list(czech_sources.qm_messages(qm_file(["Hvězda", "Měsíc"]))), ["Hvězda", "Měsíc"]),
            ("lua_long_strings_and_translated_table_rows_commented_out_left_out",
             list(czech_sources.lua_texts(lua)), ["\nJakýž toť den.\n", "Pal!", 'Řekni "ahoj"']),
            ("help_pages_block_for_their_writers_left_out",
             czech_sources.html_text('<p>Text</p><div id="DEBUG"><p>This page is: x</p></div>').split(),
             ["Text"]),
            ("mallard_page_credits_left_out_menu_path_joined_code_marked",
             [line for line in czech_sources.xml_text(MALLARD).splitlines() if line],
             ["Otevření", "Zvolte Hra - Nová nebo Ctrl - N a pak \ue000ls -l\ue001."]),
            ("docbook_comment_left_out_inline_markup_taken_off",
             czech_sources.xml_text(DOCBOOK).split(), ["Klondike", "Přesuňte", "všechny", "karty."]),
            ("game_language_file_keys_and_comments_left_out",
             list(czech_sources.member_texts("./lang/czech.lng", LNG.encode(), "megaglest-data")),
             ["Vítejte v tutoriálu.\nDalší řádek\nZrušit"]),
            ("xml_outside_the_help_folder_not_read",
             list(czech_sources.member_texts("./usr/share/gimp/2.0/help/cs/gimp-help.xml",
                                             b"<item>Soubor</item>", "gimp-help-cs")), []),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected)

    def test_kept_apart_packages_are_refused(self):
        for package in sorted(czech_sources.HELD_OUT | czech_sources.DEVELOPMENT):
            with self.subTest(package), self.assertRaises(SystemExit):
                czech_sources.refuse_kept_apart(["gimp-help-cs", package])
        czech_sources.refuse_kept_apart(czech_sources.SOURCE_PACKAGES)

    def test_packages_are_fetched_by_name_architecture_and_version(self):
        cases = [
            ("all_architectures", "orca_43.1-1_all.deb", "orca", "43.1-1"),
            ("one_architecture_with_an_epoch", "aisleriot_1%3a3.22.23-1_amd64.deb", "aisleriot:amd64", "1:3.22.23-1"),
        ]
        for name, file, package, version in cases:
            with self.subTest(name):
                self.assertEqual((czech_sources.debian_package(file), czech_sources.debian_version(file)),
                                 (package, version))

    def test_only_czech_files_of_a_many_language_package(self):
        cases = [
            ("locale_folder", "./usr/share/locale/cs/LC_MESSAGES/freedroidrpg.mo", True),
            ("language_in_the_name", "./usr/share/stellarium/landscapes/mars/description.cs.utf8", True),
            ("qt_catalogue_named_by_language", "./usr/share/stellarium/translations/stellarium/cs.qm", True),
            ("other_language", "./usr/share/locale/sk/LC_MESSAGES/freedroidrpg.mo", False),
            ("cs_inside_a_word", "./usr/share/games/wesnoth/data/campaigns/docs.cfg", False),
            ("help_folder", "./usr/share/help/cs/gedit/gedit-open-file.page", True),
            ("game_language_file_named_czech", "./usr/share/games/megaglest/data/lang/czech.lng", True),
        ]
        for name, path, czech in cases:
            with self.subTest(name):
                self.assertEqual(bool(czech_sources.CZECH_PATH.search(path)), czech)


class Tokens(unittest.TestCase):
    def test_sentences_and_tokens(self):
        cases = [
            ("sentence_ends_before_a_capital", "Ahoj. Jak se máš?", [["ahoj", "."], ["jak", "se", "máš", "?"]]),
            ("abbreviation_before_a_lower_case_word_goes_on", "Např. tak, atd., a dál.",
             [["např", ".", "tak", ",", "atd", ".", ",", "a", "dál", "."]]),
            ("closing_quote_stays_with_its_sentence_dash_opens_one", "Řekl: „Ne.“ – Ano!",
             [["řekl", ":", "„", "ne", ".", "“"], ["–", "ano", "!"]]),
            ("dots_are_an_ellipsis_numbers_are_num", "Verze 3.14 a 1,5 kg... Jo",
             [["verze", "<num>", "a", "<num>", "kg", "…"], ["jo"]]),
            ("other_quotes_and_dashes_as_the_listed_marks", "„Ano” — řekl", [["„", "ano", "“", "–", "řekl"]]),
            ("other_characters_separate_and_are_no_tokens", "chcete-li soubor/složku [x] & d'Artagnan",
             [["chcete", "-", "li", "soubor", "složku", "x", "d", "artagnan"]]),
            ("english_sentence_left_out", "See the manual. Ale ne.", [["ale", "ne", "."]]),
            ("czech_words_spelled_as_english_ones_stay", "Více not najednou. To je on.",
             [["více", "not", "najednou", "."], ["to", "je", "on", "."]]),
        ]
        for name, text, sentences in cases:
            with self.subTest(name):
                self.assertEqual(make_language_model.tokens(text), sentences)

    def test_english_lines_leave_their_paragraph(self):
        text = "První řádek\nThis is the English one\nDruhý řádek\n\nDalší odstavec"
        self.assertEqual(list(make_language_model.paragraphs(text)),
                         ["První řádek\nDruhý řádek", "Další odstavec"])

    def test_suffix_classes(self):
        cases = [("word_of_three_letters_or_more", "krásnou", "~ou"), ("short_word_itself", "se", "se"),
                 ("mark_itself", ",", ","), ("sentence_start_itself", "<s>", "<s>"), ("number_itself", "<num>", "<num>")]
        for name, token, suffix in cases:
            with self.subTest(name):
                self.assertEqual(make_language_model.suffix_class(token), suffix)


class TypedCzech(unittest.TestCase):
    def test_stripped_and_czech_lines(self):
        self.assertEqual(typed_czech.stripped("Řekl, ŽE půjde: ďábel"), "rekl, ze pujde: dabel")
        text = "Český řádek\nthe licence of the Document\nCopyright 2000\nfor you and others\nkter\ufffdm\nDalší"
        self.assertEqual(typed_czech.czech_lines(text), "Český řádek\nDalší")

    def test_emoticons_are_fixed_by_the_seed_and_counted_where_they_stand_as_typed(self):
        text = "\n".join(["ahoj. jak se mas? dobre! a ty…"] * 20)
        chat, typed_in = typed_czech.with_emoticons(text, 26)
        self.assertEqual((chat, typed_in), typed_czech.with_emoticons(text, 26))
        put = sum(len(p) for p in typed_in)
        self.assertGreater(put, 0)
        self.assertEqual(chat.count("\n"), text.count("\n"))
        cases = [
            ("all_back", chat, put),
            ("lower_cased_is_lost", chat.replace("XD", "xd").replace(":D", ":d"),
             put - sum(p.count("XD") + p.count(":D") for p in typed_in)),
            ("glued_to_a_word_is_lost", "\n".join(line.replace(" ", "") for line in chat.split("\n")), 0),
        ]
        for name, mended, back in cases:
            with self.subTest(name):
                self.assertEqual(typed_czech.emoticons_back(typed_in, mended), back)

    def test_accuracy_of_all_and_of_accented_words(self):
        original = "Řekl, že přijde\nto je dům"
        cases = [
            ("as_typed_only_the_plain_words", typed_czech.stripped(original), (100.0 * 2 / 6, 0.0, 4)),
            ("all_restored_case_aside", "řekl, ŽE přijde\nto je dům", (100.0, 100.0, 4)),
            ("one_accented_word_wrong", "řekl, ze přijde\nto je dům", (100.0 * 5 / 6, 75.0, 4)),
        ]
        for name, mended, figures in cases:
            with self.subTest(name):
                got = typed_czech.typed_accuracy(original, mended)
                self.assertAlmostEqual(got[0], figures[0])
                self.assertAlmostEqual(got[1], figures[1])
                self.assertEqual(got[2], figures[2])


if __name__ == "__main__":
    unittest.main()
