#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// ZIP archives laid out by hand, byte by byte, for layouts no archive program writes: entries of
// the central directory that point at another entry's data, an end record hidden in the comment,
// a count that fills the short field exactly. Members are stored (no compression).
struct RawZip {
    struct Member {
        std::string name, data;
    };
    struct Entry {
        std::string name;
        size_t member;  // whose local header and data this entry points at
    };
    std::vector<Member> members;  // written first, one local header and its data each
    std::vector<Entry> entries;   // the central directory, in this order
    std::string comment;          // after the end record
};

inline uint32_t crc32_of(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put_le(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string raw_zip_bytes(const RawZip& zip) {
    std::string out;
    std::vector<uint64_t> offsets;
    for (const auto& m : zip.members) {
        offsets.push_back(out.size());
        out += "PK\x03\x04";
        put_le(out, 10, 2);  // version needed
        put_le(out, 0, 2);   // flags
        put_le(out, 0, 2);   // stored
        put_le(out, 0, 4);   // time and date
        put_le(out, crc32_of(m.data), 4);
        put_le(out, m.data.size(), 4);
        put_le(out, m.data.size(), 4);
        put_le(out, m.name.size(), 2);
        put_le(out, 0, 2);
        out += m.name;
        out += m.data;
    }
    const uint64_t directory = out.size();
    for (const auto& e : zip.entries) {
        const auto& m = zip.members.at(e.member);
        out += "PK\x01\x02";
        put_le(out, 20, 2);  // made by
        put_le(out, 10, 2);  // needed
        put_le(out, 0, 2);
        put_le(out, 0, 2);
        put_le(out, 0, 4);
        put_le(out, crc32_of(m.data), 4);
        put_le(out, m.data.size(), 4);
        put_le(out, m.data.size(), 4);
        put_le(out, e.name.size(), 2);
        put_le(out, 0, 2);  // extra
        put_le(out, 0, 2);  // comment
        put_le(out, 0, 2);  // disk
        put_le(out, 0, 2);  // internal attributes
        put_le(out, 0, 4);  // external attributes
        put_le(out, offsets[e.member], 4);
        out += e.name;
    }
    const uint64_t directory_size = out.size() - directory;
    out += "PK\x05\x06";
    put_le(out, 0, 2);
    put_le(out, 0, 2);
    put_le(out, zip.entries.size(), 2);
    put_le(out, zip.entries.size(), 2);
    put_le(out, directory_size, 4);
    put_le(out, directory, 4);
    put_le(out, zip.comment.size(), 2);
    out += zip.comment;
    return out;
}

// An end record as it stands on its own, for hiding in a comment: `entries`, and the directory's
// size and offset.
inline std::string end_record(uint64_t entries, uint64_t size, uint64_t offset) {
    std::string out = "PK\x05\x06";
    put_le(out, 0, 4);
    put_le(out, entries, 2);
    put_le(out, entries, 2);
    put_le(out, size, 4);
    put_le(out, offset, 4);
    put_le(out, 0, 2);
    return out;
}

}  // namespace testing_support
