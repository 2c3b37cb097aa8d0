#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

#include "app/host.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The tool the user is on: the tree of tools with its "Tools" label, the List Mode row, and the
// heading and description of the current tool. It owns which tool is current and whether the
// program is moving the tree itself; what a move means for the rest of the window it tells
// through its three callbacks, which the window sets.
class ToolNavigation : public QObject {
public:
    explicit ToolNavigation(Host& host);

    QLabel* label() const { return label_; }  // "Tools"
    QTreeWidget* tree() const { return tree_; }
    // The List Mode row, on "List" and "N-Gram": choosing "Vocabulary Levels" on "List" moves to
    // "N-Gram" in that mode, as the program's own move (a List Mode change is no step for Back).
    QWidget* mode_row() const { return mode_row_; }
    QComboBox* mode() const { return mode_; }
    QLabel* heading() const { return heading_; }
    QLabel* description() const { return description_; }
    // The tree's item of a label ("List", "N-Gram", "Keyword", "Search", "Concordance",
    // "Collocation"); none for another text.
    QTreeWidgetItem* item(const QString& label) const;

    // The action the run command would perform now.
    QString current_action() const;
    // The label of the current item.
    QString current_label() const;
    // Moves the tree to the tool of an action name, or of a navigation label, on the program's
    // behalf: the List Mode follows the action, the item's family opens, and no step is recorded.
    // "Search" moves to "Concordance", the tool a concordance is shown as. A name of no tool moves
    // nothing.
    void select(const QString& action);
    bool navigating() const { return navigating_; }
    // A table of `action` has come: when the tree stands on the family of that tool ("List" or
    // "Search", which run the same as their first tool), it moves to the tool itself, as `select`
    // does, so the tree names the tool of the table. On any other item it stays where the user put it.
    void show_tool_of(const QString& action);

    // Heading, description and the List Mode row for the current tool.
    void show_tool(const QString& label);

    // A user leaves the tool `previous` (the step Back returns to), before anything else changes.
    std::function<void(const QString& previous)> leaving;
    // A user moved to another tool (not the program): the settings panel folds away.
    std::function<void()> moved_by_user;
    // The view must follow the tool of `label` (after every move and every List Mode change).
    std::function<void(const QString& label)> show;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moved(QTreeWidgetItem* item, QTreeWidgetItem* previous);

    QLabel* label_;
    QTreeWidget* tree_;
    QWidget* mode_row_;
    QComboBox* mode_;
    QLabel* heading_;
    QLabel* description_;
    QHash<QString, QTreeWidgetItem*> items_;
    bool navigating_ = false;
};
