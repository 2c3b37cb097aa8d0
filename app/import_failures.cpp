#include "app/import_failures.h"

#include <QStringList>
#include <map>
#include <tuple>

#include "engine/records/format.h"

namespace app {

namespace {

constexpr size_t NAMED = 3;  // the names a group gives before "and {m} more"

// Where a line's failure happened and why: the archive (empty for a file outside any), the file or
// member, and the reason. A line that names nothing has no reason and stays alone.
struct Parsed {
    std::string archive, name, reason;
};

bool is_archive(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".zip";
}

Parsed parse(const std::string& line) {
    const size_t first = line.find(": ");
    if (first == std::string::npos) return {};
    const std::string head = line.substr(0, first), rest = line.substr(first + 2);
    const size_t second = rest.find(": ");
    // Folders give only texts, so a name ending in .zip before a second name is an archive.
    if (is_archive(head) && second != std::string::npos) return {head, rest.substr(0, second), rest.substr(second + 2)};
    return {{}, head, rest};
}

QString with_thousands(size_t n) { return QString::fromStdString(tess::with_thousands(static_cast<int64_t>(n))); }

}  // namespace

std::vector<FailureLine> grouped_failures(const std::vector<std::string>& lines) {
    struct Group {
        size_t first;  // the line it stands at
        std::vector<std::string> names;
    };
    std::vector<Parsed> parsed;
    parsed.reserve(lines.size());
    std::map<std::tuple<std::string, std::string>, Group> groups;  // by archive and reason
    for (size_t i = 0; i < lines.size(); ++i) {
        parsed.push_back(parse(lines[i]));
        const Parsed& p = parsed.back();
        if (p.reason.empty()) continue;
        Group& g = groups.try_emplace({p.archive, p.reason}, Group{i, {}}).first->second;
        g.names.push_back(p.name);
    }
    std::vector<FailureLine> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed& p = parsed[i];
        const auto it = p.reason.empty() ? groups.end() : groups.find({p.archive, p.reason});
        if (it == groups.end() || it->second.names.size() == 1) {
            out.push_back({QString::fromStdString(lines[i]), 1});
            continue;
        }
        if (it->second.first != i) continue;  // said with the first of its group
        const std::vector<std::string>& names = it->second.names;
        QStringList named;
        for (size_t k = 0; k < names.size() && k < NAMED; ++k) named << QString::fromStdString(names[k]);
        QString which = named.join(", ");
        if (names.size() > NAMED) which += " and " + with_thousands(names.size() - NAMED) + " more";
        const QString what = p.archive.empty()
                                 ? with_thousands(names.size()) + " files"
                                 : with_thousands(names.size()) + " entries of " + QString::fromStdString(p.archive);
        out.push_back({QString("%1 (%2): %3").arg(what, which, QString::fromStdString(p.reason)), names.size()});
    }
    return out;
}

QString failure_lines(const std::vector<std::string>& lines, size_t shown) {
    const std::vector<FailureLine> grouped = grouped_failures(lines);
    QStringList out;
    size_t left = 0;
    for (size_t i = 0; i < grouped.size(); ++i) {
        if (i < shown)
            out << grouped[i].text;
        else
            left += grouped[i].failures;
    }
    if (left > 0) out << QString::fromUtf8("\u2026 and ") + with_thousands(left) + " more files could not be imported.";
    return out.join('\n');
}

}  // namespace app
