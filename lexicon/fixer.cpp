// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "engine/compiled.h"
#include "engine/store.h"
#include "lexicon/form_index.h"
#include "lexicon/lexicon.h"
#include "mending/language_model.h"
#include "mending/mender.h"
#include "mending/word_counts.h"

namespace roz::lexicon {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

class SystemFixer : public Fixer {
public:
    explicit SystemFixer(std::unique_ptr<FormIndex> forms)
        : forms_(std::move(forms)),
          vocabulary_(VocabularyStore::Builtin()),
          mender_(*forms_, mending::WordCounts::Builtin(), mending::LanguageModel::Builtin(),
                  vocabulary_) {}

    std::string Mend(std::string_view text, std::string* explain) const override {
        return mender_.Mend(text, explain);
    }

    std::unique_ptr<Stream> Start(bool rows) const override {
        class Adapter : public Stream {
        public:
            explicit Adapter(mending::Mender::Stream stream) : stream_(std::move(stream)) {}
            void Feed(std::string_view text, std::string& out, std::string* explain) override {
                stream_.Feed(text, out, explain);
            }
            void Finish(std::string& out, std::string* explain) override {
                stream_.Finish(out, explain);
            }

        private:
            mending::Mender::Stream stream_;
        };
        return std::make_unique<Adapter>(mender_.Start(rows));
    }

private:
    std::unique_ptr<FormIndex> forms_;
    CompiledVocabulary vocabulary_;
    mending::Mender mender_;
};

}  // namespace

Location SystemLocation() {
    Location location;
    std::string base = Environment("ROZEDAZOZ_DICTIONARY");
    if (base.empty()) base = "/usr/share/hunspell/cs_CZ";
    location.dic = base + ".dic";
    location.aff = base + ".aff";
    std::string cache = Environment("XDG_CACHE_HOME");
    if (cache.empty()) cache = Environment("HOME") + "/.cache";
    location.cache = cache + "/rozedazoz/cs_CZ.forms";
    location.unmunch = Environment("ROZEDAZOZ_UNMUNCH");
    if (location.unmunch.empty()) location.unmunch = "unmunch";
    return location;
}

std::unique_ptr<Fixer> Fixer::Open(const Location& location, const Note& note) {
    return std::make_unique<SystemFixer>(FormIndex::Open(location, note));
}

}  // namespace roz::lexicon
