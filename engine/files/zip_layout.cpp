#include "engine/files/zip_layout.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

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
};

constexpr size_t END_RECORD = 22;  // the end of central directory record without its comment
constexpr size_t END_SEARCH = END_RECORD + 65535;
constexpr size_t LOCATOR = 20;  // the ZIP64 end of central directory locator
constexpr size_t END_RECORD_64 = 56;
constexpr size_t CENTRAL_HEADER = 46;
constexpr size_t LOCAL_HEADER = 30;

// Finds the central directory from the end of the file, as a reader does: the last end record,
// and the ZIP64 record that its locator names when the short fields are saturated.
template <class ReadAt>
std::optional<Directory> find_directory(uint64_t file_size, ReadAt read_at) {
    const uint64_t tail_start = file_size > END_SEARCH ? file_size - END_SEARCH : 0;
    const std::string tail = read_at(tail_start, file_size - tail_start);
    if (tail.size() != file_size - tail_start || tail.size() < END_RECORD) return std::nullopt;
    size_t end = std::string_view::npos;
    for (size_t at = tail.size() - END_RECORD + 1; at-- > 0;) {
        if (tail.compare(at, 4, "PK\x05\x06") == 0) {
            end = at;
            break;
        }
    }
    if (end == std::string_view::npos) return std::nullopt;
    Directory d{field(tail, end + 16, 4), field(tail, end + 12, 4), field(tail, end + 10, 2)};
    if (d.offset != 0xFFFFFFFF && d.size != 0xFFFFFFFF && d.entries != 0xFFFF) return d;
    if (end < LOCATOR || tail.compare(end - LOCATOR, 4, "PK\x06\x07") != 0) return std::nullopt;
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

// The stretch of the file each entry's local header and data take. The local header's own extra
// field is left out, so a stretch may fall short of the real one but never runs past it: sound
// archives are never taken for overlapping ones.
std::optional<std::vector<Span>> entry_spans(std::string_view directory, uint64_t entries) {
    std::vector<Span> spans;
    size_t at = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        if (directory.size() - at < CENTRAL_HEADER || directory.compare(at, 4, "PK\x01\x02") != 0) return std::nullopt;
        uint64_t compressed = field(directory, at + 20, 4);
        const uint64_t uncompressed = field(directory, at + 24, 4);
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
                uint64_t full_uncompressed = uncompressed;
                take(full_uncompressed);
                take(compressed);
                take(offset);
            }
            extras.remove_prefix(4 + length);
        }
        const uint64_t header = LOCAL_HEADER + name;
        const uint64_t end = offset > UINT64_MAX - header - compressed ? UINT64_MAX : offset + header + compressed;
        spans.push_back({offset, end, static_cast<size_t>(i)});
        at += CENTRAL_HEADER + name + extra + comment;
    }
    return spans;
}

template <class ReadAt>
std::vector<bool> sharing(uint64_t file_size, ReadAt read_at) {
    const auto directory = find_directory(file_size, read_at);
    // Each entry takes at least a central header, which bounds what a forged count can ask for.
    if (!directory || directory->offset > file_size || directory->size > file_size - directory->offset ||
        directory->entries > directory->size / CENTRAL_HEADER)
        return {};
    const std::string bytes = read_at(directory->offset, directory->size);
    if (bytes.size() != directory->size) return {};
    auto spans = entry_spans(bytes, directory->entries);
    if (!spans) return {};
    std::sort(spans->begin(), spans->end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    std::vector<bool> shared(spans->size(), false);
    const Span* furthest = nullptr;  // of the spans so far, the one that reaches furthest
    for (const Span& span : *spans) {
        if (furthest && span.start < furthest->end) {
            shared[span.entry] = true;
            shared[furthest->entry] = true;
        }
        if (!furthest || span.end > furthest->end) furthest = &span;
    }
    return shared;
}

}  // namespace

std::vector<bool> entries_sharing_data(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    const auto size = static_cast<uint64_t>(file.tellg());
    return sharing(size, [&](uint64_t at, uint64_t length) {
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
