// Chinese word segmentation: its agreement with the hand-segmented words of the treebank sample
// (precision, recall and F1, see segment_score.h) and its speed against the run tokenizer.
//   tessarow-segment-bench score TREEBANK.zip
//   tessarow-segment-bench speed [--repeat K] FOLDER
// Prints one JSON object per run, as tessarow-bench does.
#include <zip.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "engine/files/import.h"
#include "engine/text/decode.h"
#include "engine/text/tokenize.h"
#include "measure.h"
#include "segment_score.h"

namespace {

// The raw member, read in place from the archive (the sample is licensed for tests only and is
// never copied).
std::string treebank_raw(const std::string& archive) {
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) throw std::runtime_error(archive + ": cannot open the archive.");
    std::string bytes;
    zip_stat_t st;
    zip_file_t* f = nullptr;
    if (zip_stat(z, "sinica_treebank/raw", 0, &st) == 0 && (f = zip_fopen(z, "sinica_treebank/raw", 0))) {
        bytes.resize(st.size);
        if (zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) bytes.clear();
        zip_fclose(f);
    }
    zip_close(z);
    if (bytes.empty()) throw std::runtime_error(archive + ": the member sinica_treebank/raw cannot be read.");
    return tess::decode(bytes, "sinica_treebank/raw");
}

int score(const std::string& archive) {
    const auto sentences = segment_score::treebank_sentences(treebank_raw(archive));
    int64_t bytes = 0;
    for (const auto& s : sentences)
        for (const auto& w : s) bytes += static_cast<int64_t>(w.size());
    for (const auto& [op, tokenizer] : {std::pair{"score-segmented", tess::Tokenizer::segmented_chinese()},
                                        std::pair{"score-runs", tess::Tokenizer::chinese()}}) {
        const tess::Tokenizer& rule = tokenizer;  // a lambda cannot take a structured binding with this Clang
        segment_score::Score s;
        const bench::Sample t = bench::time_once([&] { s = segment_score::score(sentences, rule); });
        bench::report(op, 0, t, bytes,
                      {{"sentences", s.sentences}, {"gold", s.gold}, {"found", s.found}, {"matched", s.matched}});
    }
    return 0;
}

int speed(const std::string& folder, int repeat) {
    const auto imported = tess::import_paths({folder});
    int64_t bytes = 0;
    for (const auto& d : imported.documents) bytes += static_cast<int64_t>(d->text.size());
    tess::TokenVector tokens;
    for (const auto& [op, tokenizer] : {std::pair{"tokenize-segmented", tess::Tokenizer::segmented_chinese()},
                                        std::pair{"tokenize-runs", tess::Tokenizer::chinese()}}) {
        const tess::Tokenizer& rule = tokenizer;  // a lambda cannot take a structured binding with this Clang
        for (int run = 0; run < repeat; ++run) {
            int64_t count = 0;
            const bench::Sample t = bench::time_once([&] {
                for (const auto& d : imported.documents) {
                    tess::tokenize_into(d->text, rule, tokens);
                    count += static_cast<int64_t>(tokens.size());
                }
            });
            bench::report(op, run, t, bytes, {{"tokens", count}});
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "score") return score(args[1]);
        if (args.size() == 2 && args[0] == "speed") return speed(args[1], 3);
        if (args.size() == 4 && args[0] == "speed" && args[1] == "--repeat") return speed(args[3], std::stoi(args[2]));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: tessarow-segment-bench score TREEBANK.zip\n"
                 "       tessarow-segment-bench speed [--repeat K] FOLDER\n";
    return 2;
}
