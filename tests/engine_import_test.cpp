#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/files/file_read.h"
#include "engine/files/archive_import.h"
#include "engine/files/import.h"
#include "engine/text/annotation_formats.h"
#include "engine/records/parallel.h"
#include "engine/records/errors.h"
#include "engine/records/parallel.h"
#include "cli_run.h"
#include "encoded.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// The line of a text that fits no encoding tried and looks like none the charset detector knows,
// as the window words it.
const std::string UNDECODABLE =
    ": cannot decode this text as UTF-8 or Windows-1252: choose its encoding under Encoding when you open it "
    "again, or save it as UTF-8.";

struct Expected {
    std::string name, group, text;
};

void expect_documents(const Docs& docs, const std::vector<Expected>& expected) {
    ASSERT_EQ(docs.size(), expected.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(docs[i]->name, expected[i].name);
        EXPECT_EQ(docs[i]->group, expected[i].group);
        EXPECT_EQ(docs[i]->text, expected[i].text);
    }
}

size_t occurrences(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

struct Member {
    std::string name;
    std::string bytes;
    bool stored = false;  // no compression, so the test can find and damage the data in place
    const char* password = nullptr;
};

// Writes a ZIP archive whose central directory lists the members in the given order.
void write_zip(const fs::path& path, const std::vector<Member>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& m : members) {
        zip_int64_t index;
        if (m.name.ends_with('/')) {
            index = zip_dir_add(archive, m.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, m.bytes.data(), m.bytes.size(), 0);
            index = zip_file_add(archive, m.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0);
            // Level 1: the large members repeat one byte, and the fastest level shrinks them as well.
            zip_set_file_compression(archive, index, m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
            if (m.password) zip_file_set_encryption(archive, index, ZIP_EM_AES_256, m.password);
        }
        ASSERT_GE(index, 0);
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Overwrites bytes of a file in place.
void patch(const fs::path& path, size_t offset, const std::string& bytes) {
    std::string data = testing_support::read_file(path);
    ASSERT_LE(offset + bytes.size(), data.size());
    data.replace(offset, bytes.size(), bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
}

uint16_t le16(const std::string& data, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(data[at]) |
                                 (static_cast<unsigned char>(data[at + 1]) << 8));
}

}  // namespace

TEST(ImportFolder, OrdersTextsThenTablesComponentByComponent) {
    TempDir tmp;
    const fs::path root = tmp.path() / "corpus";
    tmp.write("corpus/b.txt", "bee");
    tmp.write("corpus/a.tsv", "ay\ttsv");
    tmp.write("corpus/c/a.txt", "sea ay");
    // A sub-folder sorts before a file whose name extends the folder's: component order, not string order.
    tmp.write("corpus/b/c.txt", "bee sea");
    tmp.write("corpus/Z.txt", "upper");
    tmp.write("corpus/\xC3\xA9.txt", "accent");
    tmp.write("corpus/deep/er/x.tsv", "deep");
    // Not texts: other extensions, and archives, are never taken from folders.
    tmp.write("corpus/notes.md", "skip");
    tmp.write("corpus/inner.zip", "not even an archive");
    tmp.write("corpus/upper.TXT", "skip");

    auto r = import_paths({root.string()});
    EXPECT_TRUE(r.errors.empty());
    expect_documents(r.documents, {{"Z.txt", "corpus", "upper"},
                                   {"c.txt", "b", "bee sea"},
                                   {"b.txt", "corpus", "bee"},
                                   {"a.txt", "c", "sea ay"},
                                   {"\xC3\xA9.txt", "corpus", "accent"},
                                   {"a.tsv", "corpus", "ay\ttsv"},
                                   {"x.tsv", "deep/er", "deep"}});
    EXPECT_EQ(r.documents[3]->source, fs::canonical(root / "c" / "a.txt").string());
    EXPECT_EQ(r.documents[0]->language(), "English");

    // A trailing separator or a "." in the given path does not change the folder's name.
    auto again = import_paths({(tmp.path() / "corpus" / "." / "").string()});
    ASSERT_EQ(again.documents.size(), 7u);
    EXPECT_EQ(again.documents[0]->group, "corpus");
}

TEST(ImportFolder, FailingEntriesBecomeOneLineEachAndTheRestGoesOn) {
    TempDir tmp;
    const fs::path root = tmp.path() / "top";
    tmp.write("top/a.txt", "fine");
    tmp.write("top/sub/bad.txt", "caf\x81");
    tmp.write("top/sub/bom.txt",
              "\xEF\xBB\xBF"
              "ok\xFF");
    tmp.write("top/z.txt", "last");
    fs::create_directories(root / "folder.txt");

    auto r = import_paths({root.string()});
    expect_documents(r.documents, {{"a.txt", "top", "fine"}, {"z.txt", "top", "last"}});
    ASSERT_EQ(r.errors.size(), 3u);
    // Entries sort as folder.txt, sub/bad.txt, sub/bom.txt; each line names its file exactly once.
    EXPECT_EQ(r.errors[0], "folder.txt: Is a directory.");
    EXPECT_EQ(r.errors[1], "sub/bad.txt" + UNDECODABLE);
    EXPECT_TRUE(r.errors[2].starts_with("sub/bom.txt: The text is not valid UTF-8: the byte 0xFF at offset 5 "))
        << r.errors[2];
    for (const auto& [line, name] : {std::pair{r.errors[1], "bad.txt"}, std::pair{r.errors[2], "bom.txt"}})
        EXPECT_EQ(occurrences(line, name), 1u) << line;
}

// Texts saved as "Unicode text" (UTF-16 with a byte-order mark) read like their UTF-8 twins; a
// text full of NULs without a mark is refused instead of read as garbage.
TEST(ImportFolder, UnicodeTextsReadLikeTheirUtf8Twins) {
    using testing_support::encoded;
    const std::string text =
        "Stra\xC3\x9F"
        "e \xE8\xAF\xAD\xE6\x96\x99 corpus\r\nsecond line\r\n";
    TempDir tmp;
    tmp.write("u/1-utf8.txt", text);
    tmp.write("u/2-le.txt", "\xFF\xFE" + encoded(text, "UTF-16LE"));
    tmp.write("u/3-be.txt", "\xFE\xFF" + encoded(text, "UTF-16BE"));
    tmp.write("u/4-unmarked.txt", encoded(text, "UTF-16LE"));
    const auto r = import_paths({(tmp.path() / "u").string()});
    expect_documents(r.documents, {{"1-utf8.txt", "u", text}, {"2-le.txt", "u", text}, {"3-be.txt", "u", text}});
    EXPECT_EQ(r.documents[1]->language(), "Chinese");
    EXPECT_EQ(r.errors, std::vector<std::string>{"4-unmarked.txt: cannot read this text, because it holds NUL bytes, "
                                                 "as binary data and UTF-16 text without a byte-order mark do; choose "
                                                 "its encoding (such as UTF-16) when opening it."});
    // Chosen by name, the unmarked text reads as well.
    const auto chosen = import_paths({(tmp.path() / "u" / "4-unmarked.txt").string()}, "UTF-16LE");
    expect_documents(chosen.documents, {{"4-unmarked.txt", "u", text}});
}

namespace {

// A chain of folders, each with a text, deeper than the longest path the system opens in one piece.
// Made and removed one component at a time, as no whole path reaches the bottom.
class DeepChain {
public:
    DeepChain(const fs::path& root, int depth, size_t name_length) : root_(root), depth_(depth) {
        fs::create_directories(root);
        name_ = std::string(name_length, 'd');
        int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < depth_ && at >= 0; ++level) {
            write_text(at, level);
            ::mkdirat(at, name_.c_str(), 0755);
            const int next = ::openat(at, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(at);
            at = next;
        }
        if (at >= 0) ::close(at);
    }
    ~DeepChain() { remove_below(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), 0); }
    const std::string& folder_name() const { return name_; }

private:
    static void write_text(int folder, int level) {
        const std::string name = "level" + std::to_string(level) + ".txt";
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string text = "text " + std::to_string(level);
        if (fd >= 0 && ::write(fd, text.data(), text.size()) >= 0) ::close(fd);
    }
    void remove_below(int folder, int level) {
        if (folder < 0) return;
        if (level < depth_) {
            remove_below(::openat(folder, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), level + 1);
            ::unlinkat(folder, name_.c_str(), AT_REMOVEDIR);
            ::unlinkat(folder, ("level" + std::to_string(level) + ".txt").c_str(), 0);
        }
        ::close(folder);
    }
    fs::path root_;
    int depth_;
    std::string name_;
};

}  // namespace

// No file of a folder is left out without a word: texts whose path the system cannot open in one
// piece are each reported, the others are imported.
TEST(ImportFolder, TextsBeyondTheLongestPathAreReportedEach) {
    TempDir tmp;
    const fs::path root = tmp.path() / "deep";
    const int depth = 30;
    const DeepChain chain(root, depth, 200);
    const auto r = import_paths({root.string()});
    EXPECT_EQ(r.documents.size() + r.errors.size(), static_cast<size_t>(depth));
    ASSERT_FALSE(r.documents.empty());
    ASSERT_FALSE(r.errors.empty());
    std::map<std::string, std::string> texts;
    for (const auto& d : r.documents) texts[d->name] = d->text;
    std::string display;
    for (int level = 0; level < depth; ++level) {
        const std::string name = "level" + std::to_string(level) + ".txt";
        const std::string path = (root / display / name).string();
        if (path.size() < PATH_MAX) {
            EXPECT_EQ(texts[name], "text " + std::to_string(level));
        } else {
            EXPECT_NE(std::find(r.errors.begin(), r.errors.end(),
                                display + name +
                                    ": Its path is longer than the 4,096 bytes the system allows, so it "
                                    "cannot be opened; move it closer to the top folder."),
                      r.errors.end())
                << name;
        }
        display += chain.folder_name() + "/";
    }
}

TEST(ImportFolder, SymlinkedFolderIsNotEntered) {
    TempDir tmp;
    tmp.write("elsewhere/inside.txt", "outside the corpus");
    tmp.write("corpus/own.txt", "own");
    fs::create_directory_symlink(tmp.path() / "elsewhere", tmp.path() / "corpus" / "link");
    auto r = import_paths({(tmp.path() / "corpus").string()});
    EXPECT_TRUE(r.errors.empty());
    expect_documents(r.documents, {{"own.txt", "corpus", "own"}});
}

// The given folder is resolved once and its entries below it by name; only a linked entry is
// resolved on its own, so its document names the file the link leads to, and that file named
// again is the same file.
TEST(ImportFolder, SourcesAreResolvedPathsWhateverWayTheFolderIsNamed) {
    TempDir tmp;
    tmp.write("real/corpus/a.txt", "alpha");
    tmp.write("real/corpus/sub/b.txt", "beta");
    auto outside = tmp.write("outside/c.txt", "gamma");
    fs::create_symlink(outside, tmp.path() / "real" / "corpus" / "sub" / "linked.txt");
    fs::create_symlink(tmp.path() / "real" / "corpus" / "a.txt", tmp.path() / "real" / "corpus" / "twin.txt");
    fs::create_directory_symlink(tmp.path() / "real" / "corpus", tmp.path() / "alias");
    const fs::path real = fs::canonical(tmp.path() / "real" / "corpus");
    struct Case {
        const char* label;
        std::string folder;
    };
    const Case cases[] = {
        {"the folder itself", (tmp.path() / "real" / "corpus").string()},
        {"a link to it", (tmp.path() / "alias").string()},
        {"a trailing separator", (tmp.path() / "alias").string() + "/"},
        {"dot-dot segments", (tmp.path() / "real" / "corpus" / "sub" / ".." / ".." / "corpus").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = import_paths({c.folder, outside.string()});
        EXPECT_TRUE(r.errors.empty());
        // twin.txt leads to a.txt, already imported; c.txt named directly is the linked file.
        ASSERT_EQ(r.documents.size(), 3u);
        EXPECT_EQ(r.documents[0]->name, "a.txt");
        EXPECT_EQ(r.documents[0]->source, (real / "a.txt").string());
        EXPECT_EQ(r.documents[1]->name, "b.txt");
        EXPECT_EQ(r.documents[1]->source, (real / "sub" / "b.txt").string());
        EXPECT_EQ(r.documents[2]->name, "linked.txt");
        EXPECT_EQ(r.documents[2]->group, "sub");
        EXPECT_EQ(r.documents[2]->source, fs::canonical(outside).string());
    }
}

// The blocks of an import, taken one by one, are the whole import in order, and none holds much
// more than its share of texts, whatever the number of threads.
TEST(ImportPaths, BlocksAreTheWholeImportInOrder) {
    TempDir tmp;
    for (int i = 0; i < 1500; ++i)
        tmp.write("many/f" + std::to_string(10000 + i) + ".txt", "text " + std::to_string(i));
    const std::string big(3'000'000, 'x');
    for (int i = 0; i < 7; ++i) tmp.write("many/g" + std::to_string(i) + ".txt", big);
    tmp.write("many/h.txt", "bad \x81");
    write_zip(tmp.path() / "arch.zip", {{"m1.txt", "three"}, {"m2.txt", "four"}});
    const std::vector<std::string> paths{(tmp.path() / "many").string(), "", (tmp.path() / "arch.zip").string()};
    const auto whole = import_paths(paths);
    ASSERT_EQ(whole.documents.size(), 1509u);
    for (int threads : {1, 2, 5}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        set_thread_count(threads);
        std::vector<std::string> names, errors;
        size_t blocks = 0, largest = 0;
        const bool finished = import_paths_by_block(paths, TextEncoding{"Auto"}, {}, 0, {}, [&](ImportResult& block) {
            ++blocks;
            size_t bytes = 0;
            for (const auto& d : block.documents) {
                names.push_back(d->source);
                bytes += d->text.size();
            }
            largest = std::max(largest, bytes);
            for (auto& line : block.errors) errors.push_back(line);
        });
        set_thread_count(0);
        EXPECT_TRUE(finished);
        std::vector<std::string> expected;
        for (const auto& d : whole.documents) expected.push_back(d->source);
        EXPECT_EQ(names, expected);
        EXPECT_EQ(errors, whole.errors);
        EXPECT_GE(blocks, 5u);
        // 8 MB and the files the threads had taken when the block filled up.
        EXPECT_LE(largest, (size_t{8} << 20) + static_cast<size_t>(threads) * big.size());
    }
}

// A file is read with one read call when it is as long as the system says, and whole when the
// system's size is wrong (files of /proc say 0).
TEST(ReadWholeFile, ReadsEveryByteWhateverSizeTheSystemReports) {
    TempDir tmp;
    for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{65536}, size_t{65537}, size_t{1048579}}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
        const auto path = tmp.write("f" + std::to_string(size), bytes);
        EXPECT_EQ(read_whole_file(path), bytes) << size << " bytes";
    }
    const std::string status = read_whole_file("/proc/self/status");
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_EQ(status.back(), '\n');
}

