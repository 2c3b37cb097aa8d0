#include "engine/files/file_read.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/records/errors.h"

namespace tess {

namespace {

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// A pipe that no writer has opened yet reads as its end at once, while one whose writer is there
// but has not written yet says "try again". So a writer that comes a moment after the program, as a
// producer started beside it does, is waited for, but not for ever: a pipe nobody opens within a
// few seconds reads as empty, and a window that loads a list from it does not hang. Whatever the
// first read brought is put in `data`. False when no writer came.
bool wait_for_writer(int fd, std::string& data) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char first[65536];
    for (;;) {
        const ssize_t n = ::read(fd, first, sizeof first);
        if (n > 0) {
            data.append(first, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n < 0 && errno != EINTR) throw Error(system_message(errno));
        if (n == 0 && std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::string system_message(int error_number) { return std::generic_category().message(error_number) + "."; }

std::string read_whole_file(const std::filesystem::path& path, FileKinds kinds) {
    return read_whole_file(path.c_str(), kinds);
}

// Kept whole: each kind of file and each way a read can end, in the order they are met.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::string read_whole_file(const char* path, FileKinds kinds) {
    // Non-blocking, so that opening a pipe without a writer cannot hang; the file type is checked
    // on the open descriptor, so nothing can swap the file in between.
    FileDescriptor file{::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) throw Error(system_message(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) throw Error(system_message(errno));
    if (S_ISDIR(info.st_mode)) throw Error(system_message(EISDIR));
    const bool pipe = S_ISFIFO(info.st_mode) && kinds == FileKinds::PipesToo;
    if (!S_ISREG(info.st_mode) && !pipe) throw Error("It is not a regular file.");
    // A pipe opened without waiting for a writer; from here on its reads wait for the writer's data.
    std::string data;
    if (pipe && !wait_for_writer(file.fd, data)) return data;
    if (pipe && ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK) != 0)
        throw Error(system_message(errno));

    size_t got = data.size();
    if (!pipe) {
        // One byte more than the measured size, so that the first read already tells the end: a
        // regular file's read comes back short only at its end, and a second read to hear the end
        // would cost a system call per file of a folder of thousands.
        const auto size = static_cast<size_t>(info.st_size);
        data.resize(size + 1);
        for (;;) {
            const ssize_t n = ::read(file.fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw Error(system_message(errno));
            got += static_cast<size_t>(n);
            if (n == 0 || got < data.size()) {
                if (n == 0 || got == size) {
                    data.resize(got);
                    return data;
                }
                continue;  // short of the measured size: not yet the end
            }
            break;  // it grew: read the rest below
        }
    }
    char spill[65536];
    for (;;) {
        // Past the measured size, read into a small buffer: usually it only meets the end, and a
        // file that grew meanwhile is still read to its end without doubling the memory first.
        const bool within = got < data.size();
        char* into = within ? data.data() + got : spill;
        const size_t room = within ? data.size() - got : sizeof spill;
        const ssize_t n = ::read(file.fd, into, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(system_message(errno));
        }
        if (n == 0) break;
        if (within) {
            got += static_cast<size_t>(n);
        } else {
            data.append(spill, static_cast<size_t>(n));
            got = data.size();
        }
    }
    data.resize(got);
    return data;
}

}  // namespace tess
