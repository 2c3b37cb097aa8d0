#include "engine/files/archive_import.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <vector>
#include <variant>

#include <unistd.h>
#include <zip.h>

#include "engine/files/zip_layout.h"
#include "engine/records/errors.h"
#include "engine/files/import_text.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace {

struct ArchiveCloser {
    // Read-only: discarding never writes the archive back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The reader's description of a failure as a sentence.
std::string describe(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

std::string describe_code(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = describe(&error);
    zip_error_fini(&error);
    return text;
}

struct MemberFault {
    int code;
    std::string message;
};

// Why a member that the reader cannot read as intended was left out, as its error line. Whatever
// the fault (a damaged header or data, encryption, a method it lacks, a failing disk), it costs that
// member only: the next member has its own header and data, and is read as usual.
std::string member_fault(const MemberFault& fault, const std::string& member) {
    switch (fault.code) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP: return member + ": It is encrypted, and encrypted members cannot be imported.";
    case ZIP_ER_COMPNOTSUPP: return member + ": It is compressed by a method that cannot be read.";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return member + ": Its compressed data is damaged.";
    case ZIP_ER_CRC: return member + ": Its data is damaged: it does not match its checksum.";
    default: return member + ": " + fault.message;
    }
}

std::string gigabytes(uint64_t bytes) {
    const uint64_t tenths = (bytes + 50'000'000) / 100'000'000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

bool has_text_extension(std::string_view name, const std::vector<std::string>& extensions) {
    for (const auto& extension : extensions) {
        if (name.size() < extension.size()) continue;
        std::string tail(name.substr(name.size() - extension.size()));
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == extension) return true;
    }
    return false;
}

// The member's bytes, read whole and checked against their checksum, or the reader's failure.
std::variant<std::string, MemberFault> read_member(zip_t* archive, zip_uint64_t index, zip_uint64_t size) {
    std::unique_ptr<zip_file_t, MemberCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        zip_error_t* error = zip_get_error(archive);
        return MemberFault{zip_error_code_zip(error), describe(error)};
    }
    std::string data(size, '\0');
    zip_uint64_t got = 0;
    for (;;) {
        // One byte beyond the recorded size: a member that holds more than it declares is damaged,
        // and reading on to the end is what makes the reader verify the checksum.
        char extra;
        const bool within = got < size;
        const zip_int64_t n =
            within ? zip_fread(file.get(), data.data() + got, size - got) : zip_fread(file.get(), &extra, 1);
        if (n < 0) {
            zip_error_t* error = zip_file_get_error(file.get());
            return MemberFault{zip_error_code_zip(error), describe(error)};
        }
        if (n == 0) break;
        if (!within) return MemberFault{ZIP_ER_INCONS, describe_code(ZIP_ER_INCONS)};
        got += static_cast<zip_uint64_t>(n);
    }
    if (got != size) return MemberFault{ZIP_ER_INCONS, describe_code(ZIP_ER_INCONS)};
    return data;
}

// A member as the reader lists it: its name decoded, and its recorded size (0 when unknown).
struct Listed {
    std::string name;
    uint64_t size;
};

std::string member_folder(const std::string& name) {
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    std::string folder = name.substr(0, slash);
    for (char& c : folder)
        if (c == '/') c = static_cast<char>(std::filesystem::path::preferred_separator);
    return folder;
}

}  // namespace

uint64_t default_inflate_budget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return uint64_t{4} << 30;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) / 2;
}

uint64_t archive_steps(const std::string& path, const std::vector<std::string>& extensions) {
    std::error_code ec;
    // The reader would wait forever on a pipe; import_archive refuses it in one step.
    if (!std::filesystem::is_regular_file(path, ec)) return 1;
    int open_error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &open_error));
    if (!archive) return 1;
    uint64_t members = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name) break;
        const std::string_view member(name);
        members += !member.ends_with('/') && has_text_extension(member, extensions);
    }
    return std::max<uint64_t>(members, 1);
}

