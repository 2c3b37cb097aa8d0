#pragma once
#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <cstddef>

// How each vocabulary level is drawn wherever levels are told apart: the segments and swatches of
// the coverage chart and the words of a text marked by level. Every level differs from its
// neighbours by more than its hue (a hatch over a bar, a line under a word, the weight or slant of
// its letters), so the levels stay apart in greyscale and for readers who see fewer colours; the
// words no list holds are the ones drawn strongest.
namespace app {

struct LevelStyle {
    QColor fill;           // a bar's segment and a swatch
    Qt::BrushStyle hatch;  // drawn in `ink` over the fill; Qt::NoBrush for none
    QColor tint;           // the background of a word in a marked text; invalid for none
    QTextCharFormat::UnderlineStyle underline;
    bool bold = false;
    bool italic = false;
    QColor ink;  // a word's letters, its underline and the hatch
};

// The number of levels with a look of their own; later levels take the looks again, in bold.
inline constexpr size_t LEVEL_LOOKS = 8;

// The style of the level at `index` in load order, among `levels` loaded; `index == levels` is
// "Not in the lists".
LevelStyle level_style(size_t index, size_t levels);

// A word's format in a marked text of that style.
QTextCharFormat level_format(const LevelStyle& style);

}  // namespace app
