/*
 * Marks the start of a text by vocabulary level and shows it in a dialog. level_text() tokenizes
 * the start and records each token's level, word and byte offsets. fill_level_document() writes
 * the legend and the text from that record and adds each token's position in the document, which
 * run_level_text_dialog() then needs to select the focus word. Tooltips are stored in the
 * character formats, where WordTips looks them up. Throughout, a level equal to the number of
 * levels means "Not in the lists".
 */
#include "app/level_text.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/host.h"
#include "app/level_styles.h"
#include "engine/analysis/token_levels.h"
#include "engine/records/format.h"
#include "engine/text/token_pattern.h"
#include "engine/text/tokenize.h"

namespace app {
namespace {

// The end of the longest start of `text` of at most `bound` bytes that splits no character.
size_t utf8_cut(std::string_view text, size_t bound) {
    if (text.size() <= bound) return text.size();
    // text[cut] is the first byte left out; while it is a continuation byte (10xxxxxx), the cut
    // would split a character and moves back. For "aé" (61 C3 A9) and a bound of 2, text[2] is A9,
    // so the cut becomes 1 and only "a" is kept.
    size_t cut = bound;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

QString piece(std::string_view text) {
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // A carriage return before a line feed would start an empty paragraph of its own.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

QString percent(int64_t part, int64_t whole) {
    // With nothing counted the share is 0 instead of a division by zero; 1 of 8 reads 12.50 %.
    const double share = whole == 0 ? 0.0 : tess::round_half_even(static_cast<double>(part) * 100.0 / whole, 2);
    return QString::number(share, 'f', 2) + QString::fromUtf8("\u00A0%");
}

// Tooltips of the words, from their own formats: the browser shows none of itself.
class WordTips : public QObject {
public:
    // The browser is the parent and deletes the filter with itself. The filter sits on the
    // viewport, since that is the widget under the pointer which receives the tooltip events.
    explicit WordTips(QTextBrowser* browser) : QObject(browser), browser_(browser), viewport_(browser->viewport()) {
        viewport_->installEventFilter(this);
    }

protected:
    // The viewport's events reach here also while the browser is being destroyed: nothing of the
    // browser is asked before the event is known to be a tooltip's.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || watched != viewport_) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        // The event's position is relative to the viewport, while the layout expects document
        // coordinates: y 40 with the view scrolled down by 300 is 340.
        const QPointF at(help->pos().x() + browser_->horizontalScrollBar()->value(),
                         help->pos().y() + browser_->verticalScrollBar()->value());
        // An exact hit gives -1 where no text lies under the pointer; the tip then stays empty and
        // a tooltip still showing is hidden.
        const int position = browser_->document()->documentLayout()->hitTest(at, Qt::ExactHit);
        QString tip;
        if (position >= 0) {
            QTextCursor c(browser_->document());
            // charFormat() describes the character before the cursor, so reading it at the hit
            // position itself would give the left neighbour's tip.
            c.setPosition(position);
            c.movePosition(QTextCursor::NextCharacter);  // the format of the character under the pointer
            tip = c.charFormat().toolTip();
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, browser_);
        // The event counts as handled, so the browser's own tooltip handling does not run after
        // it.
        return true;
    }

private:
    QTextBrowser* browser_;
    QObject* viewport_;
};

}  // namespace

LevelText level_text(const tess::Document& d, const tess::AnalysisSettings& settings, size_t bound) {
    LevelText out;
    out.name = QString::fromStdString(d.name);
    // A named empty list lets `levels` be a reference in either case, without copying the loaded
    // lists.
    const std::vector<tess::VocabularyLevel> none;
    const auto& levels = settings.levels ? *settings.levels : none;
    for (const auto& level : levels) out.levels << QString::fromStdString(level.name);
    out.length = d.length();

    const std::string_view text = d.text;
    const size_t cut = utf8_cut(text, bound);
    tess::TokenVector tokens;
    tess::tokenize_into(text.substr(0, cut), tess::document_pattern(d, settings), tokens);
    out.cut = cut < text.size();
    // A token that reaches the cut may go on beyond it: the shown text ends before it.
    if (out.cut && !tokens.empty() && tokens.back().byte_end == cut) tokens.pop_back();
    // A cut text ends with its last whole token, and is empty if none is left. With words as
    // tokens, "one two three" and a bound of 9 give "one two t"; "t" touches the cut and is
    // dropped, which leaves "one two".
    out.shown = std::string(text.substr(0, out.cut ? (tokens.empty() ? 0 : tokens.back().byte_end) : text.size()));
    out.shown_length = out.cut ? (tokens.empty() ? 0 : tokens.back().end) : d.length();

    const tess::TokenLevels marked = tess::token_levels(d, tokens, levels);
    for (size_t w = 0; w < marked.words.size(); ++w) {
        out.words << QString::fromStdString(marked.words[w]);
        out.families << QString::fromStdString(marked.family[w]);
    }
    // The extra last slot counts the tokens no list holds, whose level is levels.size().
    out.per_level.assign(levels.size() + 1, 0);
    out.tokens.reserve(tokens.size());
    out.shown_offsets.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        const uint32_t level = marked.level_of_token(i);
        ++out.per_level[level];
        // Position and length stay 0 until fill_level_document() has written the token.
        out.tokens.push_back({0, 0, level, marked.word_of_token[i]});
        out.shown_offsets.emplace_back(tokens[i].byte_start, tokens[i].byte_end);
    }
    return out;
}

void fill_level_document(QTextDocument& into, LevelText& text) {
    into.clear();
    QTextCursor c(&into);
    const size_t levels = static_cast<size_t>(text.levels.size());
    int64_t tokens = 0;
    // Unlisted tokens count towards the whole: 6 tokens at one level and 2 unlisted read 75.00 %
    // and 25.00 %.
    for (int64_t n : text.per_level) tokens += n;
    QTextCharFormat plain;
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    c.insertText("Levels, with their share of the tokens" + QString(text.cut ? " shown" : "") + ": ", heading);
    for (size_t i = 0; i <= levels; ++i) {
        const QString name = i < levels ? text.levels[static_cast<qsizetype>(i)] : QStringLiteral("Not in the lists");
        // A name breaks no line of the legend.
        c.insertText(QString(name).replace(' ', QChar(0x00A0)), level_format(level_style(i, levels)));
        // Name and share are joined by no-break spaces, so the legend can wrap only at the
        // ordinary spaces between entries.
        c.insertText(QString::fromUtf8("\u00A0") + percent(text.per_level[i], tokens) + (i < levels ? "   " : ""),
                     plain);
    }
    c.insertBlock();
    if (text.cut)
        c.insertText(QString::fromStdString("Showing the first " + tess::with_thousands(text.shown_length) + " of " +
                                            tess::with_thousands(text.length) + " characters."),
                     plain);
    c.insertBlock();
    // Room between the lines, so that a word's background and the line under it never touch the
    // line below.
    QTextBlockFormat spaced;
    // Paragraphs opened by line feeds in the text take over this block format, so it is set once.
    spaced.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(spaced);

    const std::string_view shown = text.shown;
    // The first byte of `shown` not yet written. Tokens must come in ascending order without
    // overlap, or the unsigned start - from would wrap round.
    uint32_t from = 0;
    for (size_t i = 0; i < text.tokens.size(); ++i) {
        MarkedToken& t = text.tokens[i];
        const auto [start, end] = text.shown_offsets[i];
        c.insertText(piece(shown.substr(from, start - from)), plain);
        QTextCharFormat format = level_format(level_style(t.level, levels));
        const QString level =
            t.level < levels ? text.levels[static_cast<qsizetype>(t.level)] : QStringLiteral("Not in the lists");
        format.setToolTip(text.words[t.word] + "\nLevel: " + level + "\nFamily: " + text.families[t.word]);
        // Taken from the cursor because byte offsets do not fit: the legend comes first, and the
        // document counts UTF-16 units, so "é" is two bytes but one position.
        t.position = c.position();
        c.insertText(piece(shown.substr(start, end - start)), format);
        t.length = c.position() - t.position;
        from = end;
    }
    // What follows the last token; nothing in a cut text, which ends with a token.
    c.insertText(piece(shown.substr(from)), plain);
}

void run_level_text_dialog(const Host& host, LevelText text, const QString& focus) {
    QDialog dialog(host.window);
    dialog.setWindowTitle(text.name + QString::fromUtf8(" \u00B7 Vocabulary Levels"));
    dialog.resize(850, 620);
    auto* layout = new QVBoxLayout(&dialog);
    auto* browser = new QTextBrowser;
    browser->setObjectName("level_text");
    browser->setOpenLinks(false);
    QFont font = browser->font();
    font.setPixelSize(16);
    browser->document()->setDefaultFont(font);
    fill_level_document(*browser->document(), text);
    browser->moveCursor(QTextCursor::Start);  // writing the text moved the browser's own cursor to its end
    new WordTips(browser);
    // No focus and a focus the text does not hold both give -1, which no token's word equals, so
    // the view stays at the start.
    const qsizetype focused = focus.isEmpty() ? -1 : text.words.indexOf(focus);
    for (const MarkedToken& t : text.tokens) {
        if (static_cast<qsizetype>(t.word) != focused) continue;
        QTextCursor at(browser->document());
        at.setPosition(t.position);
        at.setPosition(t.position + t.length, QTextCursor::KeepAnchor);
        browser->setTextCursor(at);
        // Scrolling waits for the event loop, because the browser has no final size before the
        // dialog is laid out. With the browser as context, the call is dropped if it is destroyed
        // first.
        QTimer::singleShot(0, browser, [browser] { browser->ensureCursorVisible(); });
        break;
    }
    layout->addWidget(browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    host.dialogs->run_dialog(dialog);
}

}  // namespace app