// Kept whole: every refusal of a member (size, overlap, budget, encoding) in the order it is met.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool import_archive(const std::string& path, const std::string& display, const std::string& resolved,
                    const TextReading& reading, const CancelTest& cancelled, InflateBudget& budget, TextsRead& read,
                    const std::function<void()>& member_done) {
    ImportResult& out = read.result;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // The reader would wait forever on a pipe, and an empty file is no archive at all.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        out.errors.push_back(display + ": It is not a regular file.");
        return true;
    }
    if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) == 0 && !ec) {
        out.errors.push_back(display + ": " + describe_code(ZIP_ER_NOZIP));
        return true;
    }

    int open_error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &open_error));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, open_error);
        out.errors.push_back(display + ": " + describe(&error));
        zip_error_fini(&error);
        return true;
    }

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<ReaderEntry> entries;  // as the directory stores them, to be compared with it
    std::vector<Listed> listed;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!raw || zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            out.errors.push_back(display + ": " + describe(zip_get_error(archive.get())));
            return true;
        }
        const uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entries.push_back({raw, (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0, size});
        // Names as the reader decodes them; a name it could not make UTF-8 is mended, never passed on broken.
        listed.push_back({valid_utf8(stat.name), size});
    }
    const std::optional<std::vector<bool>> shared = entries_sharing_data(path, entries);
    if (!shared) {
        out.errors.push_back(display +
                             ": Its directory cannot be checked for entries that share their data, as only a "
                             "damaged or hostile archive is laid out so, and it was not read.");
        return true;
    }
    // In a sound archive every member's compressed data is its own stretch of the file, so all the
    // members read together take no more bytes than the file has. Counted with the reader's own
    // sizes, this bounds what the archive can inflate to whatever its directory claims.
    std::error_code size_error;
    uint64_t compressed_left = std::filesystem::file_size(path, size_error);
    if (size_error) compressed_left = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        if (cancelled && cancelled()) return false;
        const auto index = static_cast<zip_uint64_t>(i);
        const std::string& member = listed[static_cast<size_t>(i)].name;
        const uint64_t size = listed[static_cast<size_t>(i)].size;
        if (member.ends_with('/') || !has_text_extension(member, text_extensions(reading.annotation))) continue;
        // How its lines name it: the archive, then the member, as a file and a place in it.
        std::string named = display;
        named.append(": ").append(member);
        // Told however the member's turn ends: read, refused or unreadable.
        const struct Done {
            const std::function<void()>& told;
            ~Done() {
                if (told) told();
            }
        } done{member_done};
        if (size > MEMBER_SIZE_LIMIT) {
            out.errors.push_back(named + ": File exceeds 128 MiB. Split it before importing.");
            continue;
        }

        const uint64_t compressed = entries[static_cast<size_t>(i)].compressed;
        if ((*shared)[static_cast<size_t>(i)] || compressed > compressed_left) {
            out.errors.push_back(named +
                                 ": Its data is shared with another entry of the archive, as only a damaged "
                                 "or hostile archive has it, so it was not read.");
            continue;
        }
        if (size > budget.left) {
            out.errors.push_back(named +
                                 ": Reading it would take the texts inflated from archives in this import past " +
                                 gigabytes(budget.total) +
                                 ", half of this computer's memory; import fewer or smaller "
                                 "archives at a time.");
            continue;
        }
        compressed_left -= compressed;

        std::variant<std::string, MemberFault> bytes;
        try {
            bytes = read_member(archive.get(), index, size);
        } catch (const std::bad_alloc&) {
            bytes = MemberFault{ZIP_ER_MEMORY, describe_code(ZIP_ER_MEMORY)};
        }
        if (auto* fault = std::get_if<MemberFault>(&bytes)) {
            out.errors.push_back(member_fault(*fault, named));
            continue;
        }
        // The member holds no more than it recorded, so this is what it took.
        budget.left -= size;

        std::optional<std::string> text =
            decode_imported(std::move(std::get<std::string>(bytes)), named, reading.encoding, out);
        if (!text) continue;
        const auto slash = member.rfind('/');
        std::string name = slash == std::string::npos ? member : member.substr(slash + 1);
        std::string source = resolved;
        source.append("::").append(member);
        try {
            read_text(std::move(*text), reading.annotation, named, std::move(name), member_folder(member),
                      std::move(source), read);
        } catch (const Error& e) {
            out.errors.push_back(e.what());  // a malformed line; the message names the member
        }
    }
    return true;
}

}  // namespace tess
