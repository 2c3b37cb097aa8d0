#pragma once
#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/category_column.h"
#include "engine/records/result.h"

// The model behind the results table: the headers of one output and its own list of rows in
// display order. The rows themselves belong to the output (`source` keeps them alive, held or cut
// from its texts when read); the list is shared, never changed in place: a sort makes a new list,
// so the output keeps the analysis's order and a snapshot of the list stays as it was. One model
// serves the window's life: showing other rows resets it in place. A concordance's "Category"
// column, once shown, follows the source's columns; its cells are looked up as they are read.
class Results : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Results(QObject* parent = nullptr);
    Results(std::shared_ptr<const tess::ResultTable> source, std::vector<tess::RowRef> rows, QObject* parent = nullptr);

    // Shows `rows` under the headers of `source` instead of what it showed: views reset, and
    // indexes kept from before are no longer valid.
    void show(std::shared_ptr<const tess::ResultTable> source, std::shared_ptr<const std::vector<tess::RowRef>> rows,
              std::shared_ptr<const tess::CategoryColumn> categories = nullptr);
    // Other categories for the rows shown: the column comes, goes or shows its new cells, and the
    // rows, the selection and the current cell stay.
    void set_categories(std::shared_ptr<const tess::CategoryColumn> categories);

    // The headers shown: the source's, then "Category" when that column is shown.
    const std::vector<std::string>& headers() const { return headers_; }
    // The column of the categories (one that shows nothing when there is none), and its place.
    const tess::CategoryColumn& categories() const { return *categories_; }
    const std::shared_ptr<const tess::CategoryColumn>& shared_categories() const { return categories_; }
    int category_section() const;
    // A row's cells as shown, the category's cell included (see CategoryColumn::cells).
    const tess::Row& shown_cells(const tess::RowRef& row, tess::Row& scratch) const {
        return categories_->cells(row, scratch);
    }
    const std::vector<tess::RowRef>& rows() const { return *rows_; }
    const std::shared_ptr<const std::vector<tess::RowRef>>& shared_rows() const { return rows_; }
    const std::shared_ptr<const tess::ResultTable>& source() const { return source_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A header click. Sorts here, unless `sorter` takes the sort over (to sort elsewhere and hand
    // the order to `reorder` later).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    std::function<bool(int column, Qt::SortOrder order)> sorter;
    // The rows in a new order: entry i of `moved` is the old place of the row that comes i-th.
    // Selected and current cells follow their rows.
    void reorder(const std::vector<uint32_t>& moved);

private:
    const tess::Row& row_at(int row) const;
    void take_headers();
    std::shared_ptr<const tess::ResultTable> source_;
    std::shared_ptr<const tess::CategoryColumn> categories_;
    std::vector<std::string> headers_;
    std::shared_ptr<const std::vector<tess::RowRef>> rows_;
    // The last row cut from its text: the view asks for each of its cells in several roles.
    mutable tess::Row cut_;
    mutable std::optional<tess::RowRef> cut_of_;
};

// Every row of a table, in the table's order, as the model takes them.
std::vector<tess::RowRef> all_rows(const tess::ResultTable& table);

// The width a column gets by its header, in pixels.
int column_width(const std::string& header);
