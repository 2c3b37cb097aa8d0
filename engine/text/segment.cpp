#include "engine/text/segment.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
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
// far more than segmenting a text. The dictionaries of Chinese and Japanese, Thai, Lao, Khmer
// and Burmese are chosen by the script of each stretch, whatever the iterator's locale.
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
            throw Error("Texts cannot be segmented into words: the word break rules are missing (" + error_ + ").");
        UErrorCode status = U_ZERO_ERROR;
        text_ = utext_openUTF8(text_, piece.data(), static_cast<int64_t>(piece.size()), &status);
        ubrk_setUText(iterator_, text_, &status);
        if (U_FAILURE(status))
            throw Error(std::string("Texts cannot be segmented into words: ") + u_errorName(status) + ".");
        ubrk_first(iterator_);
        for (int32_t end = ubrk_next(iterator_); end != UBRK_DONE; end = ubrk_next(iterator_))
            fn(static_cast<size_t>(end));
    }

private:
    UBreakIterator* iterator_ = nullptr;
    UText* text_ = nullptr;
    std::string error_;
};

// Hands the words of one run to fn, numbering their code points from the run's start.
class Words {
public:
    Words(std::string_view text, const ScannedToken& run, const std::function<void(const ScannedToken&)>& fn)
        : text_(text), fn_(fn), point_(run.start), break_before_(run.break_before) {}

    void word(size_t start, size_t end) {
        const int64_t length = utf8::count(text_.substr(start, end - start));
        fn_(ScannedToken{start, end, point_, point_ + length, break_before_});
        break_before_ = false;
        point_ += length;
    }

    // Cuts [start, end) into words: where one of the user's words begins, the longest of them;
    // the stretches between go to the library.
    void cut(size_t start, size_t end, const SegmentWords* words) {
        if (!words) {
            library_words(start, end);
            return;
        }
        size_t pending = start;
        const char* const stop = text_.data() + end;
        for (size_t at = start; at < end;) {
            if (const size_t length = words->longest_at(text_.substr(at, end - at))) {
                if (pending < at) library_words(pending, at);
                word(at, at + length);
                at += length;
                pending = at;
                continue;
            }
            const char* p = text_.data() + at;
            utf8::next(p, stop);
            at = static_cast<size_t>(p - text_.data());
        }
        if (pending < end) library_words(pending, end);
    }

private:
    void library_words(size_t start, size_t end) {
        thread_local Segmenter segmenter;
        while (start < end) {
            size_t piece_end = std::min(end, start + MAX_PIECE);
            while (piece_end < end && utf8::is_continuation(text_[piece_end])) --piece_end;
            const std::string_view piece = text_.substr(start, piece_end - start);
            size_t word_start = 0;
            segmenter.ends(piece, [&](size_t word_end) {
                if (word_end <= word_start) return;
                word(start + word_start, start + word_end);
                word_start = word_end;
            });
            start = piece_end;
        }
    }

    std::string_view text_;
    const std::function<void(const ScannedToken&)>& fn_;
    int64_t point_;
    bool break_before_;
};

// The Chinese pattern's token characters and the kana of Japanese texts, which are classed
// Chinese by their Chinese characters.
struct ChineseAndKana {
    static constexpr auto ascii = builtin_detail::ascii_classes(BuiltinPattern::Chinese);
    static constexpr bool ascii_only = false;
    static bool beyond_ascii(char32_t c) { return is_token_char(c, BuiltinPattern::Chinese) || is_kana(c); }
};

// Which stretch of a run a character belongs to: the scripts that dictionaries cut, those written
// with spaces, or whichever it follows (a combining mark, a joiner).
enum class Stretch { Dictionary, Spaced, Either };

Stretch stretch_of(char32_t c) {
    // Thai is the first script of the dictionaries; below it only marks follow their letter.
    if (c >= 0x0E00) {
        for (UScriptCode script : {USCRIPT_HAN, USCRIPT_HIRAGANA, USCRIPT_KATAKANA, USCRIPT_THAI, USCRIPT_LAO,
                                   USCRIPT_KHMER, USCRIPT_MYANMAR})
            if (uscript_hasScript(static_cast<UChar32>(c), script)) return Stretch::Dictionary;
        if (c == 0x200C || c == 0x200D) return Stretch::Either;
    }
    return U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK ? Stretch::Either : Stretch::Spaced;
}

}  // namespace

void segment_chinese(std::string_view text, const SegmentWords* words,
                     const std::function<void(const ScannedToken&)>& fn) {
    builtin_detail::scan_runs<ChineseAndKana>(
        text, [&](const ScannedToken& run) { Words(text, run, fn).cut(run.byte_start, run.byte_end, words); });
}

void segment_letters(std::string_view text, const SegmentWords* words,
                     const std::function<void(const ScannedToken&)>& fn) {
    scan_builtin(text, BuiltinPattern::Letters, [&](const ScannedToken& run) {
        Words out(text, run, fn);
        const char* const begin = text.data();
        const char* const end = begin + run.byte_end;
        const char* p = begin + run.byte_start;
        size_t stretch_start = run.byte_start;
        bool dictionary = false;
        while (p < end) {
            const auto at = static_cast<size_t>(p - begin);
            const Stretch kind = stretch_of(utf8::next(p, end));
            if (kind == Stretch::Either || (kind == Stretch::Dictionary) == dictionary) continue;
            if (at > stretch_start) {
                if (dictionary)
                    out.cut(stretch_start, at, words);
                else
                    out.word(stretch_start, at);
            }
            stretch_start = at;
            dictionary = kind == Stretch::Dictionary;
        }
        if (dictionary)
            out.cut(stretch_start, run.byte_end, words);
        else
            out.word(stretch_start, run.byte_end);
    });
}

}  // namespace tess
