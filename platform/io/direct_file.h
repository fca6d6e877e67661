// Files written and read straight between memory and the device, past the
// page cache: O_DIRECT, with O_DSYNC when each write must reach the device
// before it returns. Where the file system refuses O_DIRECT the file is
// used through the cache instead, and the cache is emptied of it: written
// data is forced out with fdatasync and dropped with POSIX_FADV_DONTNEED
// when the file is closed, and a file opened for reading is dropped from
// the cache before the first read. cacheBypassed() tells which way it went.
// Buffers and sizes of direct transfers must be multiples of 4096 bytes.
#pragma once
#include <cstddef>
#include <sys/types.h>

namespace platform {

class DirectFile {
public:
    DirectFile() = default;
    ~DirectFile() { close(); }
    DirectFile(const DirectFile&) = delete;
    DirectFile& operator=(const DirectFile&) = delete;

    // Creates the file, or empties an existing one. A symbolic link of that
    // name is not followed: the link is replaced by a new file. False with
    // errno set on failure.
    bool create(const char* name, bool writeThrough);
    // Opens an existing file for reading (not through a symbolic link).
    bool open(const char* name, bool writeThrough);
    // One transfer; returns the bytes moved, or -1 with errno set.
    ssize_t write(const void* data, size_t size);
    ssize_t read(void* data, size_t size);
    // Closes the file (true when none is open). For a file written through
    // the cache this first forces the data out with fdatasync and drops it
    // from the cache. False with errno set when the data could not be
    // forced out or the close failed: what was written may then not be on
    // the device. The descriptor is released either way.
    bool close();

    bool isOpen() const { return fd_ >= 0; }
    bool cacheBypassed() const { return direct_; }
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    bool direct_ = false;
    bool writing_ = false;
};

}  // namespace platform
