/*
 * A concordance is computed over the fixture texts on the calling thread, handed to a window's
 * results, drawn, and saved as a picture and a short report. The two writes fail apart from each
 * other: each keeps its sentence until the window is closed, and either one makes the exit code 1.
 */
#include "app/gui_smoke.h"

#include <QApplication>
#include <QBuffer>
#include <QPixmap>
#include <iostream>

#include "app/results.h"
#include "app/smoke_fixtures.h"
#include "app/smoke_report.h"
#include "app/window.h"
#include "engine/analysis/analyze.h"
#include "engine/records/errors.h"
#include "engine/text/shown_text.h"
#include "engine/text/pcre2_version.h"

namespace app {

std::optional<std::string> save_picture(QWidget& window, const QString& path) {
    // Encoded in memory first, so a picture that cannot be made never reaches the file.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !window.grab().save(&buffer, "PNG"))
        return "The window's picture could not be made.";
    try {
        write_side_file(path, png.toStdString());
    } catch (const tess::Error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

void tell_run_failure(const std::string& sentence) { std::cerr << tess::shown_text(sentence) << std::endl; }

int gui_smoke(QApplication& app, const QString& path) {
    Window window;
    const WindowParts parts = window.parts();
    parts.project.ask_about_new_corpora = false;
    initialize_smoke_corpus(window);
    const tess::AnalysisSettings settings = window.cfg();
    const tess::Docs& texts = parts.corpus.texts();
    Output output;
    output.table =
        std::make_shared<const tess::ResultTable>(tess::analyze("Search", texts, parts.corpus.references(), settings));
    output.action = "Search";
    // The output holds its own copies of the texts and settings its table was made from, whatever
    // the corpus holds later.
    output.docs = std::make_shared<const tess::Docs>(texts);
    output.settings = std::make_shared<const tess::AnalysisSettings>(settings);
    parts.results.show_output(std::move(output));
    window.reset_filter();

    window.show();
    // No event loop runs here, so this one pass handles the events queued by showing the window
    // before it is drawn.
    app.processEvents();
    const std::optional<std::string> picture_fault = save_picture(window, side_file(path, ".png"));
    std::optional<std::string> report_fault;
    try {
        write_side_file(
            path, screenshot_report(window.windowTitle().toStdString(),
                                    static_cast<int64_t>(parts.results.model().rows().size()), tess::pcre2_version()));
    } catch (const tess::Error& e) {
        report_fault = e.what();
    }
    window.close();
    if (picture_fault) tell_run_failure(*picture_fault);
    if (report_fault) tell_run_failure(*report_fault);
    return picture_fault || report_fault ? 1 : 0;
}

}  // namespace app
