// tessarow-cli: one analysis over imported texts, printed as a table.
#include <fstream>
#include <functional>
#include <iostream>
#include <new>

#include "engine/analysis/analyze.h"
#include "engine/files/export.h"
#include "engine/files/file_io.h"
#include "engine/files/table_text.h"
#include "engine/files/levels.h"
#include "engine/files/segment_dictionary.h"
#include "engine/files/user_items.h"
#include "engine/records/errors.h"
#include "engine/text/shown_text.h"
#include "engine/text/decode.h"
#include "categorised_search.h"
#include "corpora.h"
#include "options.h"
#include "request.h"
#include "streamed_list.h"
#include "streamed_search.h"

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Everything written for the user to read goes through shown_text: it quotes names and arguments,
// whose escape sequences would otherwise act on the terminal.
int usage_error(const std::string& message) {
    std::cerr << "tessarow-cli: " << tess::shown_text(message) << "\nTry 'tessarow-cli --help'.\n";
    return EXIT_USAGE;
}

// A table whose rows come as text a piece at a time (headers once, before any row), never held
// whole; gives the table's headers and note.
using TableStream =
    std::function<tess::ResultTable(const tess::RowFormat&, const cli::HeadersWrite&, const tess::RowsWrite&)>;

tess::ResultTable write_streamed(std::ostream& out, cli::Format format, const TableStream& stream) {
    tess::TableWriter writer(out, format);
    tess::ResultTable table =
        stream([&](const tess::Row& row, std::string& text) { tess::append_table_row(text, row, format); },
               [&](const std::vector<std::string>& headers) { writer.headers(headers); },
               [&](std::string_view text, size_t rows) { writer.rows_text(text, rows); });
    writer.finish(table.note);
    return table;
}

// The export file of a streamed table, byte for byte the one of its whole table; the file at
// `path` is replaced only once every row is written.
tess::ResultTable write_streamed_export(const std::string& path, const TableStream& stream) {
    tess::FileReplacement file(path);
    tess::ResultTable table =
        stream([](const tess::Row& row,
                  std::string& text) { tess::append_csv_row(text, row, tess::CsvCells::SpreadsheetSafe); },
               [&](const std::vector<std::string>& headers) { file.write(tess::export_head(headers)); },
               [&](std::string_view text, size_t) { file.write(text); });
    file.commit();
    return table;
}

// To --output, or to standard output in the chosen format.
tess::ResultTable write_streamed(const cli::Options& o, const TableStream& stream) {
    return o.output ? write_streamed_export(*o.output, stream) : write_streamed(std::cout, o.format, stream);
}

// A whole table to --output, or to standard output in the chosen format.
void write_whole(const cli::Options& o, const tess::ResultTable& table) {
    if (o.output)
        tess::export_csv(*o.output, table.headers, table.rows);
    else
        tess::write_table(std::cout, table, o.format);
}

int run(const cli::Options& o) {
    // The small inputs are read first, so that a mistake in one of them stops the run before a long import.
    std::vector<std::string> items;
    if (!o.item_files.empty()) items = tess::load_user_items(o.item_files);
    std::vector<tess::VocabularyLevel> levels = tess::load_levels(o.level_files);
    tess::SegmentWordsPtr words;
    if (o.segment_dictionary) words = tess::read_segment_dictionary(*o.segment_dictionary);
    const auto settings = [&](const tess::Docs& docs) {
        tess::AnalysisSettings cfg = cli::request_settings(o, docs, items);
        cfg.segment_dictionary = words;
        return cfg;
    };
    // A token query is the user's own small input too: a fault in it stops the run before any text.
    tess::check_token_queries(o.action, settings({}));
    tess::ResultTable table;
    if (tess::AnalysisSettings cfg = settings({}); cli::streams_list(o, cfg)) {
        // The list drops each block of texts once it is counted, so the corpus is never held whole.
        table = write_streamed(
            o, [&](const tess::RowFormat& format, const cli::HeadersWrite& headers, const tess::RowsWrite& rows) {
                return cli::list_streamed(o, cfg, format, headers, rows);
            });
    } else if (cli::streams_search_by_block(o, cfg)) {
        // So does a plain search, once each block's lines are written.
        table = write_streamed(
            o, [&](const tess::RowFormat& format, const cli::HeadersWrite& headers, const tess::RowsWrite& rows) {
                return cli::search_streamed(o, nullptr, cfg, format, headers, rows);
            });
    } else {
        const cli::Corpora corpora = cli::load_corpora(o);
        cfg = settings(corpora.docs);
        cfg.levels = std::move(levels);
        if (cli::categorised_search_wanted(o.action, cfg, corpora)) {
            table = write_streamed(
                o, [&](const tess::RowFormat& format, const cli::HeadersWrite& headers, const tess::RowsWrite& rows) {
                    return cli::categorised_search(o.action, corpora, cfg, format, headers, rows);
                });
        } else if (tess::streams_rows(o.action, cfg)) {
            table = write_streamed(
                o, [&](const tess::RowFormat& format, const cli::HeadersWrite& headers, const tess::RowsWrite& rows) {
                    return cli::search_streamed(o, &corpora.docs, cfg, format, headers, rows);
                });
        } else {
            table = tess::analyze(o.action, corpora.docs, corpora.refs, cfg);
            write_whole(o, table);
        }
    }
    if (!o.output) {
        std::cout.flush();
        // A full disk or a closed reader would otherwise end the run with a partial table and
        // no word of it.
        if (!std::cout) {
            std::cerr << "The table could not be written to standard output.\n";
            return EXIT_FAILED;
        }
    }
    if (!table.note.empty()) std::cerr << tess::shown_text(table.note) << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    cli::Options options;
    try {
        options = cli::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cli::UsageError& e) {
        return usage_error(e.what());
    }
    if (options.help) {
        std::cout << cli::usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << "tessarow-cli " << TESSAROW_VERSION << '\n';
        return 0;
    }
    try {
        // A misspelt encoding is a mistake on the command line, found before any text is read.
        tess::decode("", "", options.encoding);
    } catch (const tess::UnknownEncoding& e) {
        return usage_error(e.what());
    }
    try {
        return run(options);
    } catch (const tess::Error& e) {
        std::cerr << tess::shown_text(e.what()) << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "There is not enough memory for this analysis.\n";
    } catch (const std::exception& e) {
        std::cerr << "The analysis failed: " << tess::shown_text(e.what()) << '\n';
    }
    return EXIT_FAILED;
}
