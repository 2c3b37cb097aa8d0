// A baseline for the frequency list, written only for comparison and never used by the program:
// the bare job of `tessarow-cli list --format tsv FOLDER` for a folder of ASCII-pattern texts,
// done as directly as one would write it for this one case. It lists the folder's ".txt" files in
// the same order, reads each with one open, fstat and read, folds A-Z and counts the runs of
// [A-Za-z0-9-] on THREADS threads (each thread into a flat table of its own, short terms kept
// inline in the slots), merges the threads' tables, sorts by frequency (ties in first-seen order)
// and prints the same columns in the same form. It knows nothing of other scripts, encodings,
// archives, token patterns, N-grams, user items, caches or cancellation.
//
//   list_baseline THREADS FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Files in the order the program imports them: ".txt" names below the folder, component by component.
struct File {
    std::vector<std::string> parts;
    uint32_t label = 0;
};

void walk(const std::string& root, std::vector<std::string>& here, std::vector<File>& out) {
    std::string path = root;
    for (const auto& p : here) path += "/" + p;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        here.push_back(name);
        if (name.size() > 4 && name.ends_with(".txt")) out.push_back({here, 0});
        if (e->d_type == DT_DIR) walk(root, here, out);
        here.pop_back();
    }
    ::closedir(dir);
}

// Per term and thread: the totals, the file that counted it last, where it was first seen (file
// index in the high half, token number in the low half) and one count per subcorpus.
struct Stats {
    int64_t total = 0;
    int64_t files = 0;
    uint32_t last_file = UINT32_MAX;
    uint64_t first = 0;
    std::vector<int64_t> by_label;
};

// Open addressing with short terms inside the slot, longer ones in a side store.
class Table {
public:
    explicit Table(size_t labels) : labels_(labels), slots_(1 << 16) {}

    Stats& at(std::string_view term, uint64_t position) {
        const uint64_t h = hash(term);
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.id == 0) {
                s.hash = h;
                s.length = static_cast<uint32_t>(term.size());
                if (term.size() <= INLINE)
                    std::memcpy(s.bytes, term.data(), term.size());
                else
                    s.long_term = static_cast<uint32_t>(long_terms_.size()), long_terms_.emplace_back(term);
                stats_.emplace_back();
                stats_.back().by_label.assign(labels_, 0);
                stats_.back().first = position;
                s.id = static_cast<uint32_t>(stats_.size());
                Stats& out = stats_.back();
                if (stats_.size() * 2 > slots_.size()) grow();
                return out;
            }
            if (s.hash == h && s.length == term.size() && key(s) == term) return stats_[s.id - 1];
        }
    }
    template <class F>
    void each(F&& f) const {
        for (const Slot& s : slots_)
            if (s.id) f(key(s), stats_[s.id - 1]);
    }

private:
    static constexpr size_t INLINE = 16;
    struct Slot {
        uint64_t hash = 0;
        uint32_t id = 0;  // 0: empty; else the index in stats_ plus one
        uint32_t length = 0;
        union {
            char bytes[INLINE];
            uint32_t long_term;
        };
    };
    static uint64_t hash(std::string_view s) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    std::string_view key(const Slot& s) const {
        return s.length <= INLINE ? std::string_view(s.bytes, s.length) : std::string_view(long_terms_[s.long_term]);
    }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (!s.id) continue;
            size_t i = s.hash & mask;
            while (slots_[i].id) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }
    size_t labels_;
    std::vector<Slot> slots_;
    std::vector<Stats> stats_;
    std::vector<std::string> long_terms_;
};

