// What writing a file for the user must never do: follow another user's link in a shared folder,
// lose the previous file to a full disk, leave pieces behind when stopped, wait for ever on a
// pipe, or split a file's names.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "engine/files/export.h"
#include "engine/files/file_io.h"
#include "engine/files/project.h"
#include "engine/records/errors.h"
#include "child_process.h"
#include "cli_run.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
using testing_support::error_message;
using testing_support::read_file;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string BOM = "\xEF\xBB\xBF";

std::vector<std::string> folder_entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Row> many_rows(int count) {
    std::vector<Row> rows;
    for (int64_t i = 0; i < count; ++i)
        rows.push_back({i, std::string("a longer term to fill the file ") + std::to_string(i)});
    return rows;
}

constexpr uid_t OTHER_USER = 4242;

const std::string NOT_FOLLOWED =
    ": It is a symbolic link that another user made in a folder every user may write to, and such a link is "
    "not followed, since it could make the program replace any file of yours; remove it or choose another name.";

}  // namespace

// A link another user planted in /tmp must not make the program replace what the link names: the
// kernel's rule for such links (which Debian turns on) does not apply to a link the program reads
// and follows itself, so the program applies it.
TEST(FileReplacement, FollowsLinksInSharedFoldersOnlyAsTheKernelWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to give a link to another user, which only root can do";
    struct Case {
        const char* label;
        mode_t folder_mode;
        uid_t folder_owner;
        uid_t link_owner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder everyone may write to", 01777, 0, OTHER_USER, false},
        {"the user's own link there", 01777, 0, 0, true},
        {"a link of the folder's owner there", 01777, OTHER_USER, OTHER_USER, true},
        {"another user's link in a folder everyone may write to that is not sticky", 0777, 0, OTHER_USER, true},
        {"another user's link in a sticky folder only its owner may write to", 01755, 0, OTHER_USER, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const auto victim = dir.write("home/precious.txt", "the user's precious file");
        const fs::path shared = dir.path() / "shared";
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
        const fs::path link = shared / "table.csv";
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.link_owner, 0), 0);

        const std::string message = error_message([&] { export_csv(link.string(), {"Rank"}, {{int64_t{1}}}); });
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.followed) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(read_file(victim), BOM + "Rank\r\n1\r\n");
        } else {
            EXPECT_EQ(message, "Cannot write " + link.string() + NOT_FOLLOWED);
            EXPECT_EQ(read_file(victim), "the user's precious file");
            EXPECT_EQ(folder_entries(shared), std::vector<std::string>{"table.csv"});
        }
    }
}

// Every hop of a chain counts, and the command line's exports and project saves say why they refuse.
TEST(FileReplacement, AnotherUsersLinkAnywhereInAChainIsRefusedByEveryWriter) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to give a link to another user, which only root can do";
    TempDir dir;
    const auto victim = dir.write("home/precious.txt", "precious");
    const auto text = dir.write("texts/a.txt", "free words");
    const fs::path shared = dir.path() / "tmp";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path planted = shared / "planted";
    fs::create_symlink(victim, planted);
    ASSERT_EQ(::lchown(planted.c_str(), OTHER_USER, 0), 0);
    // The user's own link, in the user's own folder, to the planted one.
    const fs::path own = dir.path() / "home" / "out.csv";
    fs::create_symlink(planted, own);

    EXPECT_EQ(error_message([&] { replace_file(own.string(), "x"); }), "Cannot write " + own.string() + NOT_FOLLOWED);
    const auto exported = cli({"search", "--query", "free", "--output", planted.string(), text.string()});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err, "Cannot write " + planted.string() + NOT_FOLLOWED + "\n");
    const auto saved = cli({"list", "--save-project", planted.string(), text.string()});
    EXPECT_EQ(saved.status, 1);
    EXPECT_EQ(saved.err, "Cannot write " + planted.string() + NOT_FOLLOWED + "\n");
    EXPECT_EQ(read_file(victim), "precious");
}

namespace {

// Writes `rows` over `path` in a child process that may write no file beyond `limit` bytes, as an
// ordinary user when asked; 7 when the export failed with the system's reason.
int export_under_file_size_limit(const std::string& path, const std::vector<Row>& rows, rlim_t limit,
                                 bool ordinary_user) {
    return testing_support::in_child(
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            const std::string m = error_message([&] { export_csv(path, {"Rank", "Term"}, rows); });
            if (m.empty()) return 9;
            std::fprintf(stderr, "%s\n", m.c_str());
            return m == "Cannot write " + path + ": File too large." ? 7 : 8;
        },
        ordinary_user);
}

}  // namespace

