// SPDX-License-Identifier: MIT
#include "engine/compiled.h"
#include "engine/store.h"
#include "lexicon/form_index.h"
#include "lexicon/lexicon.h"
#include "mending/language_model.h"
#include "mending/mender.h"
#include "mending/parallel_mend.h"
#include "mending/word_counts.h"

namespace roz::lexicon {
namespace {

// Joins the dictionary index, the built-in vocabulary and the mending code behind the Fixer
// interface. A whole text goes straight to the Mender; a text in pieces goes through an adapter
// that passes each call on to a ParallelMend. Both ways use the one mender_, which the adapter
// receives by reference.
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

    std::unique_ptr<Stream> Start(bool rows) const override { return StartOn(rows, 1); }

    std::unique_ptr<Stream> StartOn(bool rows, unsigned threads) const override {
        class Adapter : public Stream {
        public:
            Adapter(const mending::Mender& mender, bool rows, unsigned threads)
                : mend_(mender, rows, threads) {}
            void Feed(std::string_view text, std::string& out, std::string* explain) override {
                mend_.Feed(text, out, explain);
            }
            void Flush(std::string& out, std::string* explain) override {
                mend_.Flush(out, explain);
            }
            void Finish(std::string& out, std::string* explain) override {
                mend_.Finish(out, explain);
            }

        private:
            mending::ParallelMend mend_;
        };
        return std::make_unique<Adapter>(mender_, rows, threads);
    }

private:
    // The order of these members matters: they are built from the top down, and mender_ takes
    // *forms_ and vocabulary_ in its constructor. They are destroyed in reverse, so mender_ goes
    // before what it was given.
    std::unique_ptr<FormIndex> forms_;
    CompiledVocabulary vocabulary_;
    mending::Mender mender_;
};

}  // namespace

// FormIndex::Open returns an index or throws, so the fixer never holds a null one.
std::unique_ptr<Fixer> Fixer::Open(const Location& location, const Note& note) {
    return std::make_unique<SystemFixer>(FormIndex::Open(location, note));
}

}  // namespace roz::lexicon