bool read_file(const std::string& path, std::string& into) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    ::fstat(fd, &info);
    into.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < into.size()) {
        const ssize_t n = ::read(fd, into.data() + got, into.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    into.resize(got);
    ::close(fd);
    return true;
}

constexpr bool token_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

void count_file(const std::string& text, uint32_t index, uint32_t label, Table& table) {
    char word[4096];
    uint64_t token = 0;
    for (size_t i = 0; i < text.size();) {
        if (!token_byte(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        std::string long_word;
        size_t n = 0;
        for (; j < text.size() && token_byte(static_cast<unsigned char>(text[j])); ++j) {
            char c = text[j];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (n < sizeof word)
                word[n] = c;
            else
                long_word.push_back(c);
            ++n;
        }
        std::string_view term(word, std::min(n, sizeof word));
        if (n > sizeof word) long_word.insert(0, word, sizeof word), term = long_word;
        Stats& s = table.at(term, (static_cast<uint64_t>(index) << 32) | token++);
        ++s.total;
        ++s.by_label[label];
        if (s.last_file != index) s.last_file = index, ++s.files;
        i = j;
    }
}

// The engine's number forms: reals rounded half to even, shortest round trip, ".0" when integral.
double round3(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    double out = v;
    std::from_chars(buf, end, out);
    return out;
}

void append_real(std::string& out, double v) {
    char buf[64];
    const bool exponent = v != 0 && (std::fabs(v) < 1e-4 || std::fabs(v) >= 1e16);
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, v, exponent ? std::chars_format::scientific : std::chars_format::fixed);
    out.append(buf, end);
    if (!exponent && std::string_view(buf, static_cast<size_t>(end - buf)).find('.') == std::string_view::npos)
        out += ".0";
}

void append_int(std::string& out, int64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: list_baseline THREADS FOLDER\n");
        return 2;
    }
    const int threads = std::max(1, std::atoi(argv[1]));
    std::string root = argv[2];
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::vector<File> files;
    std::vector<std::string> here;
    walk(root, here, files);
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.parts < b.parts; });
    // The subcorpus is the file's folder below the root, or the root's own name.
    const std::string root_name = root.substr(root.rfind('/') + 1);
    std::map<std::string, uint32_t> label_ids;
    std::vector<std::string> folders(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& p = files[i].parts;
        std::string folder;
        for (size_t k = 0; k + 1 < p.size(); ++k) folder += (k ? "/" : "") + p[k];
        folders[i] = folder.empty() ? root_name : folder;
        label_ids.emplace(folders[i], 0);
    }
    uint32_t next_label = 0;
    for (auto& [label, id] : label_ids) id = next_label++;
    for (size_t i = 0; i < files.size(); ++i) files[i].label = label_ids[folders[i]];

    std::vector<std::unique_ptr<Table>> tables;
    for (int t = 0; t < threads; ++t) tables.push_back(std::make_unique<Table>(label_ids.size()));
    std::atomic<size_t> next{0};
    auto work = [&](int t) {
        std::string text;
        // Files are handed out in order, so a thread sees each term first at its lowest position.
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            std::string path = root;
            for (const auto& p : files[i].parts) path += "/" + p;
            if (read_file(path, text)) count_file(text, static_cast<uint32_t>(i), files[i].label, *tables[t]);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (auto& th : pool) th.join();

    // The threads' tables merged: sums, and the earliest first sighting. A file is counted by one
    // thread only, so the files column adds up too.
    Table& all = *tables[0];
    for (int t = 1; t < threads; ++t)
        tables[t]->each([&](std::string_view term, const Stats& s) {
            Stats& into = all.at(term, s.first);
            into.total += s.total;
            into.files += s.files;
            into.first = std::min(into.first, s.first);
            for (size_t l = 0; l < s.by_label.size(); ++l) into.by_label[l] += s.by_label[l];
        });
    std::vector<std::pair<std::string_view, const Stats*>> rows;
    int64_t tokens = 0;
    all.each([&](std::string_view term, const Stats& s) {
        rows.emplace_back(term, &s);
        tokens += s.total;
    });
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second->total != b.second->total ? a.second->total > b.second->total
                                                  : a.second->first < b.second->first;
    });

    std::string out = "Rank\tTerm\tFrequency\tPer Million Frequency\tFiles";
    for (const auto& [label, id] : label_ids) out += "\t" + label;
    out += "\n";
    int64_t rank = 0;
    for (const auto& [term, s] : rows) {
        append_int(out, ++rank);
        out += '\t';
        out += term;
        out += '\t';
        append_int(out, s->total);
        out += '\t';
        if (tokens == 0)
            out += '0';
        else
            append_real(out, round3(static_cast<double>(s->total) * 1'000'000.0 / static_cast<double>(tokens)));
        out += '\t';
        append_int(out, s->files);
        for (int64_t c : s->by_label) {
            out += '\t';
            append_int(out, c);
        }
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