TEST(ImportPaths, SingleFilesDuplicatesAndMissingPaths) {
    TempDir tmp;
    auto notes = tmp.write("notes/plain/notes.md", "any extension is read");
    auto deep = tmp.write("top/sub/deeper/x.txt", "deep");
    fs::create_symlink(deep, tmp.path() / "alias.txt");
    const std::string missing = (tmp.path() / "gone" / "missing.txt").string();

    auto r = import_paths({notes.string(), (tmp.path() / "top").string(), deep.string(),
                           (tmp.path() / "alias.txt").string(), missing, notes.string(), missing});
    // The first mention decides the subcorpus; a link to the same file is the same file.
    expect_documents(r.documents, {{"notes.md", "plain", "any extension is read"}, {"x.txt", "sub/deeper", "deep"}});
    EXPECT_EQ(r.documents[1]->source, fs::canonical(deep).string());
    // A missing path fails once, even when named twice.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "missing.txt: No such file or directory.");

    EXPECT_TRUE(import_paths({}).documents.empty());
    EXPECT_TRUE(import_paths({}).errors.empty());
    // An empty path is not the working folder.
    auto empty = import_paths({""});
    EXPECT_TRUE(empty.documents.empty());
    EXPECT_EQ(empty.errors, std::vector<std::string>{"An empty path names no file."});
}

