/*
 * Decides where a cell's text is cut by looking at its column's header text. cell_option starts
 * from the parent view's settings, if there is one, then applies the same initStyleOption that
 * painting goes through.
 */
#include "app/cell_delegate.h"

#include <QAbstractItemView>

QStyleOptionViewItem CellDelegate::cell_option(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    if (auto* view = qobject_cast<const QAbstractItemView*>(parent())) {
        option.initFrom(view);
        option.textElideMode = view->textElideMode();
    }
    initStyleOption(&option, index);
    return option;
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QAbstractItemModel* model = index.model();
    if (model && model->headerData(index.column(), Qt::Horizontal).toString() == QLatin1String("Left Context"))
        option->textElideMode = Qt::ElideLeft;
}
