#pragma once
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The line under the query that shows what narrows the next search beyond what is typed: a batch
// search over the user items, a collocate the lines must hold, the exact term of a drill-down, and
// the user items a drill-down set aside, so that a search without them is not taken for one with.
// Each is a chip, its text and a button that clears it; the line is hidden while no chip shows.
// The window says what each chip reads; what a clear does is the window's too.
class QueryChips : public QWidget {
    Q_OBJECT
public:
    enum Kind { items, collocate, term, aside };
    static constexpr int KINDS = 4;

    explicit QueryChips(QWidget* parent = nullptr);

    // Shows the chip of `kind` with `text`, or hides it when there is none.
    void show_chip(Kind kind, const std::optional<QString>& text);
    bool shown(Kind kind) const;
    QString text(Kind kind) const;
    QPushButton* clear_button(Kind kind) const;

    // Told when the clear button of a chip is pressed.
    std::function<void(Kind kind)> clear;

private:
    struct Chip {
        QWidget* frame;
        QLabel* label;
        QPushButton* button;
    };
    std::array<Chip, KINDS> chips_{};
};
