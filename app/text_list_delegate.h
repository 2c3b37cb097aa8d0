#pragma once
#include <QStyledItemDelegate>

// Draws a row of the list of texts with the text's subcorpus in a second column: the name on the
// left, cut short where it would run into the subcorpus, and the subcorpus right-aligned in a
// quieter colour, taking at most half the row. The subcorpus is the row's data under
// SUBCORPUS_ROLE; a row without one is drawn as usual.
class TextListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int SUBCORPUS_ROLE = Qt::UserRole + 1;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
