#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/records/setting_defaults.h"
#include "engine/records/settings.h"

// The one list of the settings a user sets in the window. Each entry says everything the window
// does with its setting: the field of the settings record it fills, the control that shows it and
// where, its start value and range, the key it is kept under between sessions (if it changes no
// result), whether Back restores it, which tools use it, and what changing it forgets. The settings panel builds its
// controls, the settings record, Back's snapshots and the kept settings from it alone, and the
// tests describe the window through it; a new setting is one more entry.
namespace app {

// The tools, as bits of a set.
enum Tool : unsigned {
    LIST = 1u << 0,
    SEARCH = 1u << 1,
    KEYWORD = 1u << 2,
    COLLOCATION = 1u << 3,
    VOCABULARY = 1u << 4,
    EVERY_TOOL = (1u << 5) - 1,
};
// The bit of an action name ("List", "Search", "Keyword", "Collocation", "Vocabulary Levels");
// 0 for another name.
unsigned tool_of(const QString& action);

enum class Control {
    box,      // a check box; the field is a truth value
    number,   // a spin box over `range`; the field is a whole number
    text,     // a line edit; the field is a text
    choice,   // a combo box of `choices`, the first the start; the field is the chosen text
    pattern,  // the token pattern's line edit with its ready patterns, which may follow the corpus
};

// Where the control sits in the window, in the order of the table within each place.
enum class Place {
    query,         // the query row above the settings panel
    matching,      // the panel's first row
    tokens,        // the tokenization row
    segmentation,  // the row under it, with the segmentation dictionary
    numbers,       // the row of spans in the inner block
    statistics,    // the row under it: what the tables of counts add and leave out
    user_items,    // between "Load User Defined List(s)" and "Clear"
    resources,     // the row of what the tool reads, above the settings: the reference corpus, the levels
};

// What a change of the setting forgets of a drilled-down term (whose tokens and collocate the
// drill-down fills in): a text forgets on the user's edits only, a box or number on every change.
enum class Forgets { nothing, term, term_and_collocate };

using BoolField = std::optional<bool> tess::AnalysisSettings::*;
using NumberField = std::optional<int64_t> tess::AnalysisSettings::*;
using TextField = std::optional<std::string> tess::AnalysisSettings::*;

struct Setting {
    std::string_view key;  // kept as "settings/<key>"; tests name the setting by it
    Control control;
    QString label{};  // a box's text, or the label in front of the control (none when empty)
    std::variant<BoolField, NumberField, TextField> field;
    Place place;
    tess::WholeSetting range{0, 0, 0};  // numbers: the values allowed and the start
    bool start = false;                 // boxes
    QStringList choices{};              // choices
    bool stored = true;                 // kept between sessions, unless it changes results:
    // Whether the setting changes what a table counts or holds (which hits a query finds, what a
    // token is, which rows and columns a table has). Such a setting is never kept between sessions:
    // every session starts it at its default, so that no choice of an earlier one changes a table
    // unseen. A setting that only changes how a table shows what it counts (the context of a
    // concordance line) is kept.
    bool changes_results = false;
    bool restored = true;           // restored by Back
    unsigned tools = EVERY_TOOL;    // the tools that use it; in the others it is disabled ...
    bool hidden_elsewhere = false;  // ... or hidden
    Forgets forgets = Forgets::nothing;
    // A drill-down from a collocate takes the value the collocation was made with: it decides the
    // node's matches or what a token is.
    bool collocate_drill = false;
    // Boxes: another box that ticking this one unticks, and that unticks this one when ticked: two
    // ways of reading the same thing, of which at most one holds.
    std::string_view excludes{};
    QString tip{};
    // What the empty box says, by tool (text controls).
    std::vector<std::pair<unsigned, QString>> hints{};
};

// Whether the value of `s` is kept from one session to the next.
inline bool kept_between_sessions(const Setting& s) { return s.stored && !s.changes_results; }

// The window's settings, in the order their controls appear within each place.
const std::vector<Setting>& settings_table();
// The entry of `key` in `table`; none when there is none.
const Setting* setting_named(const std::vector<Setting>& table, std::string_view key);

}  // namespace app
