/*
 * Opens a results file, locks it against other runs where the file system has locks, and appends a
 * run's text. open checks the file's kind, opens it, checks again, locks it and then measures it;
 * that length is what append cuts back to when a write fails. Failures go through failWith, which
 * keeps the first one and prints it, and append writes nothing after it. close leaves the lock
 * held, and release gives it up.
 */
#include "support/results_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "support/file_names.h"
#include "support/text_format.h"
#include "support/text_lines.h"

namespace support {

namespace {

// Character device 1:3 is the null device on Linux; going by the number recognises it under
// another name or through a link.
bool isDevNull(const struct stat& st) { return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3); }

// What open() refuses, or nullptr for a file a log may be.
const char* refusedKind(const struct stat& st) {
    if (isDevNull(st)) return nullptr;
    return nonRegularKind(st.st_mode);
}

std::string refusalText(const std::string& path, const char* kind) {
    return formatText("results file %s is %s, not a regular file: logs and records are written only to regular "
                      "files (or /dev/null)",
                      path.c_str(), kind);
}

// Names the process for the message alone: without /proc/locks the text is empty and no holder is
// found.
std::optional<pid_t> lockHolder(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return std::nullopt;
    return flockHolderFrom(readSmallFile("/proc/locks").value_or(""), major(st.st_dev), minor(st.st_dev), st.st_ino);
}

void pause10ms() {
    timespec rest{0, 10'000'000};
    nanosleep(&rest, nullptr);
}

}  // namespace

const char* nonRegularKind(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a file";
}

// An entry with the same device and inode wins. Some file systems, btrfs for one, show a different
// device number in stat than in the lock table, so a lone entry with the right inode is accepted
// too; with two or more the holder would be a guess, and none is returned.
std::optional<pid_t> flockHolderFrom(std::string_view procLocks, unsigned major, unsigned minor, ino_t inode) {
    // "1: FLOCK  ADVISORY  WRITE 28095 fe:00:10953407 0 EOF"; a waiter's line
    // has "->" after the number.
    std::optional<pid_t> exact, sameInode;
    int sameInodeCount = 0;
    forEachLine(procLocks, [&](std::string_view text) {
        std::istringstream line{std::string(text)};
        std::vector<std::string> f;
        for (std::string word; line >> word;) f.push_back(word);
        // On a waiter's line the second word is "->", so this test drops it too.
        if (f.size() < 6 || f[1] != "FLOCK") return;
        unsigned lockMajor = 0, lockMinor = 0;
        unsigned long long lockInode = 0;
        long pid = 0;
        // The device numbers are hexadecimal and the inode decimal: fe:00:10953407 is major 254,
        // minor 0.
        if (std::sscanf(f[5].c_str(), "%x:%x:%llu", &lockMajor, &lockMinor, &lockInode) != 3) return;
        char* pidEnd = nullptr;
        pid = std::strtol(f[4].c_str(), &pidEnd, 10);
        if (*pidEnd != '\0' || pid <= 0 || lockInode != static_cast<unsigned long long>(inode)) return;
        if (lockMajor == major && lockMinor == minor) exact = static_cast<pid_t>(pid);
        sameInode = static_cast<pid_t>(pid);
        ++sameInodeCount;
    });
    if (exact) return exact;
    if (sameInodeCount == 1) return sameInode;
    return std::nullopt;
}

// "logs/run.txt" gives "logs/run.jsonl". In "logs.d/run" the dot lies before the name, so the
// result is "logs.d/run.jsonl"; ".log" becomes ".log.jsonl".
std::string recordPathFor(std::string_view logPath) {
    const size_t slash = logPath.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = logPath.rfind('.');
    std::string_view stem = logPath;
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string_view::npos && dot > nameStart) stem = logPath.substr(0, dot);
    return std::string(stem) + ".jsonl";
}

// The record's name is checked first because open creates the log: a refused record then leaves no
// new log behind.
bool openRunLog(ResultsLog& log, const char* logName) {
    const std::string record = recordPathFor(logName);
    return log.acceptsFile(record.c_str(), logName) && log.open(logName);
}

ResultsLog::ResultsLog(const char* program) : program_(program) {}

ResultsLog::~ResultsLog() { release(); }

void ResultsLog::failWith(int error, std::string text) {
    if (error_ != 0) return;
    // error_ doubles as the failure flag, so it must not stay 0.
    error_ = error != 0 ? error : EIO;
    failureText_ = std::move(text);
    std::fprintf(stderr, "%s: %s\n", program_, failureText_.c_str());
}

void ResultsLog::fail(const char* what, int error) {
    failWith(error, formatText("%s results file %s failed: %s", what, path_.c_str(),
                               std::strerror(error != 0 ? error : EIO)));
}

// Call it only when refusedKind(st) is not null, since that text goes into a %s.
void ResultsLog::refuse(const std::string& path, const struct stat& st) {
    failWith(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, refusalText(path, refusedKind(st)));
}

// A name that passes leaves this object untouched; a refusal releases the file held and replaces
// any earlier error with its own.
bool ResultsLog::acceptsFile(const char* name, const char* besides) {
    const std::string path = resolveFileName(name);
    struct stat st, other;
    const bool exists = ::stat(path.c_str(), &st) == 0;  // else made when it is written
    const bool refused = exists && refusedKind(st);
    bool same = false;
    if (!refused && besides) {
        const std::string besidesPath = resolveFileName(besides);
        // Equal paths catch a file that does not exist yet; device and inode catch two names
        // linked to one file.
        same = path == besidesPath || (exists && ::stat(besidesPath.c_str(), &other) == 0 &&
                                       st.st_dev == other.st_dev && st.st_ino == other.st_ino);
    }
    if (!refused && !same) return true;
    release();
    opened_ = false;
    error_ = 0;
    failureText_.clear();
    if (refused)
        refuse(path, st);
    else
        failWith(EINVAL, formatText("results file %s would also take the run record: a log's name must not end in "
                                    ".jsonl",
                                    path.c_str()));
    return false;
}

