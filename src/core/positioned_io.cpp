/*
 * Repeats pread or pwrite until the whole count is transferred, both through the one loop in
 * Fully. The descriptor's own file position is neither used nor moved.
 */
#include "positioned_io.h"

#include <unistd.h>

#include <cerrno>

namespace {

template <class TByte, class TCall>
size_t Fully(TByte* buffer, size_t count, uint64_t offset, TCall call) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = call(buffer + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 has to end the loop too, since pread at the file's end would give it
        // forever.
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

}  // namespace

size_t ReadFullyAt(int fd, void* buffer, size_t count, uint64_t offset) {
    return Fully(static_cast<uint8_t*>(buffer), count, offset,
                 [fd](uint8_t* p, size_t n, off_t at) { return ::pread(fd, p, n, at); });
}

size_t WriteFullyAt(int fd, const void* buffer, size_t count, uint64_t offset) {
    return Fully(static_cast<const uint8_t*>(buffer), count, offset,
                 [fd](const uint8_t* p, size_t n, off_t at) { return ::pwrite(fd, p, n, at); });
}
