#include "logbook/text_import.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "logbook/text_log.h"

namespace logbook {

namespace {

// A piece as a reader leaves it: its runs, and the stored texts of those
// the join does not change.
struct ReadPiece {
    TextLogPiece piece;
    std::vector<std::optional<RunTexts>> texts;
};

class Readers {
public:
    Readers(std::string_view text, const std::string& file, const std::vector<size_t>& cuts,
            const TextImportOptions& options, unsigned threads)
        : text_(text), file_(file), cuts_(cuts), options_(options), slots_(cuts.size() - 1),
          window_(threads + 2) {
        // Line numbers first: each piece needs the number of its first line.
        firstLines_.assign(slots_.size(), 1);
        std::vector<size_t> newlines(slots_.size(), 0);
        parallel(threads, [&](size_t k) {
            newlines[k] = static_cast<size_t>(std::count(text_.begin() + cuts_[k], text_.begin() + cuts_[k + 1], '\n'));
        });
        for (size_t k = 1; k < slots_.size(); ++k)
            firstLines_[k] = firstLines_[k - 1] + static_cast<int>(newlines[k - 1]);
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }

    ~Readers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    size_t pieces() const { return slots_.size(); }

    // A piece the join is done with: a reader frees it, which costs the
    // joining thread nothing.
    void discard(ReadPiece&& piece) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            trash_.push_back(std::move(piece));
        }
        changed_.notify_one();
    }

    // Piece k, once read; the readers may then go on to piece k + window.
    ReadPiece take(size_t k) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return slots_[k].has_value() || failure_; });
        if (failure_) std::rethrow_exception(failure_);
        ReadPiece out = std::move(*slots_[k]);
        slots_[k].reset();
        taken_ = k + 1;
        lock.unlock();
        changed_.notify_all();
        return out;
    }

private:
    // Runs each(k) for every piece k on threads threads, and waits.
    void parallel(unsigned threads, const std::function<void(size_t)>& each) {
        std::atomic<size_t> next{0};
        std::vector<std::thread> helpers;
        for (unsigned i = 0; i < threads; ++i)
            helpers.emplace_back([&] {
                for (size_t k; (k = next++) < slots_.size();) each(k);
            });
        for (std::thread& t : helpers) t.join();
    }

    void work() {
        for (;;) {
            size_t k;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // No more than the window ahead of the join, so that a large
                // log is not held in memory as runs all at once.
                changed_.wait(lock, [&] {
                    return stop_ || failure_ || !trash_.empty() || (next_ < slots_.size() && next_ < taken_ + window_);
                });
                if (!trash_.empty() && !stop_) {
                    ReadPiece done = std::move(trash_.back());
                    trash_.pop_back();
                    lock.unlock();
                    continue;  // freed here, outside the lock
                }
                if (stop_ || failure_ || next_ >= slots_.size()) return;
                k = next_++;
            }
            try {
                ReadPiece read{readTextLogPiece(text_, cuts_[k], cuts_[k + 1], firstLines_[k], file_), {}};
                read.texts.resize(read.piece.size());
                for (size_t i = 0; i < read.piece.size(); ++i) {
                    Run& run = read.piece.run(i);
                    if (options_.adjust) options_.adjust(run);
                    if (!read.piece.settledAtJoin(i)) read.texts[i] = runTexts(run);
                }
                std::lock_guard<std::mutex> lock(mutex_);
                slots_[k] = std::move(read);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!failure_) failure_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    std::string_view text_;
    const std::string& file_;
    const std::vector<size_t>& cuts_;
    const TextImportOptions& options_;
    std::vector<std::optional<ReadPiece>> slots_;
    std::vector<int> firstLines_;
    const size_t window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;   // the next piece to read
    size_t taken_ = 0;  // pieces the join has taken
    bool stop_ = false;
    std::exception_ptr failure_;
    std::vector<ReadPiece> trash_;
    std::vector<std::thread> workers_;
};

}  // namespace

size_t importTextLog(std::string_view text, const std::string& fileName, Importer& importer,
                     std::vector<Problem>& problems, const TextImportOptions& options) {
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = std::max<size_t>(1, text.size() / std::max<size_t>(1, options.pieceBytes));
    const std::vector<size_t> cuts = wanted > 1 && threads > 1 ? textLogCuts(text, wanted) : std::vector<size_t>{};
    size_t count = 0;
    if (cuts.size() <= 2) {
        // One piece: read here, each run stored as soon as its block ends.
        parseTextLog(text, fileName, [&](Run&& run) {
            if (options.adjust) options.adjust(run);
            importer.add(run);
            ++count;
        }, problems);
        return count;
    }
    threads = static_cast<unsigned>(std::min<size_t>(threads, cuts.size() - 1));
    Readers readers(text, fileName, cuts, options, threads);
    TextLogJoin join(text, fileName);
    for (size_t k = 0; k < readers.pieces(); ++k) {
        ReadPiece read = readers.take(k);
        join.join(read.piece, [&](Run&& run, size_t i) {
            // A piece read again at the join never met its reader's adjust.
            const bool again = i == TextLogJoin::kReadAgain;
            if (again && options.adjust) options.adjust(run);
            if (!again && read.texts[i]) importer.add(run, *read.texts[i]);
            else importer.add(run);
            ++count;
        }, problems);
        readers.discard(std::move(read));
    }
    return count;
}

}  // namespace logbook