TEST(ImportPaths, UnknownEncodingEndsTheCall) {
    TempDir tmp;
    tmp.write("c/a.txt", "plain");
    EXPECT_THROW(import_paths({(tmp.path() / "c").string()}, "No-Such-Encoding"), Error);
    auto r = import_paths({(tmp.path() / "c").string()}, "Windows-1252");
    expect_documents(r.documents, {{"a.txt", "c", "plain"}});
}

TEST(ImportPaths, CancellingAtAnyPointReturnsNothing) {
    TempDir tmp;
    tmp.write("c/a.txt", "one");
    tmp.write("c/b.txt", "two \x81");  // an error line too, which a cancel must also discard
    write_zip(tmp.path() / "arch.zip", {{"m1.txt", "three"}, {"m2.txt", "four"}});
    const std::vector<std::string> paths{(tmp.path() / "c").string(), (tmp.path() / "arch.zip").string()};

    // With several threads the calling thread asks before each file it reads itself, and how many
    // that are depends on timing: so each run counts its own questions, and one that ended before
    // the chosen question was never told to stop and must be whole. One thread asks the same
    // questions every time, so there every question is a place where the stop is met.
    struct Threads {
        explicit Threads(int count) { set_thread_count(count); }
        ~Threads() { set_thread_count(0); }
    };
    for (const int threads : {1, 0}) {
        SCOPED_TRACE(threads == 1 ? "one thread" : "every core");
        const Threads use(threads);
        int asked = 0;
        auto full = import_paths(paths, "Auto", [&] {
            ++asked;
            return false;
        });
        ASSERT_EQ(full.documents.size(), 3u);
        ASSERT_EQ(full.errors.size(), 1u);
        for (int stop_at = 1; stop_at <= asked; ++stop_at) {
            int calls = 0;
            auto r = import_paths(paths, "Auto", [&] { return ++calls >= stop_at; });
            if (calls < stop_at) {
                EXPECT_NE(threads, 1) << "one thread asked fewer questions than before, " << calls;
                EXPECT_EQ(r.documents.size(), 3u) << "never told to stop, at question " << stop_at;
                EXPECT_EQ(r.errors.size(), 1u) << "never told to stop, at question " << stop_at;
                continue;
            }
            EXPECT_TRUE(r.documents.empty()) << "cancelled at question " << stop_at;
            EXPECT_TRUE(r.errors.empty()) << "cancelled at question " << stop_at;
        }
    }
}

