#include "logbook/reading/text_import.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "logbook/reading/text_log.h"

namespace logbook {

namespace {

// Readers at most, however many processors there are: the store writes
// runs several times as fast as one reader reads them, so a few keep it
// busy, and more would only hold more runs in memory.
constexpr size_t kMostReaders = 8;

// A piece as a reader leaves it: its runs, and the stored texts of those
// the join does not change.
struct ReadPiece {
    TextLogPiece piece;
    std::vector<std::optional<RunTexts>> texts;
    size_t end = 0;  // where the piece ends in the text
};

// Where the piece that begins at begin ends: at the first rule line at or
// after begin + bytes, else at the text's end.
size_t pieceEnd(std::string_view text, size_t begin, size_t bytes) {
    for (size_t window = 2 * bytes;; window *= 2) {
        if (text.size() - begin <= bytes) return text.size();
        // The window ends at a line's end, so that no line is cut short
        // and taken for a rule line.
        const size_t newline = text.find('\n', std::min(text.size(), begin + window));
        const std::string_view rest = text.substr(begin, newline == std::string_view::npos ? std::string_view::npos
                                                                                          : newline + 1 - begin);
        const std::vector<size_t> cuts = textLogCuts(rest, 2);
        if (cuts.size() == 3) return begin + cuts[1];
        if (begin + rest.size() >= text.size()) return text.size();
    }
}

// Cuts a text into pieces in file order, each with the number of its
// first line. The first pieces are small, so that the store has runs to
// write soon; they grow to the size asked for.
class Cutter {
public:
    Cutter(std::string_view text, size_t bytes) : text_(text), bytes_(std::max<size_t>(1, bytes)) {
        size_ = std::min<size_t>(bytes_, 64 * 1024);
    }

    // The next piece; false after the last.
    bool next(size_t& begin, size_t& end, int& firstLine) {
        if (at_ >= text_.size()) return false;
        begin = at_;
        end = pieceEnd(text_, at_, size_);
        firstLine = line_;
        line_ += static_cast<int>(std::count(text_.data() + begin, text_.data() + end, '\n'));
        at_ = end;
        size_ = std::min(bytes_, size_ * 2);
        return true;
    }

private:
    std::string_view text_;
    const size_t bytes_;
    size_t size_;
    size_t at_ = 0;
    int line_ = 1;
};

void readPiece(std::string_view text, size_t begin, size_t end, int firstLine, const std::string& file,
               const TextImportOptions& options, RunTextMaker& maker, ReadPiece& read) {
    read.piece = readTextLogPiece(text, begin, end, firstLine, file);
    read.end = end;
    read.texts.resize(read.piece.size());
    for (size_t i = 0; i < read.piece.size(); ++i) {
        Run& run = read.piece.run(i);
        if (options.adjust) options.adjust(run);
        if (!read.piece.settledAtJoin(i)) read.texts[i] = maker.make(run);
    }
}

// Asks for memory to be brought into this processor's cache, without
// waiting for it.
void prefetch(const void* at, size_t bytes) {
    for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(static_cast<const char*>(at) + offset);
}

// The runs of a piece were written on the readers' processors: the join
// asks for the next ones ahead, so that their memory has come by the time
// the store writes them. Two steps ahead for a run and its texts, one
// step for the strings they point to, which needs them in hand.
void prefetchRuns(ReadPiece& read, size_t i) {
    if (i + 2 < read.piece.size()) {
        prefetch(&read.piece.run(i + 2), sizeof(Run));
        prefetch(&read.texts[i + 2], sizeof(read.texts[i + 2]));
    }
    if (i + 1 < read.piece.size()) {
        const Run& run = read.piece.run(i + 1);
        for (const std::string* s : {&run.identity, &run.version, &run.startUtc, &run.startLocal, &run.endUtc,
                                     &run.endLocal, &run.error, &run.sourceFile, &run.commandLine})
            prefetch(s->data(), s->size());
        if (const auto& texts = read.texts[i + 1])
            for (const std::string* s : {&texts->startKey, &texts->sortTime, &texts->signature, &texts->settings,
                                         &texts->results})
                prefetch(s->data(), s->size());
    }
}

// The reader threads: each takes the next piece, cuts it and reads it, at
// most a window of pieces ahead of the join, so that the runs in hand stay
// few; a piece the join is done with goes back to a reader to be freed.
class Readers {
public:
    Readers(std::string_view text, const std::string& file, const TextImportOptions& options, unsigned threads)
        : text_(text), file_(file), options_(options), cutter_(text, options.pieceBytes), window_(threads + 2) {
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }

    ~Readers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    // A piece the join is done with: a reader frees it, which costs the
    // joining thread nothing.
    void discard(ReadPiece&& piece) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            trash_.push_back(std::move(piece));
        }
        work_.notify_one();
    }

