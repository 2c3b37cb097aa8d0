#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/result.h"

namespace tess {

// One CSV record: fields joined by commas, each quoted only when it holds a comma, a double quote, CR
// or LF (quotes doubled), ended by CR LF: the CSV of table_text.h.
void append_csv_record(std::string& out, const std::vector<std::string>& fields);
// How text cells are written: as they are (for scripts), or safe to open in a spreadsheet program.
enum class CsvCells { AsIs, SpreadsheetSafe };

// True for a text that a spreadsheet program would take as a formula: one that begins with "=",
// "+", "-", "@", a tab or a carriage return.
bool reads_as_formula(std::string_view text);

// Appends one row as a CSV record, each cell in its text form, with the chosen care for text cells.
void append_csv_row(std::string& out, const Row& row, CsvCells cells);
// The start of an exported file: the byte-order mark by which spreadsheet programs read it as
// UTF-8, then the header record, each header that reads as a formula behind an apostrophe.
std::string export_head(const std::vector<std::string>& headers);

// The CSV text of a table without byte-order mark: the header record, then one record per row with
// each cell in its text form. SpreadsheetSafe puts an apostrophe before every header and text cell
// that reads as a formula; number cells never change.
std::string csv_text(const std::vector<std::string>& headers, const std::vector<Row>& rows,
                     CsvCells cells = CsvCells::AsIs);
// The same for rows held elsewhere, in the order given (a table as the window shows it).
std::string csv_text_of(const std::vector<std::string>& headers, const std::vector<RowRef>& rows,
                        CsvCells cells = CsvCells::AsIs);

// Writes a table as a UTF-8 CSV file with a byte-order mark, the form made for spreadsheet
// programs: text cells that would read as formulas are written as text (SpreadsheetSafe). The file
// is written through a FileReplacement (file_io.h), so a failure part-way leaves any previous file
// at `path` as it was.
void export_csv(const std::string& path, const std::vector<std::string>& headers, const std::vector<Row>& rows);
// The cells of each row are those `cut` gives (a column a table shows beyond the row's own), or the
// row's own without it.
void export_csv_of(const std::string& path, const std::vector<std::string>& headers, const std::vector<RowRef>& rows,
                   const RowCut& cut = {});

// The forms a table is saved in: the spreadsheet form above, or one of the two forms tessarow-cli
// prints for scripts (table_text.h), with every cell exactly as the table shows it.
enum class ExportForm { spreadsheet_csv, csv, tsv };

// Writes a table in `form`, replacing the file at `path` only once it is complete (as export_csv),
// each row's cells those `cut` gives, or its own without it.
void export_table_of(const std::string& path, const std::vector<std::string>& headers, const std::vector<RowRef>& rows,
                     ExportForm form, const RowCut& cut = {});

}  // namespace tess
