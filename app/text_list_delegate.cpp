#include "app/text_list_delegate.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int GAP = 8;  // between the name and the subcorpus

}  // namespace

void TextListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString subcorpus = index.data(SUBCORPUS_ROLE).toString();
    if (subcorpus.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect text_area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // Measured on the device drawn on, which a picture of the list may give another resolution.
    const QFontMetrics metrics(item.font, painter->device());
    const int column = std::min(metrics.horizontalAdvance(subcorpus), text_area.width() / 2);
    item.text = metrics.elidedText(item.text, item.textElideMode, std::max(0, text_area.width() - column - GAP));
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect at(text_area.right() - column, text_area.top(), column, text_area.height());
    painter->save();
    painter->setFont(item.font);
    // Quieter than the name on both the list's white and its selection colour.
    painter->setPen(QColor("#9a7f6b"));
    painter->drawText(at, Qt::AlignRight | Qt::AlignVCenter, metrics.elidedText(subcorpus, Qt::ElideRight, column));
    painter->restore();
}
