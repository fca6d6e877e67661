// Importing one text log into a store, read on several threads: the log is
// cut into pieces at lines that only ever begin a block, worker threads
// read the pieces and work out each run's stored texts, and this thread
// joins them in file order and hands the runs to the import as they come,
// so that reading overlaps with writing and the pieces in hand stay few.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/model.h"
#include "logbook/store.h"

namespace logbook {

struct TextImportOptions {
    unsigned threads = 0;              // readers; 0: one a processor core
    size_t pieceBytes = 1024 * 1024;   // the size pieces are cut to
    // Changes a run before it is stored (the machine named on the command
    // line); called on the readers' threads, so it must only read shared data.
    std::function<void(Run&)> adjust;
};

// The runs of text in file order, each handed to importer.add; returns how
// many. problems gets what could not be read, as parseTextLog reports it.
size_t importTextLog(std::string_view text, const std::string& fileName, Importer& importer,
                     std::vector<Problem>& problems, const TextImportOptions& options = {});

}  // namespace logbook
