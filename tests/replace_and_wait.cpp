// Starts replacing a file and stops half-way, for the tests of what a stopped write leaves behind:
//   replace_and_wait PATH unnamed|named
// writes a mebibyte of new content, says "writing" on standard output and waits on standard input
// for a signal to stop it; at the end of its input it completes the replacement instead.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/files/file_io.h"
#include "engine/records/errors.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: replace_and_wait PATH unnamed|named\n");
        return 2;
    }
    using tess::FileReplacement;
    try {
        FileReplacement file(argv[1], std::strcmp(argv[2], "named") == 0 ? FileReplacement::Staging::Named
                                                                         : FileReplacement::Staging::Unnamed);
        file.write(std::string(size_t{1} << 20, 'n'));
        std::printf("writing\n");
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0) {}
        file.commit();
    } catch (const tess::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
