// The results log every program appends its block to, and the run records
// beside it: opened for appending under the name the user gave (or the one
// file matching it ignoring case), each text handed over in one piece and
// written with one append, so that a run that ends early still leaves what
// it wrote and a reader never sees half a line.
//
// Only a regular file (or /dev/null) is a log: a named pipe, socket,
// directory or device is refused when it is opened, without blocking and
// without writing to it. An open log is locked (flock) until release(), the
// next open() or the end of the process, so two runs never write into one
// log at once: the second is refused and told the first one's pid. A write
// that fails (a full disk, a file size limit) takes the file back to its
// length before this log's first text, so the file never ends in a cut
// line and the next run starts on a clean end.
//
// Every failure (open, write, close) is kept with its reason and reported
// on standard error once; after a failure nothing more is written and
// close() returns false, so a full disk never passes for a completed run.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace support {

class ResultsLog {
public:
    // program names the program in the messages ("rasterhold: ...").
    explicit ResultsLog(const char* program);
    ~ResultsLog();
    ResultsLog(const ResultsLog&) = delete;
    ResultsLog& operator=(const ResultsLog&) = delete;

    // What open() does when another run holds the file's lock: refuse at
    // once (a log, which a run holds for minutes), or wait up to two
    // seconds (a run record, which is held while one line is written).
    enum class Busy { refuse, wait };

    // Opens name for appending and locks it; false (reported) when it
    // cannot be opened, is not a regular file or /dev/null, or another run
    // holds it. Releases whatever this log held before.
    bool open(const char* name, Busy busy = Busy::refuse);
    // Refuses name as open() refuses its own file, when name exists and is
    // neither a regular file nor /dev/null, or is the file `besides` names:
    // false, reported, this log released. For a file the run will write
    // later (the record beside a log), looked at before the run starts.
    bool acceptsFile(const char* name, const char* besides = nullptr);
    // Open for writing (close() ends that).
    bool isOpen() const { return fd_ >= 0 && !closed_; }
    // Whether the last open() succeeded (the file was this run's).
    bool wasOpened() const { return opened_; }
    // Whether the last open() was refused because another run held the file.
    bool refusedBusy() const { return busy_; }
    // Appends the text with one write; false once anything has failed. A
    // failed write takes the file back to its length at open().
    bool write(const std::string& text);
    bool write(const char* text);
    // Ends the writing; false when this or any earlier call failed. The
    // file stays locked until release(), so that what the run writes after
    // its block (its record) goes in before another run takes the log. A
    // log that is not open closes as the earlier calls went.
    bool close();
    // Gives the lock up (and closes the file if it was still open).
    void release();

    // Whether the file ends with a line feed (or is empty); true when that
    // cannot be read.
    bool endsWithLineEnd() const;

    // The path opened (after the case-insensitive lookup).
    const std::string& path() const { return path_; }
    // The errno of the first failure, 0 when none.
    int error() const { return error_; }
    bool failed() const { return error_ != 0; }
    // The message of the first failure, e.g. "writing to results file
    // VideoLog.txt failed: No space left on device"; empty when none.
    const std::string& failureText() const { return failureText_; }

private:
    void fail(const char* what, int error);
    void failWith(int error, std::string text);
    void refuse(const std::string& path, const struct stat& st);
    bool append(const char* text, size_t length);
    bool lock(Busy busy);

    const char* program_;
    int fd_ = -1;
    bool closed_ = false;
    bool opened_ = false;
    bool busy_ = false;
    bool regular_ = false;
    off_t startLength_ = 0;
    std::string path_;
    int error_ = 0;
    std::string failureText_;
};

// "VideoLog.txt" -> "VideoLog.jsonl", "logs/RESULTS" -> "logs/RESULTS.jsonl":
// the text log's name with its last extension replaced.
std::string recordPathFor(std::string_view logPath);

// Opens a run's text log into log (ResultsLog::open: a regular file or
// /dev/null, locked against other runs) once the record file beside it has
// been found fit to take the record at the run's end (ResultsLog::acceptsFile),
// so that a run whose record would be refused is refused before it starts,
// and neither file is touched. False, reported, when either is refused.
bool openRunLog(ResultsLog& log, const char* logName);

// "a named pipe (FIFO)", "a directory", ...: what a file of this st_mode is,
// for the message that refuses it; nullptr for a regular file.
const char* nonRegularKind(mode_t mode);

// The pid holding an flock on the file (device major:minor, inode), read
// from a /proc/locks text; nullopt when no such lock is listed. Where the
// device numbers differ (some file systems report others to stat), a lock
// on the same inode number is taken when it is the only one.
std::optional<pid_t> flockHolderFrom(std::string_view procLocks, unsigned major, unsigned minor, ino_t inode);

}  // namespace support
