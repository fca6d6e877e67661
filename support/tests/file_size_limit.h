// A file size limit for tests of writes that fail part of the way: while it
// stands, a write that would take a file past `bytes` is cut short at the
// limit and the next one fails with EFBIG, as on a disk that fills during
// the write. SIGXFSZ is ignored meanwhile, as the programs ignore it; both
// come back as they were when it ends.
#pragma once
#include <signal.h>
#include <sys/resource.h>

namespace support::tests {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previousAction_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    struct sigaction previousAction_ {};
};

}  // namespace support::tests