bool ResultsLog::open(const char* name, Busy busy) {
    release();
    error_ = 0;
    failureText_.clear();
    opened_ = busy_ = regular_ = false;
    path_ = resolveFileName(name);

    // Looked at before it is opened, since opening a device can do things
    // of its own; then again on what was opened, which is what counts.
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && refusedKind(st)) {
        refuse(path_, st);
        return false;
    }
    // Without blocking: a pipe opened now cannot wait for a reader. Opened
    // for reading too, so that the last byte can be looked at.
    const int flags = O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC;
    int fd;
    do fd = ::open(path_.c_str(), O_RDWR | flags, 0666);
    while (fd < 0 && errno == EINTR);
    // A file that may be written but not read is still a usable log; endsWithLineEnd then fails to
    // read and answers true.
    if (fd < 0 && errno == EACCES) {
        do fd = ::open(path_.c_str(), O_WRONLY | flags, 0666);
        while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        // Kept before stat, which can overwrite errno. The file may have changed kind since the
        // first look, and then the refusal is the clearer message.
        const int error = errno;
        if (::stat(path_.c_str(), &st) == 0 && refusedKind(st)) refuse(path_, st);
        else fail("opening", error);
        return false;
    }
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        fail("opening", error);
        return false;
    }
    if (refusedKind(st)) {
        ::close(fd);
        refuse(path_, st);
        return false;
    }
    // O_NONBLOCK was wanted for the opening alone; the writes that follow should block normally.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    closed_ = false;
    regular_ = S_ISREG(st.st_mode);
    if (regular_ && !lock(busy)) {
        // The descriptor goes, but busy_ and the error stay for the caller to ask about.
        release();
        return false;
    }
    // The length once the lock is held: no other run appends after it.
    if (regular_) {
        const off_t end = lseek(fd_, 0, SEEK_END);
        startLength_ = end < 0 ? 0 : end;
    }
    opened_ = true;
    return true;
}

// Tries at least once, then every 10 ms for up to 2 s with Busy::wait; otherwise the first refusal
// ends it.
bool ResultsLog::lock(Busy busy) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(busy == Busy::wait ? 2 : 0);
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        // A file system without locks: the log is written unlocked.
        if (errno != EWOULDBLOCK) return true;
        if (std::chrono::steady_clock::now() >= deadline) break;
        pause10ms();
    }
    // Set just here, so it tells a file held by another run from other failures.
    busy_ = true;
    const std::optional<pid_t> holder = lockHolder(fd_);
    if (holder)
        failWith(EWOULDBLOCK, formatText("Another run is writing %s (pid %d); this one ends.", path_.c_str(),
                                         static_cast<int>(*holder)));
    else
        failWith(EWOULDBLOCK, formatText("Another run is writing %s; this one ends.", path_.c_str()));
    return false;
}

bool ResultsLog::append(const char* text, size_t length) {
    if (!isOpen() || error_ != 0) return false;
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd_, text + done, length - done);
        if (n > 0) {
            // A write may take part of the text: after 300 of 500 bytes the loop goes on with the
            // remaining 200.
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;  // nothing was written
        // A write of 0 bytes sets no errno, so it is reported as EIO instead of looping for ever.
        const int error = n < 0 ? errno : EIO;
        // A short write leaves a cut line: the file goes back to where this
        // run's text began, and what it wrote before goes with it, since a
        // block without its end reads as a run of its own.
        if (regular_) {
            int cut;
            // A log of 500 bytes to which this run added 300 goes back to 500.
            do cut = ftruncate(fd_, startLength_);
            while (cut != 0 && errno == EINTR);
            if (cut != 0) {
                const int cutError = errno;
                failWith(error, formatText("writing to results file %s failed: %s; cutting it back to its length "
                                           "before this run failed too: %s",
                                           path_.c_str(), std::strerror(error), std::strerror(cutError)));
                return false;
            }
        }
        fail("writing to", error);
        return false;
    }
    return true;
}

bool ResultsLog::write(const char* text) { return append(text, std::strlen(text)); }

bool ResultsLog::write(const std::string& text) { return append(text.data(), text.size()); }

bool ResultsLog::close() {
    // Marks the log closed without closing the descriptor: the lock lasts until release, called by
    // the destructor, the next open or a refusing acceptsFile.
    if (fd_ >= 0) closed_ = true;
    return error_ == 0;
}

void ResultsLog::release() {
    // Closing the descriptor also drops its flock.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closed_ = false;
}

// Answers true when there is nothing to end: no open file, a device, an empty file or a last byte
// that cannot be read. Moving the offset does not disturb later writes, since O_APPEND puts them
// at the end.
bool ResultsLog::endsWithLineEnd() const {
    if (fd_ < 0 || !regular_) return true;
    const off_t end = lseek(fd_, 0, SEEK_END);
    if (end <= 0) return true;
    char last = '\n';
    ssize_t n;
    do n = pread(fd_, &last, 1, end - 1);
    while (n < 0 && errno == EINTR);
    return n != 1 || last == '\n';
}

}  // namespace support