// Every path is listed first, so the total is known before the first file is read; each file (a
// duplicate or a failure too) moves the count by one, and an archive by one for each of its text
// members as it reads them (folders and other members count nothing; an archive without text
// members, or one that cannot be opened, counts one).
TEST(ImportPaths, ProgressCountsEveryFileOfEveryPathOnce) {
    TempDir tmp;
    for (int i = 0; i < 150; ++i) tmp.write("many/f" + std::to_string(i) + ".txt", "text " + std::to_string(i));
    tmp.write("many/sub/bad.txt", "\x81");
    auto single = tmp.write("single.txt", "alone");
    write_zip(tmp.path() / "arch.zip", {{"m1.txt", "one"},
                                        {"sub/", ""},
                                        {"sub/m2.tsv", "two"},
                                        {"README", "no text"},
                                        {"m3.txt", "\x81"},
                                        {"m4.txt", "four"}});
    write_zip(tmp.path() / "none.zip", {{"README", "no text"}});
    tmp.write("broken.zip", "not an archive");
    const std::vector<std::string> paths{(tmp.path() / "many").string(),
                                         single.string(),
                                         "",
                                         (tmp.path() / "arch.zip").string(),
                                         single.string(),
                                         (tmp.path() / "none.zip").string(),
                                         (tmp.path() / "broken.zip").string(),
                                         (tmp.path() / "arch.zip").string()};
    const std::vector<std::string>& plain = text_extensions({});
    EXPECT_EQ(archive_steps((tmp.path() / "arch.zip").string(), plain), 4u);
    EXPECT_EQ(archive_steps((tmp.path() / "none.zip").string(), plain), 1u);
    EXPECT_EQ(archive_steps((tmp.path() / "broken.zip").string(), plain), 1u);
    std::vector<std::pair<uint64_t, uint64_t>> heard;
    auto r =
        import_paths(paths, "Auto", {}, 0, [&](uint64_t done, uint64_t total) { heard.emplace_back(done, total); });
    EXPECT_EQ(r.documents.size(), 150u + 1 + 3);
    EXPECT_EQ(r.errors.size(), 4u);  // two undecodable texts, the empty path and the broken archive
    const uint64_t files = 151 + 1 + 4 + 1 + 1 + 1 + 4;
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), std::make_pair(uint64_t{0}, files));
    EXPECT_EQ(heard.back(), std::make_pair(files, files));
    for (size_t i = 1; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].second, files);
        // One at a time, but for an archive met twice, which counts its members at once.
        EXPECT_TRUE(heard[i].first == heard[i - 1].first + 1 ||
                    (heard[i].first == heard[i - 1].first + 4 && i + 1 == heard.size()))
            << i;
    }
    // The empty path keeps its place among the error lines.
    EXPECT_EQ(r.errors[1], "An empty path names no file.");
}

