#pragma once
#include <QStyledItemDelegate>

// Draws the results table's cells. A left context too wide for its column loses its start, not its
// end: the words next to the hit stay in sight at every column width. Every other cell is cut at
// its end as usual.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The options a cell is drawn with (its text, font and where it is cut).
    QStyleOptionViewItem cell_option(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
