/*
 * Owns one POSIX descriptor, from an open that admits regular files and the null device to its
 * close. Asking for the length moves the position back to the start, so it belongs before the
 * first read. The replaceable read function is shared by all streams.
 */
#include "merge/engine/InputFileStream.h"

#include "merge/engine/InputFileCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool InputFileStream::open(const std::string& fileName) {
    close();
    // Non-blocking, so that opening a FIFO never waits for a writer; cleared for regular files.
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status;
    // The status comes from the open descriptor, so it describes the very file that will be read.
    if (::fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || IsNullDevice(status))) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

int64_t InputFileStream::length() {
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        return -1;
    return end;
}

namespace {
InputFileStream::ReadFunction& readFunction() {
    static InputFileStream::ReadFunction function;
    return function;
}
} // namespace

void InputFileStream::SetReadFunction(ReadFunction function) {
    readFunction() = std::move(function);
}

uint64_t InputFileStream::read(char* buffer, uint64_t count, bool& failed) {
    failed = false;
    uint64_t done = 0;
    while (done < count) {
        // At most 1 GiB per call: 2.5 GiB takes at least three, and a short read just goes round
        // again.
        uint64_t chunk = count - done < (1u << 30) ? count - done : (1u << 30);
        const ssize_t n = readFunction() ? readFunction()(fd_, buffer + done, chunk)
                                         : ::read(fd_, buffer + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<uint64_t>(n);
    }
    return done;
}

void InputFileStream::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Without this reset a second close could hit a descriptor number reused elsewhere.
    fd_ = -1;
}
