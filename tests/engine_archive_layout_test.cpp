// Archives laid out to get past the check for shared data, and damaged members that must cost
// only themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/import.h"
#include "raw_zip.h"
#include "test_support.h"

using namespace tess;
using testing_support::RawZip;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string SHARED =
    ": Its data is shared with another entry of the archive, as only a damaged or hostile archive has it, so it "
    "was not read.";

std::string entry_name(size_t i) {
    std::string digits = std::to_string(i);
    return "e" + std::string(5 - digits.size(), '0') + digits + ".txt";
}

// `entries` central entries that all point at one member, as an archive made to exhaust memory has.
RawZip all_at_one_member(size_t entries) {
    RawZip zip;
    zip.members.push_back({"data.txt", std::string(1024, 'w')});
    for (size_t i = 0; i < entries; ++i) zip.entries.push_back({entry_name(i), 0});
    return zip;
}

fs::path write_raw(const TempDir& tmp, const std::string& name, const RawZip& zip) {
    return tmp.write(name, testing_support::raw_zip_bytes(zip));
}

void expect_all_shared(const ImportResult& r, size_t entries) {
    EXPECT_TRUE(r.documents.empty()) << r.documents.size() << " entries were read";
    ASSERT_EQ(r.errors.size(), entries);
    // Each line names the archive and the member.
    for (size_t i = 0; i < entries; i += entries / 4 + 1) EXPECT_EQ(r.errors[i], "bomb.zip: " + entry_name(i) + SHARED);
}

}  // namespace

