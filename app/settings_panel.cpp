/*
 * Builds one control for each entry of a table of settings and moves values between those
 * controls, the settings record an analysis takes, and the store kept between sessions. Later work
 * walks the list of controls made in the constructor, with each entry saying which tools, drills
 * and steps it takes part in. Beside the controls the panel holds state they do not show: whether
 * the token pattern follows the corpus, the segmentation dictionary, and the term tokens and
 * collocate of a drill. A changed control can forget those last two, so code that sets both writes
 * the controls first.
 */
#include "app/settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <algorithm>

#include "app/overloaded.h"
#include "engine/files/segment_dictionary.h"
#include "engine/records/format.h"
#include "engine/text/token_pattern.h"
#include "engine/text/token_query.h"

using app::Control;
using app::Forgets;
using app::Setting;

namespace {

// One Chinese text among others is enough; an empty list gives false.
bool has_chinese(const tess::Docs& docs) {
    return std::any_of(docs.begin(), docs.end(), [](const tess::DocPtr& d) { return d->language() == "Chinese"; });
}

// A term split at every single space; two spaces in a row give an empty token.
std::vector<std::string> split_at_spaces(const std::string& term) {
    std::vector<std::string> out;
    size_t from = 0;
    // "a  b" with two spaces: the first is found at 1 and gives "a", the next at 2 gives an empty
    // token, and the rest is "b".
    for (size_t at = term.find(' '); at != std::string::npos; at = term.find(' ', from)) {
        out.push_back(term.substr(from, at - from));
        from = at + 1;
    }
    // The rest is added even when it is empty, so the result has at least one token: an empty term
    // gives one empty token.
    out.push_back(term.substr(from));
    return out;
}

// Accepts a real bool or the exact texts "true" and "false", since a settings file in INI form
// gives its values back as text. Anything else, a missing key included, gives none, and load()
// then leaves the box as it is.
std::optional<bool> stored_bool(const QSettings& stored, const QString& key) {
    const QVariant v = stored.value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString text = v.toString();
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// The key "segment" is stored as "settings/segment". Renaming a key in the table therefore loses
// the value users have stored under the old one.
QString stored_key(const Setting& s) { return "settings/" + QString::fromUtf8(s.key.data(), qsizetype(s.key.size())); }

}  // namespace

SettingsPanel::SettingsPanel(Host& host, const std::vector<Setting>& table)
    : host_(host),
      table_(table),
      group_(new QGroupBox("Settings")),
      advanced_(new QWidget),
      toggle_(host.button("Show Settings", [this] { toggle(); })),
      dictionary_button_(
          host.button(QString::fromUtf8("Segmentation Dictionary\u2026"), [this] { choose_dictionary(); })),
      dictionary_line_(new QLabel),
      clear_dictionary_(host.button("Clear Dictionary", [this] { clear_dictionary(); })),
      corpus_pattern_(tess::ENGLISH_PATTERN) {
    dictionary_button_->setToolTip(
        "Words that segmentation keeps whole, one per line in a UTF-8 text file: where one of them begins, the "
        "longest is taken before the dictionary of the language cuts the rest.");
    // There is no dictionary yet, so this hides its line and the button that clears it.
    show_dictionary();
    for (const Setting& s : table_) {
        QWidget* control = nullptr;
        switch (s.control) {
        case Control::box: {
            auto* box = new QCheckBox(s.label);
            box->setChecked(s.start);
            control = box;
            break;
        }
        case Control::number: {
            auto* number = new QSpinBox;
            number->setRange(static_cast<int>(s.range.low), static_cast<int>(s.range.high));
            number->setValue(static_cast<int>(s.range.start));
            control = number;
            break;
        }
        case Control::text: control = new QLineEdit; break;
        // A combo box selects its first entry when it is filled, so the first choice in the table
        // is the one a setting starts with.
        case Control::choice: {
            auto* choice = new QComboBox;
            choice->addItems(s.choices);
            control = choice;
            break;
        }
        // Other methods reach this box and its button through pattern_ and pattern_choices_, so
        // the table can hold one pattern setting at most.
        case Control::pattern: {
            pattern_ = new QLineEdit(QString::fromStdString(tess::ENGLISH_PATTERN));
            pattern_choices_ = new QPushButton("Ready Patterns");
            auto* choices = new QMenu(pattern_choices_);
            // An empty pattern is how choose_token_pattern() is told to follow the corpus.
            choices->addAction("Follow the corpus", host.window, host.guarded([this] { choose_token_pattern({}); }));
            for (const auto& choice : tess::token_pattern_choices())
                choices->addAction(QString::fromStdString(choice.label), host.window,
                                   host.guarded([this, pattern = choice.pattern] { choose_token_pattern(pattern); }));
            pattern_choices_->setMenu(choices);
            control = pattern_;
            break;
        }
        }
        if (!s.tip.isEmpty()) control->setToolTip(s.tip);
        // A check box carries its own label, so its label entry is null, as it is for a setting
        // without label text; users of made_ test for that.
        QWidget* label = s.control == Control::box || s.label.isEmpty() ? nullptr : new QLabel(s.label);
        // Connected only after the start value is set, so building the controls runs no handler.
        connect_forgetting(s, control);
        // Keeps a pointer to the entry in table_, whose entries must therefore stay where they are
        // as long as the panel lives.
        made_.push_back({&s, control, label});
    }
    // A second pass, because a setting may exclude one that comes later in the table and has no
    // control during the first.
    for (const Made& m : made_) {
        if (m.setting->excludes.empty()) continue;
        auto* one = qobject_cast<QCheckBox*>(m.control);
        // Null when the key is unknown or belongs to another kind of control; the pair is then
        // skipped.
        auto* other = box(m.setting->excludes);
        if (!one || !other) continue;
        // Only ticking acts on the other box. The untick it causes emits toggled(false), which
        // does nothing, so the two cannot set each other off, and both may be unticked.
        const auto untick = [](QCheckBox* ticked, QCheckBox* unticked) {
            QObject::connect(ticked, &QCheckBox::toggled, unticked, [unticked](bool on) {
                if (on) unticked->setChecked(false);
            });
        };
        // Connected both ways, so it is enough that one of the two settings names the other in the
        // table.
        untick(one, other);
        untick(other, one);
    }
}

void SettingsPanel::connect_forgetting(const Setting& s, QWidget* control) {
    const auto forget = [this, forgets = s.forgets] {
        // Any kind of forgetting drops the term tokens; the collocate goes only with
        // term_and_collocate.
        if (forgets != Forgets::nothing) term_tokens_.reset();
        if (forgets == Forgets::term_and_collocate) collocate_.reset();
    };
    // Runs `then` at every emission of `signal` of `sender`, whatever it carries.
    const auto on = [this](auto* sender, auto signal, std::function<void()> then) {
        QObject::connect(sender, signal, host_.window, host_.guarded(std::move(then)));
    };
    switch (s.control) {
    // These three signals also come when the program changes a value, though not when it sets the
    // value already there. Code that sets such controls must assign term_tokens_ and collocate_
    // afterwards.
    case Control::box: on(static_cast<QCheckBox*>(control), &QCheckBox::toggled, forget); break;
    case Control::number: on(static_cast<QSpinBox*>(control), &QSpinBox::valueChanged, forget); break;
    case Control::choice: on(static_cast<QComboBox*>(control), &QComboBox::currentIndexChanged, forget); break;
    // Only the user's edits forget: texts the program sets do not.
    case Control::text: on(static_cast<QLineEdit*>(control), &QLineEdit::textEdited, forget); break;
    // setText() does not emit textEdited, so the panel can show the corpus's pattern here without
    // ending the following of the corpus.
    case Control::pattern:
        on(pattern_, &QLineEdit::textEdited, [this, forget] {
            forget();
            pattern_changed_by_user();
        });
        break;
    }
}

// In table order, each label before its control and the "Ready Patterns" button right after the
// pattern box.
std::vector<QWidget*> SettingsPanel::widgets_at(app::Place place) const {
    std::vector<QWidget*> out;
    for (const Made& m : made_) {
        if (m.setting->place != place) continue;
        if (m.label) out.push_back(m.label);
        out.push_back(m.control);
        if (m.control == pattern_) out.push_back(pattern_choices_);
    }
    return out;
}

// Null for an unknown key. The pointer leads into made_, so it holds only while nothing is added
// there.
const SettingsPanel::Made* SettingsPanel::made(std::string_view key) const {
    const auto it = std::find_if(made_.begin(), made_.end(), [key](const Made& m) { return m.setting->key == key; });
    return it == made_.end() ? nullptr : &*it;
}

// The kind is checked before the cast, which is what makes the static_cast valid; an unknown key
// or another kind gives null. The second kind lets text() serve plain lines and the pattern box,
// both of them QLineEdits.
template <class W>
W* SettingsPanel::control_of(std::string_view key, Control kind, Control or_kind) const {
    const Made* m = made(key);
    return m && (m->setting->control == kind || m->setting->control == or_kind) ? static_cast<W*>(m->control) : nullptr;
}

QCheckBox* SettingsPanel::box(std::string_view key) const { return control_of<QCheckBox>(key, Control::box); }
QSpinBox* SettingsPanel::number(std::string_view key) const { return control_of<QSpinBox>(key, Control::number); }
QComboBox* SettingsPanel::choice(std::string_view key) const { return control_of<QComboBox>(key, Control::choice); }
QLineEdit* SettingsPanel::text(std::string_view key) const {
    return control_of<QLineEdit>(key, Control::text, Control::pattern);
}

// A check box gives "1" or "0", a choice its visible text, and an unknown key an empty string.
QString SettingsPanel::shown(std::string_view key) const {
    if (const auto* b = box(key)) return QString::number(b->isChecked());
    if (const auto* n = number(key)) return QString::number(n->value());
    if (const auto* t = text(key)) return t->text();
    if (const auto* c = choice(key)) return c->currentText();
    return {};
}

// The type of the setting's field picks the cast, and nothing checks it against the control. An
// entry in the table must pair a bool field with a box, a number field with a number, and a text
// field with a text, pattern or choice.
void SettingsPanel::read_value(const Setting& s, const QWidget* control, tess::AnalysisSettings& into) const {
    std::visit(app::Overloaded{
                   [&](app::BoolField f) { into.*f = static_cast<const QCheckBox*>(control)->isChecked(); },
                   [&](app::NumberField f) { into.*f = static_cast<const QSpinBox*>(control)->value(); },
                   [&](app::TextField f) {
                       into.*f = (s.control == Control::choice ? static_cast<const QComboBox*>(control)->currentText()
                                                               : static_cast<const QLineEdit*>(control)->text())
                                     .toStdString();
                   },
               },
               s.field);
}

// The reverse of read_value(), with the same pairing of field and control. A value the record
// leaves unset becomes the setting's start value, or an empty text.
void SettingsPanel::set_value(const Setting& s, QWidget* control, const tess::AnalysisSettings& from) {
    std::visit(app::Overloaded{
                   [&](app::BoolField f) { static_cast<QCheckBox*>(control)->setChecked((from.*f).value_or(s.start)); },
                   [&](app::NumberField f) {
                       static_cast<QSpinBox*>(control)->setValue(static_cast<int>((from.*f).value_or(s.range.start)));
                   },
                   [&](app::TextField f) {
                       const QString value = QString::fromStdString((from.*f).value_or(std::string()));
                       if (s.control == Control::choice) {
                           auto* choice = static_cast<QComboBox*>(control);
                           // findText() gives -1 for a text that is not among the choices; the
                           // maximum turns that into 0, the first choice.
                           choice->setCurrentIndex(std::max(0, static_cast<int>(choice->findText(value))));
                       } else {
                           static_cast<QLineEdit*>(control)->setText(value);
                       }
                   },
               },
               s.field);
}

tess::AnalysisSettings SettingsPanel::record() const {
    tess::AnalysisSettings s;
    // Controls disabled or hidden for the current tool are read too, so their values are in the
    // record all the same.
    for (const Made& m : made_) read_value(*m.setting, m.control, s);
    s.token_mode = "Custom Regex";
    // From here on the record takes the panel's state that no control holds, which restore() and
    // drill_to_collocate() read back from it.
    s.auto_pattern = follows_corpus_;
    s.segment_dictionary = dictionary_;
    s.term_tokens = term_tokens_;
    s.collocate = collocate_;
    return s;
}

void SettingsPanel::show_tool(const QString& action) {
    set_expanded(expanded_);
    const unsigned tool = app::tool_of(action);
    for (const Made& m : made_) {
        const Setting& s = *m.setting;
        // Both are sets of bits: tools 6 and tool 4 share the bit 4, so the setting is used; tools
        // 6 and tool 1 share none.
        const bool used = (s.tools & tool) != 0;
        // Only these settings disappear for other tools; the rest stay visible and are merely
        // disabled.
        if (s.hidden_elsewhere) {
            m.control->setVisible(used);
            if (m.label) m.label->setVisible(used);
        }
        m.control->setEnabled(used);
        if (auto* line = qobject_cast<QLineEdit*>(m.control); line && !s.hints.empty()) {
            QString hint;
            // When several hints fit the tool the last one wins; when none does, the placeholder
            // is cleared.
            for (const auto& [tools, text] : s.hints)
                if (tools & tool) hint = text;
            line->setPlaceholderText(hint);
        }
    }
}

void SettingsPanel::set_expanded(bool expanded) {
    expanded_ = expanded;
    group_->setVisible(expanded_);
    advanced_->setVisible(expanded_);
    toggle_->setText(expanded_ ? "Hide Settings" : "Show Settings");
}

void SettingsPanel::toggle() { set_expanded(!expanded_); }

void SettingsPanel::follow_corpus(const tess::Docs& docs) {
    // Chinese texts arriving make the box follow the corpus again and show their pattern; a pattern
    // chosen while they are listed is the user's choice for the other texts and stays.
    const bool chinese = has_chinese(docs);
    // Acts only on the change from no Chinese text to some, which is why chinese_listed_ is
    // updated after the test. It comes before the pattern is shown below, so that a box following
    // again gets the new one.
    if (chinese && !chinese_listed_) follow_corpus_again();
    chinese_listed_ = chinese;
    // Kept up to date even while the box does not follow it, so that "Follow the corpus" can show
    // it at once.
    corpus_pattern_ = tess::default_token_pattern(docs);
    if (pattern_ && follows_corpus_) pattern_->setText(QString::fromStdString(corpus_pattern_));
    show_pattern_tip();
}

// A pattern loaded from a former session is not given up here. Only the flag changes;
// follow_corpus() writes the pattern into the box.
void SettingsPanel::follow_corpus_again() {
    if (!kept_pattern_) follows_corpus_ = true;
}

void SettingsPanel::choose_token_pattern(const std::string& pattern) {
    if (!pattern_) return;
    follows_corpus_ = pattern.empty();
    kept_pattern_ = false;
    pattern_->setText(QString::fromStdString(follows_corpus_ ? corpus_pattern_ : pattern));
    // Setting the text from here emits no textEdited, so the handler that forgets the term tokens
    // does not run, and they are dropped by hand.
    term_tokens_.reset();
    show_pattern_tip();
}

// An edited pattern also stops counting as one kept from a former session, so
// follow_corpus_again() may replace it later.
void SettingsPanel::pattern_changed_by_user() {
    follows_corpus_ = false;
    kept_pattern_ = false;
    show_pattern_tip();
}

void SettingsPanel::show_pattern_tip() {
    // The box stays editable with Chinese texts listed: their rule is fixed, but texts in other
    // scripts beside them still need a pattern of their own.
    if (!pattern_) return;
    QString tip;
    if (chinese_listed_)
        tip = follows_corpus_ ? "Chinese texts always use this rule and English texts the English one; texts in "
                                "other scripts take the letters, marks and digits of every script."
                              : "Chinese texts always use the Chinese rule and English texts the English one; this "
                                "pattern tokenizes the texts in other scripts.";
    pattern_->setToolTip(tip);
}

void SettingsPanel::choose_dictionary() {
    const QStringList chosen =
        host_.dialogs->open_files(QString::fromUtf8("Segmentation Dictionary \u2014 one word per line, UTF-8"),
                                  "Word lists (*.txt);;All Files (*)", false);
    if (chosen.isEmpty()) return;
    // Read before anything changes: if this throws, no step is remembered and the former
    // dictionary stays.
    tess::SegmentWordsPtr words = tess::read_segment_dictionary(QFile::encodeName(chosen.front()).toStdString());
    // Must come before set_dictionary(), so that the remembered state still has the former
    // dictionary.
    host_.remember();
    set_dictionary(std::move(words), QFileInfo(chosen.front()).fileName());
    // A dictionary serves segmentation alone, so choosing one asks for it.
    if (auto* segment = box("segment")) segment->setChecked(true);
    host_.status("Segmentation dictionary: " + dictionary_line_->text());
}

// The "segment" box stays as it is; only the dictionary goes.
void SettingsPanel::clear_dictionary() {
    host_.remember();
    set_dictionary({}, {});
}

// Null words mean no dictionary, and the name is then dropped too. This remembers no step; a
// command that needs one calls host_.remember() first.
void SettingsPanel::set_dictionary(tess::SegmentWordsPtr words, const QString& name) {
    dictionary_ = std::move(words);
    dictionary_name_ = dictionary_ ? name : QString();
    show_dictionary();
}

void SettingsPanel::show_dictionary() {
    if (!dictionary_) {
        dictionary_line_->clear();
        dictionary_line_->hide();
        clear_dictionary_->hide();
        return;
    }
    // 850 words from list.txt read "850 words · list.txt"; without a name, as after a drill to a
    // collocate, the count stands alone.
    QString line =
        QString::fromStdString(tess::with_thousands(static_cast<int64_t>(dictionary_->words().size()))) + " words";
    if (!dictionary_name_.isEmpty()) line += QString::fromUtf8(" \u00B7 ") + dictionary_name_;
    dictionary_line_->setText(line);
    dictionary_line_->show();
    clear_dictionary_->show();
}

// The query becomes the token query for the term where there is one, with "token_query" ticked,
// and otherwise the term itself with that box unticked. The tokens are assigned last, because
// changing the boxes can forget them: "New York" gives "New" and "York".
void SettingsPanel::drill_to_term(const std::string& term, const std::string& mode) {
    const std::optional<std::string> tokens = tess::token_query_for_term(term, mode);
    if (auto* query = text("query")) query->setText(QString::fromStdString(tokens.value_or(term)));
    if (auto* regex = box("regex")) regex->setChecked(false);
    if (auto* token_query = box("token_query")) token_query->setChecked(tokens.has_value());
    collocate_.reset();
    term_tokens_ = split_at_spaces(term);
}

void SettingsPanel::drill_to_collocate(const std::string& collocate, const tess::AnalysisSettings& made_with) {
    for (const Made& m : made_)
        if (m.setting->collocate_drill) set_value(*m.setting, m.control, made_with);
    // Setting the controls leaves this flag alone, so it is taken from the record separately.
    follows_corpus_ = made_with.get_auto_pattern();
    show_pattern_tip();
    // A record holds no dictionary name. Comparing first keeps the name shown when the dictionary
    // is the same one.
    if (made_with.segment_dictionary != dictionary_) set_dictionary(made_with.segment_dictionary, {});
    term_tokens_ = made_with.term_tokens;  // after the boxes, whose changes forget them
    collocate_ = collocate;
    // The span is widened where needed, never narrowed: with span 4, left 5 and right 3 it becomes
    // 5. It changes after the tokens and collocate are set, so the span setting must be one that
    // forgets nothing.
    if (auto* span = number("span"))
        span->setValue(static_cast<int>(
            std::max({static_cast<int64_t>(span->value()), made_with.get_left(), made_with.get_right()})));
}

// Only the query, its two boxes and the following of the corpus start over; other settings and the
// dictionary keep their values.
void SettingsPanel::start_over() {
    if (auto* query = text("query")) query->clear();
    if (auto* regex = box("regex")) regex->setChecked(false);
    if (auto* token_query = box("token_query")) token_query->setChecked(false);
    follow_corpus_again();
}

// The record lacks the last three values, so they are kept beside it.
SettingsPanel::State SettingsPanel::capture() const { return {record(), expanded_, kept_pattern_, dictionary_name_}; }

void SettingsPanel::restore(const State& state) {
    for (const Made& m : made_)
        if (m.setting->restored) set_value(*m.setting, m.control, state.values);
    // Taken from the record and not worked out from the pattern's text, which can equal the
    // corpus's pattern even when the user chose it.
    follows_corpus_ = state.values.get_auto_pattern();
    kept_pattern_ = state.kept_pattern;
    show_pattern_tip();
    set_dictionary(state.values.segment_dictionary, state.dictionary_name);
    // After the boxes, whose changes forget them.
    term_tokens_ = state.values.term_tokens;
    collocate_ = state.values.collocate;
    set_expanded(state.expanded);
}

void SettingsPanel::store(QSettings& stored) const {
    for (const Made& m : made_) {
        const Setting& s = *m.setting;
        const QString key = stored_key(s);
        // A value an earlier version kept, of a setting that changes results, goes too.
        if (!app::kept_between_sessions(s)) {
            stored.remove(key);
            continue;
        }
        switch (s.control) {
        case Control::box: stored.setValue(key, box(s.key)->isChecked()); break;
        case Control::number: stored.setValue(key, number(s.key)->value()); break;
        case Control::text: stored.setValue(key, text(s.key)->text()); break;
        // Stored by its text, not its position, so reordering the choices does not change what a
        // stored value means.
        case Control::choice: stored.setValue(key, choice(s.key)->currentText()); break;
        // A pattern the user chose; one that follows the corpus is no choice to keep.
        case Control::pattern:
            if (follows_corpus_)
                stored.remove(key);
            else
                stored.setValue(key, pattern_->text());
            break;
        }
    }
}

// Each value is checked before use, and one that is missing or does not fit leaves its control as
// it is.
void SettingsPanel::load(const QSettings& stored) {
    for (const Made& m : made_) {
        const Setting& s = *m.setting;
        if (!app::kept_between_sessions(s)) continue;
        const QString key = stored_key(s);
        const QVariant value = stored.value(key);
        switch (s.control) {
        case Control::box:
            if (const auto on = stored_bool(stored, key)) box(s.key)->setChecked(*on);
            break;
        case Control::number: {
            bool ok = false;
            const int n = value.toInt(&ok);
            // The check comes first because a spin box would pull a value into its range: with a
            // range of 1 to 100, a stored 250 is ignored instead of becoming 100.
            if (ok && n >= s.range.low && n <= s.range.high) number(s.key)->setValue(n);
            break;
        }
        case Control::text:
            if (value.typeId() == QMetaType::QString) text(s.key)->setText(value.toString());
            break;
        case Control::choice:
            if (value.typeId() == QMetaType::QString && s.choices.contains(value.toString()))
                choice(s.key)->setCurrentText(value.toString());
            break;
        // Without a pattern the box follows the corpus, as it does from the start.
        case Control::pattern:
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
                choose_token_pattern(value.toString().toStdString());
                // Set after the call, which clears it. From then on follow_corpus_again() leaves
                // this pattern in force until the user edits it or picks another.
                kept_pattern_ = true;
            }
            break;
        }
    }
}
