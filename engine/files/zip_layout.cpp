#include "engine/files/zip_layout.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string_view>
#include <tuple>

namespace tess {
namespace {

// Little-endian fields of the archive, read with bounds checked by the caller.
uint64_t field(std::string_view bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

struct Directory {
    uint64_t offset = 0;  // where the central directory begins in the file
    uint64_t size = 0;
    uint64_t entries = 0;
    bool operator<(const Directory& o) const {
        return std::tie(offset, size, entries) < std::tie(o.offset, o.size, o.entries);
    }
};

constexpr size_t END_RECORD = 22;  // the end of central directory record without its comment
constexpr size_t END_SEARCH = END_RECORD + 65535;
constexpr size_t LOCATOR = 20;  // the ZIP64 end of central directory locator
constexpr size_t END_RECORD_64 = 56;
constexpr size_t CENTRAL_HEADER = 46;
constexpr size_t LOCAL_HEADER = 30;
// The longest central header: its fixed part, then a name, an extra field and a comment of the
// longest length each. A directory longer than its entries can fill is no directory the reader
// lists in full, and is not read into memory.
constexpr uint64_t LONGEST_CENTRAL_HEADER = CENTRAL_HEADER + uint64_t{3} * 65535;
// Distinct directories compared with the reader's at most. A sound archive has one; a few more
// can hide in comments by chance. Each comparison reads a directory, so a file full of forged end
// records must not make hundreds of them.
constexpr size_t MOST_DIRECTORIES = 16;

// The directory an end record at `end` of `tail` (the last bytes of the file) names: the ZIP64
// record that a locator right before it names, whatever the short fields hold, as the reader
// takes it; otherwise the short fields as they are. Nothing when the records do not hold together.
template <class ReadAt>
std::optional<Directory> directory_at(std::string_view tail, size_t end, uint64_t file_size, ReadAt read_at) {
    if (end < LOCATOR || tail.compare(end - LOCATOR, 4, "PK\x06\x07") != 0)
        return Directory{field(tail, end + 16, 4), field(tail, end + 12, 4), field(tail, end + 10, 2)};
    const uint64_t record_at = field(tail, end - LOCATOR + 8, 8);
    if (record_at > file_size || file_size - record_at < END_RECORD_64) return std::nullopt;
    const std::string record = read_at(record_at, END_RECORD_64);
    if (record.size() != END_RECORD_64 || record.compare(0, 4, "PK\x06\x06") != 0) return std::nullopt;
    return Directory{field(record, 48, 8), field(record, 40, 8), field(record, 32, 8)};
}

struct Span {
    uint64_t start, end;
    size_t entry;
};

// The name as the reader hands it on: a C string, so it ends at the first NUL.
std::string_view as_reader_names(std::string_view name) { return name.substr(0, name.find('\0')); }

// The stretch of the file each entry's local header and data take, when the directory lists the
// reader's entries exactly. The local header's own extra field is left out, so a stretch may fall
// short of the real one but never runs past it: sound archives are never taken for overlapping ones.
std::optional<std::vector<Span>> entry_spans(std::string_view directory, const std::vector<ReaderEntry>& reader) {
    std::vector<Span> spans;
    spans.reserve(reader.size());
    size_t at = 0;
    for (size_t i = 0; i < reader.size(); ++i) {
        if (directory.size() - at < CENTRAL_HEADER || directory.compare(at, 4, "PK\x01\x02") != 0) return std::nullopt;
        uint64_t compressed = field(directory, at + 20, 4);
        uint64_t uncompressed = field(directory, at + 24, 4);
        const size_t name = field(directory, at + 28, 2);
        const size_t extra = field(directory, at + 30, 2);
        const size_t comment = field(directory, at + 32, 2);
        uint64_t offset = field(directory, at + 42, 4);
        if (directory.size() - at - CENTRAL_HEADER < name + extra + comment) return std::nullopt;
        // The ZIP64 extra field holds, in this order, only the sizes and offset whose short fields are saturated.
        std::string_view extras = directory.substr(at + CENTRAL_HEADER + name, extra);
        while (extras.size() >= 4) {
            const size_t id = field(extras, 0, 2);
            const size_t length = std::min<size_t>(field(extras, 2, 2), extras.size() - 4);
            if (id == 0x0001) {
                std::string_view values = extras.substr(4, length);
                auto take = [&](uint64_t& value) {
                    if (value != 0xFFFFFFFF || values.size() < 8) return;
                    value = field(values, 0, 8);
                    values.remove_prefix(8);
                };
                take(uncompressed);
                take(compressed);
                take(offset);
            }
            extras.remove_prefix(4 + length);
        }
        const ReaderEntry& seen = reader[i];
        if (as_reader_names(directory.substr(at + CENTRAL_HEADER, name)) != seen.name ||
            compressed != seen.compressed || uncompressed != seen.size)
            return std::nullopt;
        const uint64_t header = LOCAL_HEADER + name;
        const uint64_t end = offset > UINT64_MAX - header - compressed ? UINT64_MAX : offset + header + compressed;
        spans.push_back({offset, end, i});
        at += CENTRAL_HEADER + name + extra + comment;
    }
    return spans;
}

// Marks in `shared` every entry whose stretch overlaps another's.
void mark_overlaps(std::vector<Span> spans, std::vector<bool>& shared) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    const Span* furthest = nullptr;  // of the spans so far, the one that reaches furthest
    for (const Span& span : spans) {
        if (furthest && span.start < furthest->end) {
            shared[span.entry] = true;
            shared[furthest->entry] = true;
        }
        if (!furthest || span.end > furthest->end) furthest = &span;
    }
}

template <class ReadAt>
std::optional<std::vector<bool>> sharing(uint64_t file_size, const std::vector<ReaderEntry>& reader, ReadAt read_at) {
    const uint64_t tail_start = file_size > END_SEARCH ? file_size - END_SEARCH : 0;
    const std::string tail = read_at(tail_start, file_size - tail_start);
    if (tail.size() != file_size - tail_start || tail.size() < END_RECORD) return std::nullopt;
    // Every end record the reader might take, each directory once.
    std::set<Directory> candidates;
    for (size_t at = tail.find("PK\x05\x06"); at != std::string::npos && at + END_RECORD <= tail.size();
         at = tail.find("PK\x05\x06", at + 1)) {
        const auto d = directory_at(tail, at, file_size, read_at);
        // Each entry takes at least a central header, which bounds what a forged count can ask for.
        if (!d || d->entries != reader.size() || d->offset > file_size || d->size > file_size - d->offset ||
            d->entries > d->size / CENTRAL_HEADER || d->size > d->entries * LONGEST_CENTRAL_HEADER)
            continue;
        candidates.insert(*d);
        if (candidates.size() > MOST_DIRECTORIES) return std::nullopt;
    }
    std::vector<bool> shared(reader.size(), false);
    bool agreed = false;
    for (const Directory& d : candidates) {
        const std::string bytes = read_at(d.offset, d.size);
        if (bytes.size() != d.size) continue;
        auto spans = entry_spans(bytes, reader);
        if (!spans) continue;
        agreed = true;
        mark_overlaps(std::move(*spans), shared);
    }
    if (!agreed) return std::nullopt;
    return shared;
}

}  // namespace

std::optional<std::vector<bool>> entries_sharing_data(const std::string& path, const std::vector<ReaderEntry>& reader) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return std::nullopt;
    const auto size = static_cast<uint64_t>(file.tellg());
    return sharing(size, reader, [&](uint64_t at, uint64_t length) {
        std::string out;
        if (at > size || length > size - at) return out;
        out.resize(length);
        file.clear();
        file.seekg(static_cast<std::streamoff>(at));
        file.read(out.data(), static_cast<std::streamsize>(length));
        out.resize(static_cast<size_t>(file.gcount()));
        return out;
    });
}

}  // namespace tess