// The reader tries every end record near the end of the file; a check that takes only the last
// one meets a forged record in the comment, finds no directory there, and used to let every
// entry be read. Whichever record the reader takes (an empty directory is one too), no entry's
// data is read.
TEST(ArchiveLayout, EndRecordsInTheCommentDoNotHideSharedData) {
    TempDir tmp;
    struct Case {
        const char* label;
        std::string comment;
        bool empty_directory = false;  // the reader takes the forged record, and finds no entry
    };
    const Case cases[] = {
        {"no comment", ""},
        {"an end record whose fields are all saturated", "PK\x05\x06" + std::string(18, '\xFF')},
        {"an end record naming an empty directory", testing_support::end_record(0, 0, 0), true},
        {"an end record cut short by the end of the file", "PK\x05\x06\x01\x02"},
        {"two forged end records", "PK\x05\x06" + std::string(18, '\xFF') + testing_support::end_record(7, 1, 1)},
        {"an end record naming another directory of as many entries", testing_support::end_record(40, 46 * 40, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RawZip zip = all_at_one_member(40);
        zip.comment = c.comment;
        const auto r = import_paths({write_raw(tmp, "bomb.zip", zip).string()});
        if (c.empty_directory) {
            EXPECT_TRUE(r.documents.empty());
            EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        } else {
            expect_all_shared(r, 40);
        }
    }
}

// 65,535 entries fill the short count of the end record exactly; without a ZIP64 locator before it,
// that is the count and no marker, as the reader takes it.
TEST(ArchiveLayout, SixtyFiveThousandFiveHundredThirtyFiveEntriesAreACount) {
    TempDir tmp;
    constexpr size_t ENTRIES = 65535;
    expect_all_shared(import_paths({write_raw(tmp, "bomb.zip", all_at_one_member(ENTRIES)).string()}), ENTRIES);

    // The same count, each entry with data of its own, is a sound archive and read whole.
    RawZip sound;
    for (size_t i = 0; i < ENTRIES; ++i) {
        sound.members.push_back({entry_name(i), "w"});
        sound.entries.push_back({entry_name(i), i});
    }
    const auto r = import_paths({write_raw(tmp, "sound.zip", sound).string()});
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    ASSERT_EQ(r.documents.size(), ENTRIES);
    EXPECT_EQ(r.documents.back()->name, entry_name(ENTRIES - 1));
}

// When more directories would have to be compared with the reader's than any sound archive has,
// the archive is refused as a whole, with one line naming it, instead of being read unchecked.
TEST(ArchiveLayout, AnArchiveThatCannotBeCheckedIsNotRead) {
    TempDir tmp;
    RawZip zip;
    zip.members = {{"a.txt", "alpha"}, {"b.txt", "beta"}};
    zip.entries = {{"a.txt", 0}, {"b.txt", 1}};
    // Each forged record names its own stretch of the file as a directory of two entries.
    for (uint64_t i = 0; i < 20; ++i) zip.comment += testing_support::end_record(2, 92 + i, i);
    const fs::path path = write_raw(tmp, "forged.zip", zip);
    const auto r = import_paths({path.string()});
    EXPECT_TRUE(r.documents.empty());
    EXPECT_EQ(r.errors, std::vector<std::string>{"forged.zip: Its directory cannot be checked for entries that "
                                                 "share their data, as only a damaged or hostile archive is laid "
                                                 "out so, and it was not read."});

    // One forged record that names no directory of two entries changes nothing for a sound archive.
    zip.comment = testing_support::end_record(2, 92, 0);
    const auto sound = import_paths({write_raw(tmp, "sound.zip", zip).string()});
    EXPECT_TRUE(sound.errors.empty());
    EXPECT_EQ(sound.documents.size(), 2u);
}

namespace {

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Writes an archive of the given members with libzip; the member `stored` is not compressed.
void write_archive(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members,
                   size_t stored) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (size_t i = 0; i < members.size(); ++i) {
        const auto& [name, bytes] = members[i];
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), i == stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 1);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Changes one byte of the file where `text` first stands.
void damage(const fs::path& path, const std::string& text) {
    std::string bytes = testing_support::read_file(path);
    const size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> names_of(const Docs& docs) {
    std::vector<std::string> names;
    for (const auto& d : docs) names.push_back(d->name);
    return names;
}

}  // namespace

// A stored member has no compressed data to be found damaged: its checksum is the only sign, and it
// costs that member, named, and no other.
TEST(ArchiveLayout, AMemberFailingItsChecksumCostsThatMemberOnly) {
    TempDir tmp;
    const std::vector<std::pair<std::string, std::string>> members = {{"a.txt", "first member"},
                                                                      {"b.txt", "SECOND MEMBER"},
                                                                      {"c.txt", "third member"},
                                                                      {"d.txt", "fourth member"},
                                                                      {"e.txt", "fifth member"}};
    const fs::path zip = tmp.path() / "crc.zip";
    write_archive(zip, members, 1);
    damage(zip, "SECOND MEMBER");
    const auto after = tmp.write("after.txt", "after");
    const auto r = import_paths({zip.string(), after.string()});
    EXPECT_EQ(names_of(r.documents), (std::vector<std::string>{"a.txt", "c.txt", "d.txt", "e.txt", "after.txt"}));
    EXPECT_EQ(r.errors,
              std::vector<std::string>{"crc.zip: b.txt: Its data is damaged: it does not match its checksum."});
}

TEST(ArchiveLayout, ADamagedStoredMemberOfARealCorpusCostsThatMemberOnly) {
    REQUIRE_CORPUS(corpus, "state_union.zip");
    std::vector<std::pair<std::string, std::string>> members;
    {
        int error = 0;
        std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(corpus.c_str(), ZIP_RDONLY, &error));
        ASSERT_TRUE(archive);
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
            zip_stat_t st;
            ASSERT_EQ(zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st), 0);
            std::string bytes(st.size, '\0');
            zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(zip_fread(file, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
            zip_fclose(file);
            if (!std::string(st.name).ends_with('/')) members.emplace_back(st.name, std::move(bytes));
        }
    }
    ASSERT_GT(members.size(), 3u);
    const std::string victim = members[2].first;
    TempDir tmp;
    const fs::path zip = tmp.path() / "state_union.zip";
    write_archive(zip, members, 2);
    damage(zip, members[2].second.substr(members[2].second.size() / 2, 40));
    const auto whole = import_paths({corpus.string()});
    const auto r = import_paths({zip.string()});
    EXPECT_EQ(r.documents.size() + 1, whole.documents.size());
    EXPECT_EQ(r.errors, std::vector<std::string>{"state_union.zip: " + victim +
                                                 ": Its data is damaged: it does not match its checksum."});
}
