#pragma once
// Small builders shared by the analysis tests: documents, prepared corpora, settings and members
// of the shared corpus archives.
#include <zip.h>

#include <string>
#include <vector>

#include "engine/records/format.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/decode.h"
#include "engine/text/document.h"
#include "engine/text/token_cache.h"
#include "test_support.h"

namespace testing_support {

inline tess::Prepared prepared_of(const tess::Docs& docs, const tess::AnalysisSettings& cfg = {}) {
    return tess::prepare(docs, cfg);
}

inline tess::AnalysisSettings with_query(std::string query, int64_t left = 5, int64_t right = 5) {
    tess::AnalysisSettings cfg;
    cfg.query = std::move(query);
    cfg.regex = true;
    cfg.left = left;
    cfg.right = right;
    return cfg;
}

// One document per text, named t0, t1, ... in order, without subcorpus.
inline tess::Docs documents_of(const std::vector<std::string>& texts) {
    tess::Docs docs;
    for (size_t i = 0; i < texts.size(); ++i)
        docs.push_back(tess::make_document("t" + std::to_string(i), "", texts[i]));
    return docs;
}

// A row as text that keeps every cell apart and says which kind each is.
inline void append_serialized(std::string& out, const tess::Row& row) {
    for (const tess::Cell& cell : row) {
        out += std::holds_alternative<std::string>(cell) ? 's' : std::holds_alternative<int64_t>(cell) ? 'i' : 'r';
        out += tess::cell_text(cell);
        out += '\x1f';
    }
    out += '\x1e';
}

// The text cells of column `c`, row by row.
inline std::vector<std::string> text_column(const tess::ResultTable& t, size_t c) {
    std::vector<std::string> out;
    for (const auto& row : t.rows) out.push_back(std::get<std::string>(row.at(c)));
    return out;
}

// The decoded text of one archive member, read whole; empty when the archive or member is absent.
inline std::string zip_member_text(const std::string& archive, const std::string& member) {
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) return {};
    std::string bytes;
    zip_stat_t st;
    if (zip_stat(z, member.c_str(), 0, &st) == 0) {
        bytes.resize(st.size);
        if (zip_file_t* f = zip_fopen(z, member.c_str(), 0)) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return bytes.empty() ? bytes : tess::decode(bytes, member);
}

}  // namespace testing_support

namespace testing_support {

// A text of the declaration of human rights in many languages, "cmn_hans.txt" for example; empty
// when the shared corpus is absent.
inline std::string udhr_text(const std::string& member) {
    const auto archive = corpus("udhr2.zip");
    return archive.empty() ? std::string() : zip_member_text(archive.string(), "udhr2/" + member);
}

}  // namespace testing_support