TEST(ImportArchive, TakesTextMembersInDirectoryOrder) {
    TempDir tmp;
    const fs::path zip = tmp.path() / "Set.ZIP";
    write_zip(zip, {{"top.txt", "top level"},
                    {"set/", ""},
                    {"set/a/x.txt", "nested"},
                    {"README", "no extension"},
                    {"notes.md", "other extension"},
                    {"UPPER.TXT", "caf\xE9"},
                    {"b/data.Tsv", "k\tv"},
                    {"b/bad.txt", "\x9D"},
                    {"b/bom.txt", "\xEF\xBB\xBF\xC3"},
                    {"empty.txt", ""},
                    {"a.txt", "last"}});
    auto r = import_paths({zip.string()});
    expect_documents(r.documents, {{"top.txt", ".", "top level"},
                                   {"x.txt", "set/a", "nested"},
                                   {"UPPER.TXT", ".", "caf\xC3\xA9"},
                                   {"data.Tsv", "b", "k\tv"},
                                   {"empty.txt", ".", ""},
                                   {"a.txt", ".", "last"}});
    EXPECT_EQ(r.documents[1]->source, fs::canonical(zip).string() + "::set/a/x.txt");
    EXPECT_EQ(r.documents[4]->language(), "Other");
    ASSERT_EQ(r.errors.size(), 2u);
    // Each line names the archive, then its member.
    EXPECT_EQ(r.errors[0], "Set.ZIP: b/bad.txt" + UNDECODABLE);
    EXPECT_TRUE(r.errors[1].starts_with("Set.ZIP: b/bom.txt: The text is not valid UTF-8: the byte 0xC3 at offset 3 "))
        << r.errors[1];
}

