#include "engine/transform.h"

#include "engine/stream.h"

namespace roz {

bool RandomCaseLowers(std::int32_t r, std::int32_t m) {
    if (m == 0) throw DivisionByZero();
    return (static_cast<std::int64_t>(r) + 1) % static_cast<std::int64_t>(m) == 0;
}

std::string MangleText(std::string_view text, const TransformSettings& settings,
                       const VocabularyStore& store, Generator& generator) {
    MangleStream stream(settings, store, generator);
    std::string out;
    out.reserve(text.size() + text.size() / 4 + 64);
    stream.Feed(text, out);
    stream.Finish(out);
    return out;
}

std::string RestoreText(std::string_view text, const TransformSettings& settings,
                        const VocabularyStore& store) {
    RestoreStream stream(settings, store);
    std::string out;
    out.reserve(text.size() + 64);
    stream.Feed(text, out);
    stream.Finish(out);
    return out;
}

}  // namespace roz
