// Importing one text log into a store, read on several threads: pieces are
// cut from the log at lines that only ever begin a block as the readers
// need them, worker threads read the pieces and work out each run's stored
// texts, and this thread joins them in file order and hands the runs to
// the import as they come, so that reading overlaps with writing and only
// a few pieces are in hand at any time, whatever the log's size.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/model.h"
#include "logbook/storing/store.h"

namespace logbook {

struct TextImportOptions {
    unsigned threads = 0;              // readers; 0: one a processor this process may run on (8 at most)
    size_t pieceBytes = 1024 * 1024;   // the size pieces are cut to
    // Changes a run before it is stored (the machine named on the command
    // line); called on the readers' threads, so it must only read shared data.
    std::function<void(Run&)> adjust;
    // Told, in file order, that the text before an offset is read and will
    // not be looked at again (a mapped file gives its pages back).
    std::function<void(size_t)> consumed;
};

// The runs of text in file order, each handed to importer.add; returns how
// many. problems gets what could not be read, as parseTextLog reports it.
size_t importTextLog(std::string_view text, const std::string& fileName, Importer& importer,
                     std::vector<Problem>& problems, const TextImportOptions& options = {});

// The processors this process may run on (its affinity mask), at least 1.
unsigned usableProcessors();

// A log file's text: a regular file is mapped, so that only the pages being
// read take memory; anything else (a pipe) is read whole.
class LogText {
public:
    LogText() = default;
    ~LogText();
    LogText(const LogText&) = delete;
    LogText& operator=(const LogText&) = delete;

    // False with why when the file cannot be read.
    bool open(const std::string& path, std::string& why);
    std::string_view text() const { return text_; }
    // The text before offset is done with: its pages go back to the kernel
    // (they are read from the file again if touched).
    void release(size_t offset);

private:
    std::string_view text_;
    void* map_ = nullptr;
    size_t mapped_ = 0, released_ = 0;
    std::string read_;
};

}  // namespace logbook