TEST(ImportArchive, UnreadableArchivesFailAsOneLine) {
    TempDir tmp;
    struct Case {
        std::string file, bytes, line;
    };
    const Case cases[] = {
        {"text.zip", "this is plain text, not an archive", "text.zip: Not a zip archive."},
        {"empty.zip", "", "empty.zip: Not a zip archive."},
    };
    for (const auto& c : cases) {
        auto path = tmp.write(c.file, c.bytes);
        auto r = import_paths({path.string()});
        EXPECT_TRUE(r.documents.empty());
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], c.line);
    }
    auto r = import_paths({(tmp.path() / "absent.zip").string()});
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_TRUE(r.errors[0].starts_with("absent.zip: ")) << r.errors[0];
}

// An encrypted, damaged or unsupported member is one failed file: the rest of its archive and of
// the call is read as usual.
TEST(ImportArchive, MembersThatCannotBeReadAreReportedAndTheRestIsRead) {
    TempDir tmp;
    const fs::path encrypted = tmp.path() / "secret.zip";
    write_zip(encrypted,
              {{"open.txt", "readable"}, {"locked.txt", "secret", false, "password"}, {"after.txt", "after"}});

    // Deflate data whose first block has the reserved type 3: damaged compressed data.
    const fs::path damaged = tmp.path() / "damaged.zip";
    write_zip(damaged, {{"broken.txt", std::string(1000, 'x')}, {"fine.txt", "fine"}});
    {
        const std::string bytes = testing_support::read_file(damaged);
        patch(damaged, 30 + le16(bytes, 26) + le16(bytes, 28), "\x07");
    }

    // A compression method no reader offers, in both the local and the central header.
    const fs::path unsupported = tmp.path() / "method.zip";
    write_zip(unsupported, {{"odd.txt", "data", true}, {"plain.txt", "plain"}});
    {
        const std::string bytes = testing_support::read_file(unsupported);
        patch(unsupported, 8, "\x61\x00");
        patch(unsupported, bytes.find("PK\x01\x02") + 10, "\x61\x00");
    }

    struct Case {
        fs::path zip;
        std::vector<Expected> documents;
        std::string error;
    };
    const Case cases[] = {
        {encrypted,
         {{"open.txt", ".", "readable"}, {"after.txt", ".", "after"}},
         "secret.zip: locked.txt: It is encrypted, and encrypted members cannot be imported."},
        {damaged, {{"fine.txt", ".", "fine"}}, "damaged.zip: broken.txt: Its compressed data is damaged."},
        {unsupported,
         {{"plain.txt", ".", "plain"}},
         "method.zip: odd.txt: It is compressed by a method that cannot be read."},
    };
    const auto before = tmp.write("texts/before.txt", "read first");
    const auto later = tmp.write("texts/later.txt", "read last");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zip.filename().string());
        const auto r = import_paths({before.string(), c.zip.string(), later.string()});
        std::vector<Expected> expected = {{"before.txt", "texts", "read first"}};
        expected.insert(expected.end(), c.documents.begin(), c.documents.end());
        expected.push_back({"later.txt", "texts", "read last"});
        expect_documents(r.documents, expected);
        EXPECT_EQ(r.errors, std::vector<std::string>{c.error});
    }

    // Through the command line: the table lists the good file's words and the member is reported.
    const auto list = cli({"list", "--format", "tsv", encrypted.string()});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_THAT(list.out, testing::HasSubstr("\treadable\t"));
    EXPECT_THAT(list.out, testing::HasSubstr("\tafter\t"));
    EXPECT_THAT(list.out, testing::Not(testing::HasSubstr("secret")));
    EXPECT_THAT(list.err,
                testing::HasSubstr("locked.txt: It is encrypted, and encrypted members cannot be imported.\n"));
}

