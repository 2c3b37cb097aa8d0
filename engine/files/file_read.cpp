#include "engine/files/file_read.h"

#include <cerrno>
#include <system_error>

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

}  // namespace

std::string system_message(int error_number) {
    return std::generic_category().message(error_number) + ".";
}

std::string read_whole_file(const std::filesystem::path& path, FileKinds kinds) {
    // Non-blocking, so that opening a pipe without a writer cannot hang; the file type is checked
    // on the open descriptor, so nothing can swap the file in between.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) throw Error(system_message(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) throw Error(system_message(errno));
    if (S_ISDIR(info.st_mode)) throw Error(system_message(EISDIR));
    const bool pipe = S_ISFIFO(info.st_mode) && kinds == FileKinds::PipesToo;
    if (!S_ISREG(info.st_mode) && !pipe) throw Error("It is not a regular file.");
    // A pipe opened without waiting for a writer; from here on its reads wait for the writer's data.
    if (pipe && ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK) != 0)
        throw Error(system_message(errno));

    std::string data;
    data.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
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
