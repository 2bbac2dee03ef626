// SPDX-License-Identifier: MIT
// Random rule tables and texts over a small hostile alphabet, for the tests
// that compare the engine's runs with each other or with the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/store.h"

namespace roz::testing {

// Random rule tables over a small hostile alphabet: ASCII letters in both cases,
// á/Á, the bytes of á and Á on their own, a lead byte that completes with
// neighbouring continuation bytes, spaces. Replacements may be empty, may hold
// the patterns of later rules, and chance rows mix with the rest.
class TableMaker {
public:
    explicit TableMaker(std::uint32_t seed) : random_(seed) {}

    std::string Piece(std::size_t maxTokens, bool allowEmpty) {
        static const char* alphabet[] = {"a",    "A",    "b",    "B",    "á", "Á",  "\xc3",
                                         "\xa1", "\x81", "\xc4", "\x8d", " ", "ab", "č"};
        std::size_t n = Below(maxTokens + 1);
        if (n == 0 && !allowEmpty) n = 1;
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += alphabet[Below(std::size(alphabet))];
        return out;
    }

    VocabularyStore Store(bool lineBreaks) {
        VocabularyStore store;
        store.Smileys = {" :)", "\x8d", ""};
        store.Babble = {" Ab", "\xa1\xa1"};
        const std::size_t rows = 1 + Below(12);
        store.ForwardRules = RuleTable(rows + Below(3));
        store.ReverseRules = RuleTable(rows + Below(3));
        std::vector<std::string> patterns;
        for (std::size_t i = 0; i < rows; ++i) patterns.push_back(Piece(3, false));
        if (lineBreaks) patterns[Below(rows)] += "\n";
        for (std::size_t i = 0; i < rows; ++i) {
            std::string replacement = Piece(3, true);
            if (Below(3) == 0 && i + 1 < rows) {
                // Write what a later rule looks for, maybe with a neighbour.
                replacement += patterns[i + 1 + Below(rows - i - 1)];
                if (Below(2) == 0) replacement = Piece(1, true) + replacement;
            }
            if (lineBreaks && Below(4) == 0) replacement += "\n";
            const std::uint8_t chances[] = {0, 1, 1, 1, 2, 3};
            const std::uint8_t chance = chances[Below(std::size(chances))];
            store.ForwardRules.Append(patterns[i], replacement, chance);
            store.ReverseRules.Append(patterns[i], replacement, chance);
        }
        if (Below(3) == 0) {
            // A final append with an empty pattern keeps its slot free but sets its Chance.
            store.ForwardRules.Append("", "zz", 2);
        }
        return store;
    }

    std::string Text() {
        std::string out;
        const std::size_t n = Below(40);
        for (std::size_t i = 0; i < n; ++i) {
            out += Below(8) == 0 ? std::string(Below(2) ? "\n" : "\r\n") : Piece(2, false);
        }
        return out;
    }

    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

private:
    std::mt19937 random_;
};

}  // namespace roz::testing