namespace {

// Points the central-directory entry of member `from` at the local header of member `to`, as an
// archive made to exhaust memory does with hundreds of entries.
void share_data(const fs::path& zip, const std::string& from, const std::string& to) {
    const std::string bytes = testing_support::read_file(zip);
    size_t from_entry = std::string::npos, to_offset = std::string::npos;
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        const std::string name = bytes.substr(at + 46, le16(bytes, at + 28));
        if (name == from) from_entry = at;
        if (name == to) to_offset = at + 42;
    }
    ASSERT_NE(from_entry, std::string::npos);
    ASSERT_NE(to_offset, std::string::npos);
    patch(zip, from_entry + 42, bytes.substr(to_offset, 4));
}

}  // namespace

TEST(ImportArchive, EntriesThatShareTheirDataAreRefused) {
    TempDir tmp;
    // Equal contents, so sizes and checksums agree whichever data an entry points at.
    const std::string same = "the same words in both";
    const fs::path zip = tmp.path() / "shared.zip";
    write_zip(zip, {{"a.txt", same}, {"b.txt", same}, {"c.txt", "on its own"}, {"d.txt", same}});
    // Untouched, equal members are separate data and read as they are.
    EXPECT_EQ(import_paths({zip.string()}).documents.size(), 4u);

    share_data(zip, "b.txt", "a.txt");
    share_data(zip, "d.txt", "a.txt");
    const auto r = import_paths({zip.string()});
    expect_documents(r.documents, {{"c.txt", ".", "on its own"}});
    const std::string reason =
        ": Its data is shared with another entry of the archive, as only a damaged or hostile "
        "archive has it, so it was not read.";
    EXPECT_EQ(r.errors, (std::vector<std::string>{"shared.zip: a.txt" + reason, "shared.zip: b.txt" + reason,
                                                  "shared.zip: d.txt" + reason}));
}

