#pragma once
#include <sndfile.h>

#include <cstdint>

#include "core/file_transfer.h"
#include "sndfile_handle.h"

// libsndfile writing into an open file through calls of our own, so that
// every write is seen: libsndfile does not report a write that fails while
// sf_close flushes an encoder's last blocks, which on a full disk would leave
// a cut-off file that looks complete.
class TSoundFileSink {
public:
    explicit TSoundFileSink(const TFileRef& file) : file_(file) {}
    TSoundFileSink(const TSoundFileSink&) = delete;
    TSoundFileSink& operator=(const TSoundFileSink&) = delete;

    // A file being written in the format info asks for; null when libsndfile refuses it.
    TSndFile Open(SF_INFO& info);
    // Closes the file; true when it and every write before it succeeded.
    bool Close(TSndFile file);

private:
    static sf_count_t Length(void* self);
    static sf_count_t Seek(sf_count_t offset, int whence, void* self);
    static sf_count_t Read(void* buffer, sf_count_t count, void* self);
    static sf_count_t Write(const void* buffer, sf_count_t count, void* self);
    static sf_count_t Tell(void* self);

    TFileRef file_;
    uint64_t position_ = 0;
    bool failed_ = false;
};