// Where the file must be written in place (its folder allows no new file, or the file has several
// names), a disk that fills up half-way must not leave a fragment where the user's file was: the
// new content is written whole elsewhere before the file is touched.
TEST(FileReplacement, AFullDiskNeverCostsAFileWrittenInPlace) {
    const std::string previous = "Rank,Term\r\n1,kept\r\n";
    const std::vector<Row> rows = many_rows(20000);
    {
        SCOPED_TRACE("a folder where nothing can be created");
        TempDir dir;
        const auto path = dir.write("readonly/table.csv", previous);
        ASSERT_EQ(::chown(path.c_str(), testing_support::ordinary_uid(), static_cast<gid_t>(-1)), 0);
        ::chmod(path.parent_path().c_str(), 0555);
        EXPECT_EQ(export_under_file_size_limit(path.string(), rows, 65536, true), 7);
        EXPECT_EQ(read_file(path), previous);
        EXPECT_EQ(folder_entries(path.parent_path()), std::vector<std::string>{"table.csv"});
        ::chmod(path.parent_path().c_str(), 0755);
    }
    {
        SCOPED_TRACE("a file with two names");
        TempDir dir;
        const auto path = dir.write("table.csv", previous);
        fs::create_hard_link(path, dir.path() / "second.csv");
        EXPECT_EQ(export_under_file_size_limit(path.string(), rows, 65536, false), 7);
        EXPECT_EQ(read_file(path), previous);
        EXPECT_EQ(read_file(dir.path() / "second.csv"), previous);
        EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"second.csv", "table.csv"}));
    }
}

namespace {

// In a private mount namespace, a small file system of its own at `at`: false when the system
// does not allow one (no privilege for mounts).
bool small_disk_at(const fs::path& at, const char* size) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = std::string("size=") + size + ",mode=0755";
    return ::mount("tessarow-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

}  // namespace

// A disk that is truly full, where the new content could be written elsewhere but not over the
// file: the previous content is put back.
TEST(FileReplacement, AFileOverwrittenOnAFullDiskGetsItsPreviousContentBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a small file system of its own, which only root can mount";
    TempDir dir;
    const fs::path disk = dir.path() / "disk";
    fs::create_directory(disk);
    const std::vector<Row> rows = many_rows(40000);  // about 1.7 MB, more than the disk holds
    const std::string previous(300'000, 'p');
    const int status = testing_support::in_child(
        [&] {
            if (!small_disk_at(disk, "1m")) return 50;
            const fs::path folder = disk / "readonly";
            fs::create_directory(folder);
            const fs::path path = folder / "table.csv";
            std::ofstream(path, std::ios::binary) << previous;
            if (::chown(path.c_str(), 65534, 65534) != 0 || ::chmod(folder.c_str(), 0555) != 0) return 51;
            const int written = testing_support::as_ordinary_user([&] {
                const std::string m = error_message([&] { export_csv(path.string(), {"Rank", "Term"}, rows); });
                std::fprintf(stderr, "%s\n", m.c_str());
                return m == "Cannot write " + path.string() + ": No space left on device." ? 0 : 1;
            });
            if (written != 0) return 60 + written;
            if (read_file(path) != previous) return 70;
            if (folder_entries(folder) != std::vector<std::string>{"table.csv"}) return 71;
            return 0;
        },
        false);
    if (status == 50) GTEST_SKIP() << "this system allows no file system of the test's own";
    EXPECT_EQ(status, 0) << "60s: the export's outcome, 70: the previous content, 71: files left behind";
}

// Linking an unnamed file into place takes either the kernel's leave to link an open file
// (AT_EMPTY_PATH, which older kernels give only to privileged processes) or /proc, which a bare
// chroot lacks; without both the new content is copied into a named file that is renamed in.
// Whichever way this system allows, an ordinary user without /proc still gets the file.
TEST(FileReplacement, WithoutProcTheNewFileStillReplacesTheTarget) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to hide /proc in a mount namespace, which only root can do";
    TempDir dir;
    const fs::path folder = dir.path() / "out";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const fs::path path = folder / "table.csv";
    const int status = testing_support::in_child(
        [&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
                return 50;
            return testing_support::as_ordinary_user([&] {
                if (fs::exists("/proc/self/fd")) return 51;
                const std::string m = error_message([&] { export_csv(path.string(), {"Rank"}, {{int64_t{5}}}); });
                std::fprintf(stderr, "%s\n", m.c_str());
                return m.empty() ? 0 : 52;
            });
        },
        false);
    if (status == 50) GTEST_SKIP() << "this system allows no mount namespace of the test's own";
    ASSERT_EQ(status, 0) << "51: /proc still there, 52: the export failed";
    EXPECT_EQ(read_file(path), BOM + "Rank\r\n5\r\n");
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"table.csv"});
}