TEST(ImportArchive, InflatedBytesOfOneImportStayWithinTheBudget) {
    TempDir tmp;
    const fs::path first = tmp.path() / "first.zip";
    const fs::path second = tmp.path() / "second.zip";
    write_zip(first,
              {{"a.txt", std::string(40, 'a')}, {"b.txt", std::string(50, 'b')}, {"c.txt", std::string(20, 'c')}});
    write_zip(second, {{"d.txt", std::string(10, 'd')}, {"e.txt", std::string(1, 'e')}});
    const auto r = import_paths({first.string(), second.string()}, "Auto", {}, 100);
    // 40 + 50 fit; c's 20 would pass 100, d's 10 still fits, and then nothing more does.
    std::vector<std::string> names;
    for (const auto& d : r.documents) names.push_back(d->name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
    const std::string reason =
        ": Reading it would take the texts inflated from archives in this import past 0.0 GB, "
        "half of this computer's memory; import fewer or smaller archives at a time.";
    EXPECT_EQ(r.errors, (std::vector<std::string>{"first.zip: c.txt" + reason, "second.zip: e.txt" + reason}));
    // The budget is the call's: the next call starts afresh.
    EXPECT_EQ(import_paths({second.string()}, "Auto", {}, 100).documents.size(), 2u);
}

// Slow by design (a second or two): builds and reads a member of 128 MiB of spaces. The member over
// the limit only records a size one byte larger, in the central directory: reading it anyway would
// fail differently, so the test also shows the size is checked before decompressing.
TEST(ImportArchive, SizeLimitIsExactlyOneHundredTwentyEightMebibytes) {
    constexpr uint32_t LIMIT = 134'217'728;
    TempDir tmp;
    const fs::path zip = tmp.path() / "big.zip";
    write_zip(zip, {{"over.txt", "small", true}, {"at_limit.txt", std::string(LIMIT, ' ')}});
    {
        const std::string bytes = testing_support::read_file(zip);
        const size_t central = bytes.find("PK\x01\x02");
        ASSERT_EQ(bytes.substr(central + 46, 8), "over.txt");
        const uint32_t size = LIMIT + 1;  // the format stores it little-endian
        patch(zip, central + 24,
              {char(size & 0xFF), char((size >> 8) & 0xFF), char((size >> 16) & 0xFF), char(size >> 24)});
    }
    auto r = import_paths({zip.string()});
    ASSERT_EQ(r.documents.size(), 1u);
    EXPECT_EQ(r.documents[0]->name, "at_limit.txt");
    EXPECT_EQ(r.documents[0]->text.size(), LIMIT);
    EXPECT_EQ(r.documents[0]->text.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(r.errors,
              std::vector<std::string>{"big.zip: over.txt: File exceeds 128 MiB. Split it before importing."});
}

TEST(ImportCorpora, Inaugural) {
    REQUIRE_CORPUS(zip, "inaugural.zip");
    auto r = import_paths({zip.string()});
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(r.documents.size(), 59u);  // every address of the archive; its README has no extension
    EXPECT_EQ(r.documents.front()->name, "1789-Washington.txt");
    EXPECT_EQ(r.documents.front()->group, "inaugural");
    EXPECT_EQ(r.documents.front()->source, fs::canonical(zip).string() + "::inaugural/1789-Washington.txt");
    EXPECT_EQ(r.documents.front()->language(), "English");
    EXPECT_NE(r.documents.front()->text.find("Fellow-Citizens of the Senate"), std::string::npos);
}

TEST(ImportCorpora, GenesisEightBitMembers) {
    REQUIRE_CORPUS(zip, "genesis.zip");
    auto r = import_paths({zip.string()});
    std::vector<std::string> names;
    for (const auto& d : r.documents) names.push_back(d->name);
    EXPECT_EQ(names, (std::vector<std::string>{"english-kjv.txt", "english-web.txt", "finnish.txt", "french.txt",
                                               "german.txt", "lolcat.txt", "portuguese.txt"}));
    // The Swedish member is not Windows-1252: it holds 0x8F, which that code page leaves unassigned.
    EXPECT_EQ(r.errors, std::vector<std::string>{"genesis.zip: genesis/swedish.txt" + UNDECODABLE});
    // It is in the DOS code page 850, which reads its letters right.
    const auto swedish = import_paths({zip.string()}, "IBM850");
    const auto it = std::find_if(swedish.documents.begin(), swedish.documents.end(),
                                 [](const DocPtr& d) { return d->name == "swedish.txt"; });
    ASSERT_NE(it, swedish.documents.end());
    EXPECT_NE((*it)->text.find("Och jorden var \xC3\xB6"
                               "de och tom, och m\xC3\xB6rker var \xC3\xB6ver djupet"),
              std::string::npos);
    EXPECT_NE((*it)->text.find("Ande sv\xC3\xA4vade \xC3\xB6ver vattnet"), std::string::npos);
    struct Case {
        size_t index;
        std::string fragment, language;
    };
    const Case cases[] = {
        {0, "In the beginning God created", "English"},
        {2, "Alussa Jumala loi taivaan ja maan", "Other"},
        {2, "tyhj\xC3\xA4", "Other"},
        {3,
         "Au commencement, Dieu cr\xC3\xA9"
         "a",
         "Other"},
        {4, "Am Anfang schuf Gott Himmel und Erde", "Other"},
        {4, "\xC3\xBC", "Other"},
    };
    for (const auto& c : cases) {
        ASSERT_LT(c.index, r.documents.size());
        EXPECT_NE(r.documents[c.index]->text.find(c.fragment), std::string::npos) << c.fragment;
        EXPECT_EQ(r.documents[c.index]->language(), c.language);
    }
}

TEST(ImportCorpora, UniversalDeclarationInManyScripts) {
    REQUIRE_CORPUS(zip, "udhr2.zip");
    auto r = import_paths({zip.string()});
    EXPECT_TRUE(r.errors.empty());
    EXPECT_GT(r.documents.size(), 300u);
    std::map<std::string, DocPtr> by_name;
    for (const auto& d : r.documents) by_name[d->name] = d;
    struct Case {
        std::string name, language;
    };
    const Case cases[] = {{"cmn_hans.txt", "Chinese"},
                          {"rus.txt", "Other"},
                          {"nku.txt", "Other"},
                          // Typographic hyphens (U+2010) make even the English text Other.
                          {"eng.txt", "Other"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(by_name.count(c.name)) << c.name;
        EXPECT_EQ(by_name[c.name]->language(), c.language) << c.name;
        EXPECT_EQ(by_name[c.name]->group, "udhr2");
    }
    // The empty member is a document of its own with an empty text.
    EXPECT_TRUE(by_name["nku.txt"]->text.empty());
    EXPECT_NE(by_name["rus.txt"]->text.find("\xD0\x92\xD1\x81\xD0\xB5\xD0\xBE\xD0\xB1\xD1\x89\xD0\xB0\xD1\x8F"),
              std::string::npos);  // "Всеобщая"
}
