// The bare job of a literal search, written only as a baseline for bench/run (never a product
// path): list the .txt files of a folder, read each with one open and read, find an ASCII word
// ignoring case between ASCII word boundaries, read fifteen tokens of [A-Za-z0-9-]+ outwards on each
// side, and print each line as the command line's CSV does (rank, left context, hit, right
// context, first folder, file name), on two threads, a block of files at a time, in file order.
//
//   search_baseline WORD FOLDER [THREADS]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int SPAN = 15;
constexpr size_t FALLBACK = 100;
constexpr size_t BLOCK_FILES = 2048;

struct File {
    std::string path;
    std::string group;
    std::string name;
};

void list(const std::string& folder, const std::string& relative, std::vector<File>& out) {
    DIR* dir = opendir((folder + relative).c_str());
    if (!dir) return;
    std::vector<std::pair<std::string, bool>> entries;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        entries.emplace_back(e->d_name, e->d_type == DT_DIR);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, is_dir] : entries) {
        const std::string rel = relative + "/" + name;
        if (is_dir) {
            list(folder, rel, out);
        } else if (name.size() > 4 && name.ends_with(".txt")) {
            const size_t slash = rel.find('/', 1);
            out.push_back({folder + rel, slash == std::string::npos ? "" : rel.substr(1, slash - 1), name});
        }
    }
}

std::string read_all(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    close(fd);
    return bytes;
}

bool letter(unsigned char c) { return static_cast<unsigned>((c | 0x20) - 'a') < 26u; }
bool digit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }
bool word(unsigned char c) { return letter(c) || digit(c) || c == '_'; }
bool token(unsigned char c) { return letter(c) || digit(c) || c == '-'; }
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Moves `at` back by up to `count` characters.
size_t back_characters(std::string_view s, size_t at, size_t count) {
    while (at > 0 && count > 0) {
        --at;
        while (at > 0 && continuation(static_cast<unsigned char>(s[at]))) --at;
        --count;
    }
    return at;
}

size_t forward_characters(std::string_view s, size_t at, size_t count) {
    while (at < s.size() && count > 0) {
        ++at;
        while (at < s.size() && continuation(static_cast<unsigned char>(s[at]))) ++at;
        --count;
    }
    return at;
}

void csv_field(std::string& out, std::string_view cell, bool one_line) {
    const bool quote = cell.find_first_of(one_line ? ",\"\r" : ",\"\r\n") != std::string_view::npos;
    if (quote) out += '"';
    for (char c : cell) {
        if (c == '\n' && one_line) c = ' ';
        if (c == '"') out += '"';
        out += c;
    }
    if (quote) out += '"';
}

// The lines of one text, numbered from `number` on.
void search(std::string_view text, std::string_view lower_word, const File& f, long& number, std::string& out) {
    const size_t n = lower_word.size();
    const char first = lower_word[0];
    for (size_t p = 0; p + n <= text.size(); ++p) {
        p = text.find_first_of(std::string{first, static_cast<char>(first & ~0x20)}, p);
        if (p == std::string_view::npos || p + n > text.size()) break;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same = (static_cast<unsigned char>(text[p + i]) | 0x20) == static_cast<unsigned char>(lower_word[i]);
        if (!same) continue;
        if ((p > 0 && word(static_cast<unsigned char>(text[p - 1]))) ||
            (p + n < text.size() && word(static_cast<unsigned char>(text[p + n]))))
            continue;
        // Fifteen tokens each way, read outwards from the hit.
        size_t left = p, found = 0, at = p;
        // A token run through the hit's edge belongs to the hit, not to its contexts.
        if (at > 0 && token(static_cast<unsigned char>(text[at])) && token(static_cast<unsigned char>(text[at - 1])))
            while (at > 0 && token(static_cast<unsigned char>(text[at - 1]))) --at;
        while (found < SPAN) {
            while (at > 0 && !token(static_cast<unsigned char>(text[at - 1]))) --at;
            if (at == 0) break;
            while (at > 0 && token(static_cast<unsigned char>(text[at - 1]))) --at;
            left = at;
            ++found;
        }
        if (found == 0) left = back_characters(text, p, FALLBACK);
        size_t right = p + n;
        at = p + n;
        found = 0;
        if (at < text.size() && token(static_cast<unsigned char>(text[at])) &&
            token(static_cast<unsigned char>(text[at - 1])))
            while (at < text.size() && token(static_cast<unsigned char>(text[at]))) ++at;
        while (found < SPAN) {
            while (at < text.size() && !token(static_cast<unsigned char>(text[at]))) ++at;
            if (at == text.size()) break;
            while (at < text.size() && token(static_cast<unsigned char>(text[at]))) ++at;
            right = at;
            ++found;
        }
        if (found == 0) right = forward_characters(text, p + n, FALLBACK);
        out += std::to_string(++number);
        out += ',';
        csv_field(out, text.substr(left, p - left), true);
        out += ',';
        csv_field(out, text.substr(p, n), false);
        out += ',';
        csv_field(out, text.substr(p + n, right - p - n), true);
        out += ',';
        csv_field(out, f.group, false);
        out += ',';
        csv_field(out, f.name, false);
        out += "\r\n";
        p += n - 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: search_baseline WORD FOLDER [THREADS]\n");
        return 2;
    }
    std::string lower_word = argv[1];
    for (char& c : lower_word) c = static_cast<char>(c | ((c >= 'A' && c <= 'Z') ? 0x20 : 0));
    const unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 2;
    std::vector<File> files;
    list(argv[2], "", files);
    std::string head = "Rank,Left Context,Search Term,Right Context,Subcorpus,File\r\n";
    std::fwrite(head.data(), 1, head.size(), stdout);
    long before = 0;
    for (size_t first = 0; first < files.size(); first += BLOCK_FILES) {
        const size_t last = std::min(files.size(), first + BLOCK_FILES);
        std::vector<std::string> out(last - first);
        std::vector<long> lines(last - first, 0);
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (size_t i = first + t; i < last; i += threads) {
                    const std::string text = read_all(files[i].path);
                    // Numbered from 0 here; renumbered below once the counts before are known.
                    search(text, lower_word, files[i], lines[i - first], out[i - first]);
                }
            });
        for (auto& th : pool) th.join();
        // The ranks are known only in order: each text's lines are shifted by the lines before it.
        for (size_t k = 0; k < out.size(); ++k) {
            const std::string& text = out[k];
            if (before == 0) {
                std::fwrite(text.data(), 1, text.size(), stdout);
            } else {
                std::string shifted;
                shifted.reserve(text.size() + 16 * static_cast<size_t>(lines[k]));
                for (size_t at = 0; at < text.size();) {
                    const size_t comma = text.find(',', at);
                    shifted += std::to_string(std::stol(text.substr(at, comma - at)) + before);
                    const size_t end = text.find("\r\n", comma);
                    shifted.append(text, comma, end + 2 - comma);
                    at = end + 2;
                }
                std::fwrite(shifted.data(), 1, shifted.size(), stdout);
            }
            before += lines[k];
        }
    }
    return 0;
}
