/*
 * Presents a result table to Qt views as shared row references plus an optional category column at
 * the end. Showing a table replaces source, rows and categories together; sorting only rearranges
 * the references, never the table. Cells are read on demand through row_at, which keeps the last
 * row it had to cut, and headers_ is rebuilt whenever the source changes or the category column
 * comes or goes.
 */
#include "app/results.h"

#include <QColor>
#include <QString>
#include <algorithm>

#include "app/results_sort.h"
#include "engine/records/format.h"

namespace {

// Stands in for missing categories, so that categories_ is never null and needs no check before
// use.
const auto NO_CATEGORIES = std::make_shared<const tess::CategoryColumn>();

// Counts the UTF-8 bytes that are not continuation bytes (10xxxxxx): "é" has two bytes but counts
// as one.
int64_t code_points(const std::string& s) {
    return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

}  // namespace

Results::Results(QObject* parent)
    : QAbstractTableModel(parent),
      categories_(NO_CATEGORIES),
      rows_(std::make_shared<const std::vector<tess::RowRef>>()) {}

Results::Results(std::shared_ptr<const tess::ResultTable> source, std::vector<tess::RowRef> rows, QObject* parent)
    : QAbstractTableModel(parent),
      source_(std::move(source)),
      categories_(NO_CATEGORIES),
      rows_(std::make_shared<const std::vector<tess::RowRef>>(std::move(rows))) {
    take_headers();
}

void Results::show(std::shared_ptr<const tess::ResultTable> source,
                   std::shared_ptr<const std::vector<tess::RowRef>> rows,
                   std::shared_ptr<const tess::CategoryColumn> categories) {
    beginResetModel();
    source_ = std::move(source);
    rows_ = rows ? std::move(rows) : std::make_shared<const std::vector<tess::RowRef>>();
    // take_headers reads both source_ and categories_, so they are set before it runs.
    categories_ = categories ? std::move(categories) : NO_CATEGORIES;
    take_headers();
    // The buffered row was cut for the rows shown before; without its key the next row_at cuts
    // afresh.
    cut_of_.reset();
    endResetModel();
}

void Results::take_headers() {
    headers_ = source_ ? source_->headers : std::vector<std::string>();
    if (categories_->shown()) headers_.push_back(tess::CATEGORY_HEADER);
}

// The category column follows the source's own: with five source headers it is section 5. The -1
// for no such column matches no valid index.
int Results::category_section() const {
    return categories_->shown() && source_ ? static_cast<int>(source_->headers.size()) : -1;
}

void Results::set_categories(std::shared_ptr<const tess::CategoryColumn> categories) {
    if (!categories) categories = NO_CATEGORIES;
    const bool was = categories_->shown(), will = categories->shown();
    const int section = source_ ? static_cast<int>(source_->headers.size()) : 0;
    // The column neither comes nor goes here, so at most its cells are announced as changed and
    // the view keeps its layout.
    if (!source_ || was == will) {
        categories_ = std::move(categories);
        if (will && !rows_->empty()) emit dataChanged(index(0, section), index(rowCount() - 1, section));
        return;
    }
    if (will) {
        // Qt needs the column count to change between the begin and end calls, so the categories
        // and headers are swapped only there.
        beginInsertColumns({}, section, section);
        categories_ = std::move(categories);
        take_headers();
        endInsertColumns();
    } else {
        beginRemoveColumns({}, section, section);
        categories_ = std::move(categories);
        take_headers();
        endRemoveColumns();
    }
}

int Results::rowCount(const QModelIndex& parent) const {
    // A cell has no children; Qt asks for them with a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int Results::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers().size());
}

// A row that is not held is cut into the one buffer cut_, which serves again while the same row is
// asked for, as when a view reads its cells in turn. The returned reference therefore holds only
// until another such row is cut.
const tess::Row& Results::row_at(int row) const {
    const tess::RowRef& ref = (*rows_)[static_cast<size_t>(row)];
    if (ref.held()) return ref.cells(cut_);
    if (cut_of_ != ref) {
        cut_of_.reset();  // while cutting, the buffer holds no row
        ref.cells(cut_);
        cut_of_ = ref;
    }
    return cut_;
}

QVariant Results::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const auto col = static_cast<size_t>(index.column());
    // The category cell is not part of the source row, so it is answered before row_at and cuts
    // nothing.
    if (index.column() == category_section()) {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        return QString::fromStdString(categories_->cell((*rows_)[static_cast<size_t>(index.row())]));
    }
    const tess::Row& row = row_at(index.row());
    // A row may have fewer cells than there are headers; the rest show as empty.
    if (col >= row.size()) return {};
    const tess::Cell& cell = row[col];
    const std::string& header = headers()[col];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Formatted only when the view asks: a million rows are never formatted up front.
        return QString::fromStdString(tess::cell_text(cell));
    case Qt::TextAlignmentRole:
        if (header == "Search Term") return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        // The left context is set to the right so that its end meets the search term; cells that
        // hold no string, such as numbers, line up on the right too.
        if (header == "Left Context" || !std::holds_alternative<std::string>(cell))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::ForegroundRole:
        if (header == "Search Term") return QColor("#a44a15");
        return {};
    default: return {};
    }
}

QVariant Results::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    if (section < 0 || section >= columnCount()) return {};
    return QString::fromStdString(headers()[static_cast<size_t>(section)]);
}

void Results::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    // A set `sorter` is asked first, and its true means that the request is dealt with; on false
    // the rows are sorted here.
    if (sorter && sorter(column, order)) return;
    if (column == category_section()) {
        reorder(categories_->sorted_order(*rows_, order == Qt::DescendingOrder));
        return;
    }
    reorder(app::sorted_order(*rows_, column, order == Qt::DescendingOrder,
                              app::text_key_of(headers()[static_cast<size_t>(column)])));
}

// moved[i] is the present row that goes to place i, so `moved` must be a permutation of the row
// numbers; only its length is checked, and a list of another length changes nothing.
void Results::reorder(const std::vector<uint32_t>& moved) {
    if (moved.size() != rows_->size()) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The row list is shared and const, so the new order goes into a fresh list and other holders
    // keep theirs.
    auto sorted = std::make_shared<std::vector<tess::RowRef>>(moved.size());
    for (size_t i = 0; i < moved.size(); ++i) (*sorted)[i] = (*rows_)[moved[i]];
    rows_ = std::move(sorted);
    // Selected and current cells follow their rows to the new places.
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int> new_place(moved.size());
        // This inverts `moved`: {2, 0, 1} gives new_place {1, 2, 0}, so an index on old row 0
        // moves to row 1.
        for (size_t i = 0; i < moved.size(); ++i) new_place[moved[i]] = static_cast<int>(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const auto& ix : before) after << index(new_place[static_cast<size_t>(ix.row())], ix.column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// References every row in table order, the unsorted list a view can start from.
std::vector<tess::RowRef> all_rows(const tess::ResultTable& table) {
    const size_t n = tess::row_count(table);
    std::vector<tess::RowRef> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(tess::row_at(table, i));
    return out;
}

int column_width(const std::string& header) {
    if (header == "Rank") return 70;
    if (header == "Left Context" || header == "Right Context") return 260;
    // A level is named after its file, often as long as a file's name.
    if (header == "File" || header == "Term" || header == "Level" || header == "Per Million Frequency" ||
        header == "Reference Frequency")
        return 170;
    // Eight pixels for each character, but at least 105: 13 characters (104) still get 105, 14 get
    // 112.
    return static_cast<int>(std::max<int64_t>(105, 8 * code_points(header)));
}