    // The next piece in file order, once read; nullopt after the last.
    std::optional<ReadPiece> take() {
        std::unique_lock<std::mutex> lock(mutex_);
        const size_t k = taken_;
        joinable_.wait(lock, [&] { return ready_.count(k) || failure_ || (cutAll_ && k >= next_); });
        if (failure_) std::rethrow_exception(failure_);
        const auto it = ready_.find(k);
        if (it == ready_.end()) return std::nullopt;
        std::optional<ReadPiece> out(std::move(it->second));
        ready_.erase(it);
        taken_ = k + 1;
        lock.unlock();
        work_.notify_one();  // the window moved on by one piece
        return out;
    }

private:
    void work() {
        // Named for top and ps; and below the joining thread, which writes
        // the store and so sets the pace: readers that share its processor
        // would only slow it down.
        pthread_setname_np(pthread_self(), "logbook-read");
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
        RunTextMaker maker;
        for (;;) {
            size_t k, begin, end;
            int firstLine;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // No more than the window ahead of the join, so that a large
                // log is not held in memory as runs all at once.
                work_.wait(lock, [&] {
                    return stop_ || failure_ || !trash_.empty() || (!cutAll_ && next_ < taken_ + window_);
                });
                if (!trash_.empty() && !stop_) {
                    ReadPiece done = std::move(trash_.back());
                    trash_.pop_back();
                    lock.unlock();
                    continue;  // freed here, outside the lock
                }
                if (stop_ || failure_) return;
                // Cut under the lock: pieces are cut in file order, and
                // cutting is quick beside reading.
                if (!cutter_.next(begin, end, firstLine)) {
                    cutAll_ = true;
                    lock.unlock();
                    joinable_.notify_one();
                    continue;
                }
                k = next_++;
            }
            try {
                ReadPiece read;
                readPiece(text_, begin, end, firstLine, file_, options_, maker, read);
                std::lock_guard<std::mutex> lock(mutex_);
                ready_.emplace(k, std::move(read));
            } catch (...) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (!failure_) failure_ = std::current_exception();
                }
                work_.notify_all();
            }
            joinable_.notify_one();
        }
    }

    std::string_view text_;
    const std::string& file_;
    const TextImportOptions& options_;
    Cutter cutter_;
    const size_t window_;
    std::mutex mutex_;
    std::condition_variable work_;      // the readers wait on it: room in the window, a piece to free
    std::condition_variable joinable_;  // the join waits on it: a piece read, or the last one cut
    std::map<size_t, ReadPiece> ready_;  // read, not yet taken
    size_t next_ = 0;   // the next piece to cut
    size_t taken_ = 0;  // pieces the join has taken
    bool cutAll_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::vector<ReadPiece> trash_;
    std::vector<std::thread> workers_;
};

}  // namespace

unsigned usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

size_t importTextLog(std::string_view text, const std::string& fileName, Importer& importer,
                     std::vector<Problem>& problems, const TextImportOptions& options) {
    const unsigned threads = options.threads ? options.threads : usableProcessors();
    const size_t bytes = std::max<size_t>(1, options.pieceBytes);
    size_t count = 0;
    if (text.size() <= bytes) {
        // One piece: read here, each run stored as soon as its block ends.
        parseTextLog(text, fileName, [&](Run&& run) {
            if (options.adjust) options.adjust(run);
            importer.add(run);
            ++count;
        }, problems);
        if (options.consumed) options.consumed(text.size());
        return count;
    }
    TextLogJoin join(text, fileName);
    const auto joinPiece = [&](ReadPiece& read) {
        join.join(read.piece, [&](Run&& run, size_t i) {
            // A piece read again at the join never met its reader's adjust.
            const bool again = i == TextLogJoin::kReadAgain;
            if (!again) prefetchRuns(read, i);
            if (again && options.adjust) options.adjust(run);
            if (!again && read.texts[i]) importer.add(run, *read.texts[i]);
            else importer.add(run);
            ++count;
        }, problems);
    };
    // The text read is given back in steps of a few megabytes: each step
    // costs every processor's view of the mapping a flush.
    constexpr size_t kReleaseStep = 8u << 20;
    size_t released = 0;
    const auto consumed = [&](size_t end) {
        if (options.consumed && (end - released >= kReleaseStep || end == text.size())) options.consumed(released = end);
    };
    if (threads <= 1) {
        // Piece by piece on this thread: the same memory bound, no threads.
        Cutter cutter(text, bytes);
        RunTextMaker maker;
        size_t begin, end;
        int firstLine;
        while (cutter.next(begin, end, firstLine)) {
            ReadPiece read;
            readPiece(text, begin, end, firstLine, fileName, options, maker, read);
            joinPiece(read);
            consumed(end);
        }
        return count;
    }
    // No more readers than pieces (there are at least this many).
    const size_t pieces = std::max<size_t>(1, text.size() / bytes);
    Readers readers(text, fileName, options, static_cast<unsigned>(std::min<size_t>({threads, pieces, kMostReaders})));
    while (std::optional<ReadPiece> read = readers.take()) {
        joinPiece(*read);
        const size_t end = read->end;
        readers.discard(std::move(*read));
        consumed(end);
    }
    return count;
}

// ---- a log file's text ----

LogText::~LogText() {
    if (map_) munmap(map_, mapped_);
}

bool LogText::open(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a directory" : std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            madvise(map, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
            ::close(fd);
            map_ = map;
            mapped_ = static_cast<size_t>(st.st_size);
            text_ = std::string_view(static_cast<const char*>(map), mapped_);
            return true;
        }
    }
    // Not a regular file (a pipe, a terminal), or one that cannot be mapped.
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        read_.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    text_ = read_;
    return true;
}

void LogText::release(size_t offset) {
    if (!map_) return;
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t upTo = std::min(offset, mapped_) / page * page;
    if (upTo <= released_) return;
    madvise(static_cast<char*>(map_) + released_, upTo - released_, MADV_DONTNEED);
    released_ = upTo;
}

}  // namespace logbook
