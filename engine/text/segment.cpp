#include "engine/text/segment.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <string>

#include "engine/records/errors.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

// The library's break iterators count in 32-bit offsets: a run longer than this (a text of
// Chinese characters without any punctuation) is segmented piece by piece.
constexpr size_t MAX_PIECE = size_t{1} << 20;

// One word break iterator per thread: opening one loads the rules and dictionaries, which costs
// far more than segmenting a text.
class Segmenter {
public:
    Segmenter() {
        UErrorCode status = U_ZERO_ERROR;
        iterator_ = ubrk_open(UBRK_WORD, "zh", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            iterator_ = nullptr;
            error_ = u_errorName(status);
        }
    }
    ~Segmenter() {
        if (iterator_) ubrk_close(iterator_);
        if (text_) utext_close(text_);
    }
    Segmenter(const Segmenter&) = delete;
    Segmenter& operator=(const Segmenter&) = delete;

    // Calls fn(end) for each word end in `piece` (byte offsets into it), the last at its end.
    template <class Fn>
    void ends(std::string_view piece, Fn&& fn) {
        if (!iterator_)
            throw Error("Chinese texts cannot be segmented into words: the word break rules are missing (" + error_ +
                        ").");
        UErrorCode status = U_ZERO_ERROR;
        text_ = utext_openUTF8(text_, piece.data(), static_cast<int64_t>(piece.size()), &status);
        ubrk_setUText(iterator_, text_, &status);
        if (U_FAILURE(status))
            throw Error(std::string("Chinese texts cannot be segmented into words: ") + u_errorName(status) + ".");
        ubrk_first(iterator_);
        for (int32_t end = ubrk_next(iterator_); end != UBRK_DONE; end = ubrk_next(iterator_))
            fn(static_cast<size_t>(end));
    }

private:
    UBreakIterator* iterator_ = nullptr;
    UText* text_ = nullptr;
    std::string error_;
};

}  // namespace

void segment_chinese(std::string_view text, const std::function<void(const ScannedToken&)>& fn) {
    thread_local Segmenter segmenter;
    scan_builtin(text, BuiltinPattern::Chinese, [&](const ScannedToken& run) {
        bool break_before = run.break_before;
        size_t start = run.byte_start;
        int64_t point = run.start;
        while (start < run.byte_end) {
            size_t piece_end = std::min(run.byte_end, start + MAX_PIECE);
            while (piece_end < run.byte_end && utf8::is_continuation(text[piece_end])) --piece_end;
            const std::string_view piece = text.substr(start, piece_end - start);
            size_t word_start = 0;
            segmenter.ends(piece, [&](size_t word_end) {
                if (word_end <= word_start) return;
                const int64_t length = utf8::count(piece.substr(word_start, word_end - word_start));
                fn(ScannedToken{start + word_start, start + word_end, point, point + length, break_before});
                break_before = false;
                point += length;
                word_start = word_end;
            });
            start = piece_end;
        }
    });
}

}  // namespace tess
