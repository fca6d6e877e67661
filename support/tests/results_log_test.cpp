#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/results_log.h"
#include "support/tests/file_size_limit.h"

namespace support {
namespace {

using support::tests::FileSizeLimit;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TempDir {
    TempDir() {
        char name[] = "/tmp/results_log_XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() {
        if (!mounted.empty()) umount(mounted.c_str());
        std::system(("rm -rf " + path).c_str());
    }
    std::string path;
    std::string mounted;
};

TEST(ResultsLog, AppendsToTheFileMatchingTheNameIgnoringCase) {
    TempDir dir;
    const std::string existing = dir.path + "/VideoLog.txt";
    std::ofstream(existing) << "earlier block\n";
    ResultsLog log("test");
    ASSERT_TRUE(log.open((dir.path + "/videolog.TXT").c_str()));
    EXPECT_EQ(log.path(), existing);
    EXPECT_TRUE(log.wasOpened());
    EXPECT_TRUE(log.write("header\n"));
    // Written at once: the text is in the file before close.
    EXPECT_EQ(readFile(existing), "earlier block\nheader\n");
    EXPECT_TRUE(log.write(std::string("results\n")));
    EXPECT_TRUE(log.close());
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.write("after close\n"));
    EXPECT_EQ(readFile(existing), "earlier block\nheader\nresults\n");
    EXPECT_EQ(log.error(), 0);
}

// Where a write fails part of the way: a file size limit (the kernel cuts
// the write at the limit, then refuses), and a tmpfs of one page filled up
// to a few bytes before the text's end.
struct ShortWriteCase {
    const char* name;
    // Prepares dir for the case; the log file is path, already holding
    // `earlier`, and the next write of `text` must fail. False: skipped.
    std::function<bool(TempDir&, std::string& path)> prepare;
    int error;
    const char* reason;
};

TEST(ResultsLog, AWriteCutShortTakesTheFileBackToItsLengthBeforeTheRun) {
    const std::string earlier = "an earlier run's block\n";
    const std::string header = "header of this run\n";
    const std::string text = std::string(200, 'r') + "\n";
    std::unique_ptr<FileSizeLimit> limit;
    const ShortWriteCase cases[] = {
        {"file size limit",
         [&](TempDir& dir, std::string& path) {
             path = dir.path + "/VideoLog.txt";
             std::ofstream(path) << earlier;
             return true;
         },
         EFBIG, "File too large"},
        {"full tmpfs",
         [&](TempDir& dir, std::string& path) {
             const std::string where = dir.path + "/mnt";
             mkdir(where.c_str(), 0755);
             if (mount("tmpfs", where.c_str(), "tmpfs", 0, "size=4k") != 0) return false;
             dir.mounted = where;
             path = where + "/VideoLog.txt";
             // The page the file has holds all but the last 30 bytes of
             // header and text; no other page is free.
             std::ofstream(path) << earlier;
             std::ofstream(path, std::ios::app)
                 << std::string(4096 - earlier.size() - header.size() - text.size() + 30 - 1, 'e') << "\n";
             return true;
         },
         ENOSPC, "No space left on device"},
    };
    for (const ShortWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path;
        if (!c.prepare(dir, path)) {
            std::printf("[ SKIPPED  ] %s: cannot mount a tmpfs here\n", c.name);
            continue;
        }
        const std::string before = readFile(path);
        ResultsLog log("test");
        ASSERT_TRUE(log.open(path.c_str()));
        ASSERT_TRUE(log.write(header));
        if (c.error == EFBIG) limit = std::make_unique<FileSizeLimit>(before.size() + header.size() + 100);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(log.write(text));
        EXPECT_FALSE(log.write("another\n"));
        EXPECT_FALSE(log.close());
        const std::string err = ::testing::internal::GetCapturedStderr();
        limit.reset();
        EXPECT_EQ(log.error(), c.error);
        const std::string reason = "writing to results file " + path + " failed: " + c.reason;
        EXPECT_EQ(log.failureText(), reason);
        EXPECT_EQ(err, "test: " + reason + "\n");
        // Neither the cut text nor the header before it stays: the file is
        // as the run found it, and the next run appends on a clean end.
        EXPECT_EQ(readFile(path), before);
        log.release();
        ResultsLog next("test");
        ASSERT_TRUE(next.open(path.c_str()));
        EXPECT_TRUE(next.endsWithLineEnd());
        EXPECT_TRUE(next.write("x\n"));
        EXPECT_EQ(readFile(path), before + "x\n");
    }
}

TEST(ResultsLog, OnlyARegularFileOrDevNullIsALog) {
    TempDir dir;
    const std::string fifo = dir.path + "/fifo.txt", folder = dir.path + "/folder.txt",
                      socketPath = dir.path + "/socket.txt", device = dir.path + "/full.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(symlink("/dev/full", device.c_str()), 0);
    const struct {
        std::string path;
        const char* kind;
    } refused[] = {
        {fifo, "a named pipe (FIFO)"},
        {folder, "a directory"},
        {socketPath, "a socket"},
        {device, "a character device"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        const std::string reason = "results file " + c.path + " is " + c.kind +
                                   ", not a regular file: logs and records are written only to regular files (or "
                                   "/dev/null)";
        for (bool early : {false, true}) {
            ResultsLog log("test");
            ::testing::internal::CaptureStderr();
            const auto start = std::chrono::steady_clock::now();
            // A named pipe without a reader is refused at once, not waited on.
            EXPECT_FALSE(early ? log.acceptsFile(c.path.c_str()) : log.open(c.path.c_str()));
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "test: " + reason + "\n");
            EXPECT_EQ(log.failureText(), reason);
            EXPECT_FALSE(log.wasOpened());
            EXPECT_FALSE(log.isOpen());
            EXPECT_FALSE(log.write("text\n"));
        }
    }
    close(sock);

    ResultsLog null("test");
    EXPECT_TRUE(null.acceptsFile("/dev/null"));
    EXPECT_TRUE(null.acceptsFile((dir.path + "/not-there.txt").c_str()));
    ASSERT_TRUE(null.open("/dev/null"));
    EXPECT_TRUE(null.write("into nothing\n"));
    EXPECT_TRUE(null.close());
    // Nothing to lock: another run may write to /dev/null at the same time.
    ResultsLog otherNull("test");
    EXPECT_TRUE(otherNull.open("/dev/null"));
}

TEST(ResultsLog, ASecondRunIsRefusedWhileTheFirstHoldsTheLog) {
    TempDir dir;
    const std::string path = dir.path + "/VideoLog.txt";
    ResultsLog first("first");
    ASSERT_TRUE(first.open(path.c_str()));
    ASSERT_TRUE(first.write("header\n"));
    const std::string busy =
        "Another run is writing " + path + " (pid " + std::to_string(getpid()) + "); this one ends.";

    ResultsLog second("second");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(second.open(path.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "second: " + busy + "\n");
    EXPECT_TRUE(second.refusedBusy());
    EXPECT_FALSE(second.wasOpened());

    // The end of the block does not end the hold: what the run writes
    // after it (its record) goes in first.
    ASSERT_TRUE(first.write("results\n"));
    ASSERT_TRUE(first.close());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(second.open(path.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "second: " + busy + "\n");
    EXPECT_EQ(readFile(path), "header\nresults\n");

    // A record's writer waits for a holder that lets go soon.
    std::thread letGo([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        first.release();
    });
    EXPECT_TRUE(second.open(path.c_str(), ResultsLog::Busy::wait));
    letGo.join();
    EXPECT_FALSE(second.refusedBusy());
    EXPECT_TRUE(second.write("next run\n"));
    EXPECT_EQ(readFile(path), "header\nresults\nnext run\n");
}

TEST(ResultsLog, LastLineEnd) {
    TempDir dir;
    const std::string path = dir.path + "/log.jsonl";
    for (const auto& [text, ends] : {std::pair<std::string, bool>{"", true}, {"{}\n", true}, {"{\"cut", false}}) {
        std::ofstream(path, std::ios::trunc) << text;
        ResultsLog log("test");
        ASSERT_TRUE(log.open(path.c_str()));
        EXPECT_EQ(log.endsWithLineEnd(), ends) << text;
    }
}

TEST(ResultsLog, FlockHolderFromProcLocks) {
    const char* locks =
        "1: POSIX  ADVISORY  WRITE 700 fe:00:42 0 EOF\n"
        "2: FLOCK  ADVISORY  WRITE 28095 fe:00:10953407 0 EOF\n"
        "2: -> FLOCK  ADVISORY  WRITE 28100 fe:00:10953407 0 EOF\n"
        "3: OFDLCK ADVISORY  WRITE -1 fe:00:55 0 EOF\n"
        "4: FLOCK  ADVISORY  WRITE 900 00:2e:77 0 EOF\n"
        "5: FLOCK  ADVISORY  WRITE 901 00:2f:77 0 EOF\n"
        "6: FLOCK  ADVISORY  WRITE 902 08:11:88 0 EOF\n";
    EXPECT_EQ(flockHolderFrom(locks, 0xfe, 0, 10953407), 28095);  // the waiter is not the holder
    EXPECT_EQ(flockHolderFrom(locks, 0x00, 0x2f, 77), 901);
    EXPECT_EQ(flockHolderFrom(locks, 0x00, 0x30, 77), std::nullopt);  // two locks on inode 77 elsewhere
    EXPECT_EQ(flockHolderFrom(locks, 0x00, 0x30, 88), 902);           // the only lock on inode 88
    EXPECT_EQ(flockHolderFrom(locks, 0xfe, 0, 42), std::nullopt);     // a record lock is not an flock
    EXPECT_EQ(flockHolderFrom(locks, 0xfe, 0, 55), std::nullopt);
    EXPECT_EQ(flockHolderFrom("", 1, 2, 3), std::nullopt);
    EXPECT_EQ(flockHolderFrom("garbage\n1: FLOCK\n", 1, 2, 3), std::nullopt);
}

TEST(ResultsLog, AFolderThatCannotBeWrittenNamesPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempDir dir;
    chmod(dir.path.c_str(), 0555);
    ResultsLog log("test");
    EXPECT_FALSE(log.open((dir.path + "/log.txt").c_str()));
    EXPECT_EQ(log.error(), EACCES);
    chmod(dir.path.c_str(), 0755);
}

TEST(ResultsLog, AMissingFolderIsReported) {
    TempDir dir;
    ResultsLog log("test");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(log.open((dir.path + "/no/such/log.txt").c_str()));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.error(), ENOENT);
    EXPECT_EQ(log.failureText().rfind("opening results file", 0), 0u) << log.failureText();
    EXPECT_FALSE(log.close());
}

}  // namespace
}  // namespace support
