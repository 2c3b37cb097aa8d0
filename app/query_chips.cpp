/*
 * Keeps one chip for each kind, all built hidden at construction and afterwards only filled, shown
 * or hidden. The row's own visibility follows its chips, and a press on a clear button is passed
 * on with the chip's kind; the chip itself stays until show_chip is called without a text.
 */
#include "app/query_chips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// What each clear button says when it is read out or hovered over.
const char* const CLEAR_TIPS[QueryChips::KINDS] = {
    "Clear the user items: search for the query as typed",
    "Forget the collocate: find every line of the query",
    "Forget the exact term: search for the query as typed",
    "Take the user list back: the next run is a batch search over its items",
};

}  // namespace

QueryChips::QueryChips(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The loop index is the Kind value, so CLEAR_TIPS must list its texts in the order of the
    // enum.
    for (int k = 0; k < KINDS; ++k) {
        auto* frame = new QWidget;
        frame->setObjectName("chip");
        frame->setAttribute(Qt::WA_StyledBackground);
        auto* inner = new QHBoxLayout(frame);
        inner->setContentsMargins(8, 2, 2, 2);
        inner->setSpacing(4);
        auto* label = new QLabel;
        auto* button = new QPushButton(QString::fromUtf8("\u2715"));
        button->setObjectName("chip_clear");
        button->setToolTip(CLEAR_TIPS[k]);
        button->setAccessibleName(CLEAR_TIPS[k]);
        inner->addWidget(label);
        inner->addWidget(button);
        row->addWidget(frame);
        frame->hide();
        chips_[static_cast<size_t>(k)] = {frame, label, button};
        QObject::connect(button, &QPushButton::clicked, this, [this, k] {
            // `clear` is looked up at each press, so it may be set after construction; while it is
            // empty a press does nothing.
            if (clear) clear(static_cast<Kind>(k));
        });
    }
    row->addStretch();
    hide();
}

void QueryChips::show_chip(Kind kind, const std::optional<QString>& text) {
    const Chip& chip = chips_[static_cast<size_t>(kind)];
    chip.label->setText(text.value_or(QString()));
    chip.frame->setVisible(text.has_value());
    bool any = false;
    // isHidden tells whether the chip itself was hidden. isVisible would also be false while this
    // row or its window is hidden, and the row could then never come back.
    for (const Chip& c : chips_) any |= !c.frame->isHidden();
    setVisible(any);
}

bool QueryChips::shown(Kind kind) const { return !isHidden() && !chips_[static_cast<size_t>(kind)].frame->isHidden(); }

// Hiding a chip through show_chip empties its label, so this is empty for it.
QString QueryChips::text(Kind kind) const { return chips_[static_cast<size_t>(kind)].label->text(); }

QPushButton* QueryChips::clear_button(Kind kind) const { return chips_[static_cast<size_t>(kind)].button; }
