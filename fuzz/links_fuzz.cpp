// SPDX-License-Identifier: MIT
// Fuzzes the finder of the spans KeepLinks protects (engine/links.h) against
// the model's own finder (tests/reference/links.h), and checks that a text cut
// where LinkCut allows gives the whole text's spans, with the bytes before
// the cut as context only.
//
// The input: one byte that picks where the text is cut for LinkCut, then the
// text, through the hostile tokens of hostile_text.h; fuzz/links.dict brings
// the pieces of links.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/links.h"
#include "fuzz/hostile_text.h"
#include "reference/compare.h"
#include "reference/links.h"

namespace {

std::string Shown(const std::vector<roz::LinkSpan>& spans) {
    std::string out;
    for (const auto& span : spans) {
        out += " [" + std::to_string(span.Begin) + ", " + std::to_string(span.End) + ")";
    }
    return out;
}

[[noreturn]] void Fail(const char* what, const std::string& text,
                       const std::vector<roz::LinkSpan>& expected,
                       const std::vector<roz::LinkSpan>& actual) {
    std::fprintf(stderr, "%s\n  text: \"%s\"\n  expected:%s\n  actual:  %s\n", what,
                 roz::reference::Escaped(text).c_str(), Shown(expected).c_str(),
                 Shown(actual).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t pick = data[0];
    const std::string text =
        roz::fuzz::HostileText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    const std::vector<roz::LinkSpan> spans = roz::FindLinks(text);
    std::vector<roz::LinkSpan> model;
    for (const auto& [begin, end] : roz::reference::FindLinks(text)) model.push_back({begin, end});
    if (spans != model) Fail("FindLinks differs from the model", text, model, spans);

    // Cut where a stream would, after a prefix of the text, and go on from there.
    const std::size_t end = text.empty() ? 0 : pick * text.size() / 255;
    const std::size_t cut = roz::LinkCut(std::string_view(text).substr(0, end));
    if (cut > end) Fail("LinkCut beyond the text it was given", text, {}, {{cut, end}});
    std::vector<roz::LinkSpan> parts;
    roz::FindLinks(std::string_view(text).substr(0, cut), 0, parts);
    roz::FindLinks(text, cut, parts);
    if (parts != spans) Fail("the spans differ when the text is cut", text, spans, parts);
    return 0;
}
