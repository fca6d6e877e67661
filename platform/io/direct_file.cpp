#include "platform/io/direct_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// open() with O_DIRECT, and without it where the file system refuses it
// (EINVAL); direct tells which one succeeded.
int openMaybeDirect(const char* name, int flags, mode_t mode, bool& direct) {
    int fd;
    do fd = ::open(name, flags | O_DIRECT, mode);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        direct = true;
        return fd;
    }
    if (errno != EINVAL) return -1;
    do fd = ::open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    direct = false;
    return fd;
}

}  // namespace

bool DirectFile::create(const char* name, bool writeThrough) {
    close();
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | (writeThrough ? O_DSYNC : 0);
    int fd = openMaybeDirect(name, flags, 0644, direct_);
    if (fd < 0 && errno == ELOOP) {
        // A symbolic link stands where the file belongs: replace the link
        // itself, leaving whatever it points at alone.
        if (unlink(name) != 0) return false;
        fd = openMaybeDirect(name, flags | O_EXCL, 0644, direct_);
    }
    if (fd < 0) return false;
    fd_ = fd;
    writing_ = true;
    return true;
}

bool DirectFile::open(const char* name, bool writeThrough) {
    close();
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (writeThrough ? O_DSYNC : 0);
    const int fd = openMaybeDirect(name, flags, 0, direct_);
    if (fd < 0) return false;
    fd_ = fd;
    writing_ = false;
    if (!direct_) posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    return true;
}

ssize_t DirectFile::write(const void* data, size_t size) {
    ssize_t n;
    do n = ::write(fd_, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t DirectFile::read(void* data, size_t size) {
    ssize_t n;
    do n = ::read(fd_, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

bool DirectFile::close() {
    if (fd_ < 0) return true;
    int error = 0;
    if (writing_ && !direct_) {
        if (fdatasync(fd_) != 0) error = errno;
        posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    }
    // Linux releases the descriptor even when close fails, so it is never
    // closed twice.
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error == 0) return true;
    errno = error;
    return false;
}

}  // namespace platform