// A file's other names keep it: the export is written in place, and so is a project.
TEST(FileReplacement, EveryNameOfAFileWithSeveralKeepsIt) {
    TempDir dir;
    const auto path = dir.write("table.csv", "older").string();
    ::chmod(path.c_str(), 0640);
    fs::create_hard_link(path, dir.path() / "also.csv");
    export_csv(path, {"Rank"}, {{int64_t{1}}});
    EXPECT_EQ(read_file(dir.path() / "also.csv"), BOM + "Rank\r\n1\r\n");
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(0640));

    const auto project = dir.write("work.tessarow", std::string(100000, 'o')).string();
    fs::create_hard_link(project, dir.path() / "backup.tessarow");
    save_project(project, {make_document("a.txt", "g", "text")}, {});
    EXPECT_EQ(read_file(dir.path() / "backup.tessarow"), read_file(project));
    EXPECT_EQ(open_project((dir.path() / "backup.tessarow").string()).first.at(0)->text, "text");
    EXPECT_EQ(folder_entries(dir.path()),
              (std::vector<std::string>{"also.csv", "backup.tessarow", "table.csv", "work.tessarow"}));
}

namespace {

struct Stopped {
    bool ended_by_signal = false;
    int signal = 0;
};

// Starts replacing `path` in a child process, and stops it by `signal` once it is writing.
Stopped stop_while_writing(const fs::path& path, const char* staging, int signal) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A suite started in the background of a shell without job control ignores SIGINT, and
        // so would the child; a user's program at a terminal does not.
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        ::close(to_child[1]);
        ::close(from_child[0]);
        ::execl(TESSAROW_REPLACE_AND_WAIT, TESSAROW_REPLACE_AND_WAIT, path.c_str(), staging, nullptr);
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && ::read(from_child[0], &c, 1) == 1) said += c;
    if (said == "writing\n") ::kill(pid, signal);
    ::close(to_child[1]);  // a child that was not stopped completes
    ::close(from_child[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

}  // namespace

// Ctrl+C, a polite stop or kill -9 during a long export must leave nothing but the previous file.
// An unnamed new file has no name to leave behind whatever ends the process; a named one (where the
// system makes no unnamed files) is removed on the polite stops, which are all a process can see.
TEST(FileReplacement, AStoppedWriteLeavesOnlyThePreviousFile) {
    struct Case {
        const char* staging;
        int signal;
    };
    const Case cases[] = {{"unnamed", SIGINT}, {"unnamed", SIGTERM}, {"unnamed", SIGKILL}, {"unnamed", SIGHUP},
                          {"named", SIGINT},   {"named", SIGTERM},   {"named", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.staging) + " new file, signal " + std::to_string(c.signal));
        TempDir dir;
        const auto path = dir.write("table.csv", "previous");
        const Stopped stopped = stop_while_writing(path, c.staging, c.signal);
        EXPECT_TRUE(stopped.ended_by_signal);
        EXPECT_EQ(stopped.signal, c.signal);
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"table.csv"});
        EXPECT_EQ(read_file(path), "previous");
    }
    // Not stopped, it completes: the stop's handlers change nothing else.
    for (const char* staging : {"unnamed", "named"}) {
        TempDir dir;
        const auto path = dir.write("table.csv", "previous");
        EXPECT_FALSE(stop_while_writing(path, staging, 0).ended_by_signal);
        EXPECT_EQ(read_file(path), std::string(size_t{1} << 20, 'n'));
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"table.csv"});
    }
}

// Reading a named pipe waits a few seconds for its writer; writing one waits as long for a reader,
// then says why it gave up, instead of waiting for ever without a word.
TEST(FileReplacement, APipeNobodyReadsFailsAfterAFewSeconds) {
    TempDir dir;
    const auto text = dir.write("texts/a.txt", "free words").string();
    const fs::path table = dir.path() / "table.pipe", project = dir.path() / "project.pipe";
    ASSERT_EQ(::mkfifo(table.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(project.c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    auto exported = std::async(std::launch::async, [&] {
        return cli({"search", "--query", "free", "--output", table, text});
    });
    auto saved = std::async(std::launch::async, [&] { return cli({"list", "--save-project", project, text}); });
    const std::string reason = ": No program opened this named pipe for reading within 5 seconds.\n";
    const auto e = exported.get();
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "Cannot write " + table.string() + reason);
    const auto s = saved.get();
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err, "Cannot write " + project.string() + reason);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(fs::status(table).type(), fs::file_type::fifo);
}
