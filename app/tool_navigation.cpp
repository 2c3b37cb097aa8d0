#include "app/tool_navigation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

#include "app/shell_constants.h"

ToolNavigation::ToolNavigation(Host& host)
    : label_(new QLabel("Tools")),
      tree_(new QTreeWidget),
      mode_row_(new QWidget),
      mode_(new QComboBox),
      heading_(new QLabel),
      description_(new QLabel) {
    label_->setObjectName("section");
    heading_->setObjectName("heading");
    description_->setWordWrap(false);
    tree_->setHeaderHidden(true);
    tree_->setFixedHeight(230);
    // A double-click is two clicks: it opens a tool family like one click and never folds it.
    tree_->setExpandsOnDoubleClick(false);
    const QList<QPair<QString, QStringList>> families = {{"List", {"N-Gram", "Keyword"}},
                                                         {"Search", {"Concordance", "Collocation"}}};
    for (const auto& [top, children] : families) {
        auto* family = new QTreeWidgetItem(tree_, {top});
        items_.insert(top, family);
        for (const auto& child : children) items_.insert(child, new QTreeWidgetItem(family, {child}));
    }
    auto* row = new QHBoxLayout(mode_row_);
    row->setContentsMargins(0, 0, 0, 0);
    mode_->addItems({"N-gram", "Vocabulary Levels"});
    row->addWidget(new QLabel("List Mode"));
    row->addWidget(mode_);
    row->addStretch();

    // The first steps name tools of both families, which are in sight from the start.
    tree_->expandAll();
    tree_->setCurrentItem(items_.value("List"));
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, host.window,
                     host.guarded([this](QTreeWidgetItem* item, QTreeWidgetItem* previous) { moved(item, previous); }));
    // A click opens a tool family; it never folds one away, also not on the arrow beside it.
    QObject::connect(tree_, &QTreeWidget::itemClicked, host.window, host.guarded([](QTreeWidgetItem* item, int) {
        if (item->childCount() > 0) item->setExpanded(true);
    }));
    tree_->viewport()->installEventFilter(this);
    QObject::connect(mode_, &QComboBox::currentIndexChanged, host.window, host.guarded([this](int index) {
        // On the first screen the List Mode leads to the vocabulary levels, which live on "N-Gram".
        if (!navigating_ && index == 1 && current_label() == "List") {
            select("Vocabulary Levels");
            return;
        }
        if (show && tree_->currentItem()) show(tree_->currentItem()->text(0));
    }));
}

bool ToolNavigation::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched != tree_->viewport() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
        return false;
    // The arrow lies left of the item's own rectangle; there a press would fold an open family.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    QTreeWidgetItem* item = tree_->itemAt(at);
    if (!item || item->childCount() == 0 || at.x() >= tree_->visualItemRect(item).left()) return false;
    if (type == QEvent::MouseButtonPress) item->setExpanded(true);
    return true;
}

QTreeWidgetItem* ToolNavigation::item(const QString& label) const { return items_.value(label); }

QString ToolNavigation::current_label() const {
    const QTreeWidgetItem* current = tree_->currentItem();
    return current ? current->text(0) : QStringLiteral("List");
}

QString ToolNavigation::current_action() const {
    const QString label = current_label();
    if (label == "N-Gram") return mode_->currentIndex() == 1 ? "Vocabulary Levels" : "List";
    if (label == "Concordance") return "Search";
    return label;
}

void ToolNavigation::moved(QTreeWidgetItem* item, QTreeWidgetItem* previous) {
    if (!item) return;
    if (!navigating_ && previous && leaving) leaving(previous->text(0));
    const QString label = item->text(0);
    if (!navigating_) {
        if (moved_by_user) moved_by_user();
        if (label == "List" || label == "N-Gram") mode_->setCurrentIndex(0);
    }
    if (show) show(label);
}

void ToolNavigation::select(const QString& action) {
    // A concordance is the tool "Concordance", whatever item of its family the user ran it from.
    const QString label = action == "Vocabulary Levels" ? "N-Gram" : action == "Search" ? "Concordance" : action;
    QTreeWidgetItem* target = items_.value(label);
    if (!target) return;  // not one of the window's tools: nothing to move to
    navigating_ = true;
    mode_->setCurrentIndex(action == "Vocabulary Levels" ? 1 : 0);
    tree_->setCurrentItem(target);
    if (target->parent()) target->parent()->setExpanded(true);
    if (show) show(target->text(0));
    navigating_ = false;
}

void ToolNavigation::show_tool_of(const QString& action) {
    const QTreeWidgetItem* current = tree_->currentItem();
    if (!current || current->childCount() == 0 || current_action() != action) return;
    select(action == "List" ? QStringLiteral("N-Gram") : action);
}

void ToolNavigation::show_tool(const QString& label) {
    // Shown on the first screen too, so that a new user finds the vocabulary levels without the
    // settings; only on "N-Gram" does the mode decide the tool.
    mode_row_->setVisible(label == "N-Gram" || label == "List");
    const QString action = current_action();
    heading_->setText(action == "List" ? "N-Gram" : action == "Search" ? "Concordance" : action);
    description_->setText(app::description(action));
    description_->setVisible(action != "Search");
}
