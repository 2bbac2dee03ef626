// SPDX-License-Identifier: MIT
#include "dictionary/mender.h"
#include "dictionary/word_counts.h"
#include "engine/compiled.h"
#include "engine/store.h"
#include "lexicon/form_index.h"
#include "lexicon/lexicon.h"

namespace roz::lexicon {
namespace {

class SystemFixer : public Fixer {
public:
    explicit SystemFixer(std::unique_ptr<FormIndex> forms)
        : forms_(std::move(forms)),
          vocabulary_(VocabularyStore::Builtin()),
          mender_(*forms_, dictionary::WordCounts::Builtin(), vocabulary_) {}

    std::string Mend(std::string_view text, std::string* explain) const override {
        return mender_.Mend(text, explain);
    }

private:
    std::unique_ptr<FormIndex> forms_;
    CompiledVocabulary vocabulary_;
    dictionary::Mender mender_;
};

}  // namespace

std::unique_ptr<Fixer> Fixer::Open(const Location& location, const Note& note) {
    return std::make_unique<SystemFixer>(FormIndex::Open(location, note));
}

}  // namespace roz::lexicon
