#pragma once
#include <QAbstractTableModel>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/records/result.h"

// The model behind the results table: the headers of one output and its own list of rows in
// display order. The rows themselves belong to the output (`source` keeps them alive, held or cut
// from its texts when read); sorting reorders the model's list of references only, so the output
// keeps the analysis's order.
class Results : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Results(std::shared_ptr<const tess::ResultTable> source = {}, std::vector<tess::RowRef> rows = {},
                     QObject* parent = nullptr);

    const std::vector<std::string>& headers() const;
    std::vector<tess::RowRef> rows;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    const tess::Row& row_at(int row) const;
    std::shared_ptr<const tess::ResultTable> source_;
    // The last row cut from its text: the view asks for each of its cells in several roles.
    mutable tess::Row cut_;
    mutable std::optional<tess::RowRef> cut_of_;
};

// Every row of a table, in the table's order, as the model takes them.
std::vector<tess::RowRef> all_rows(const tess::ResultTable& table);

// The width a column gets by its header, in pixels.
int column_width(const std::string& header);
