/*
 * Turns a level's index into the colours, hatch, line, weight and slant it is drawn with.
 * level_style() picks a row of the table of looks, and level_format() turns the resulting style
 * into a character format, using all of it but the fill and the hatch.
 */
#include "app/level_styles.h"

#include <QBrush>
#include <QFont>

namespace app {
namespace {

struct Look {
    const char* fill;
    Qt::BrushStyle hatch;
    const char* tint;
    QTextCharFormat::UnderlineStyle underline;
    bool italic;
};

// Hues far apart, their lightness alternating, each with a hatch and a line of its own.
const Look LOOKS[LEVEL_LOOKS] = {
    {"#4e79a7", Qt::NoBrush, "#d6e6f5", QTextCharFormat::NoUnderline, false},
    {"#f28e2b", Qt::BDiagPattern, "#fde3c8", QTextCharFormat::SingleUnderline, false},
    {"#59a14f", Qt::FDiagPattern, "#d8eed3", QTextCharFormat::DashUnderline, false},
    {"#edc948", Qt::CrossPattern, "#fbf0c2", QTextCharFormat::DotLine, false},
    {"#b07aa1", Qt::HorPattern, "#efdfea", QTextCharFormat::NoUnderline, true},
    {"#76b7b2", Qt::VerPattern, "#d9eeec", QTextCharFormat::DashDotLine, false},
    {"#9c755f", Qt::DiagCrossPattern, "#ecdfd6", QTextCharFormat::SingleUnderline, true},
    {"#bab0ac", Qt::Dense5Pattern, "#ecebea", QTextCharFormat::DashDotDotLine, false},
};

const QColor INK("#2b2118");
// The words outside every list: dark red letters, bold, under a wavy line, on no background.
const QColor UNLISTED("#b3261e");

}  // namespace

LevelStyle level_style(size_t index, size_t levels) {
    // This has to come before the table is used: with 3 levels loaded, index 3 would otherwise
    // take the fourth look instead of the unlisted style.
    if (index >= levels)
        return {UNLISTED, Qt::NoBrush, QColor(), QTextCharFormat::WaveUnderline, true, false, UNLISTED};
    // The index wraps round the table and the weight changes with each round: index 1 takes row 1
    // in regular weight, index 9 takes row 1 again in bold (9 / 8 is 1, odd).
    const Look& look = LOOKS[index % LEVEL_LOOKS];
    return {QColor(look.fill), look.hatch, QColor(look.tint), look.underline, (index / LEVEL_LOOKS) % 2 == 1,
            look.italic,       INK};
}

QTextCharFormat level_format(const LevelStyle& style) {
    QTextCharFormat format;
    format.setForeground(style.ink);
    // An invalid tint stands for no background, as for unlisted words, so the property is left
    // unset.
    if (style.tint.isValid()) format.setBackground(style.tint);
    format.setUnderlineStyle(style.underline);
    if (style.underline != QTextCharFormat::NoUnderline) format.setUnderlineColor(style.ink);
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.italic);
    return format;
}

}  // namespace app
