#include "sound_file_sink.h"

#include <sys/stat.h>

#include "core/positioned_io.h"

namespace {

TSoundFileSink& Sink(void* self) { return *static_cast<TSoundFileSink*>(self); }

}  // namespace

TSndFile TSoundFileSink::Open(SF_INFO& info) {
    static SF_VIRTUAL_IO calls = {&Length, &Seek, &Read, &Write, &Tell};
    return TSndFile(sf_open_virtual(&calls, SFM_WRITE, &info, this));
}

bool TSoundFileSink::Close(TSndFile file) {
    const bool fine = sf_error(file.get()) == SF_ERR_NO_ERROR;
    const bool closed = sf_close(file.release()) == 0;
    return fine && closed && !failed_;
}

sf_count_t TSoundFileSink::Length(void* self) {
    struct stat st {};
    return ::fstat(Sink(self).file_.fd, &st) == 0 ? sf_count_t(st.st_size) : -1;
}

sf_count_t TSoundFileSink::Seek(sf_count_t offset, int whence, void* self) {
    TSoundFileSink& sink = Sink(self);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = sf_count_t(sink.position_);
    else if (whence == SEEK_END) base = Length(self);
    if (base < 0 || base + offset < 0) return -1;
    sink.position_ = uint64_t(base + offset);
    return sf_count_t(sink.position_);
}

sf_count_t TSoundFileSink::Read(void* buffer, sf_count_t count, void* self) {
    TSoundFileSink& sink = Sink(self);
    const size_t n = ReadFullyAt(sink.file_.fd, buffer, size_t(count), sink.position_);
    sink.position_ += n;
    return sf_count_t(n);
}

sf_count_t TSoundFileSink::Write(const void* buffer, sf_count_t count, void* self) {
    TSoundFileSink& sink = Sink(self);
    const size_t n = WriteFullyAt(sink.file_.fd, buffer, size_t(count), sink.position_);
    if (n < size_t(count)) sink.failed_ = true;
    if (n > 0 && sink.file_.writeBehind) sink.file_.writeBehind->Written(sink.position_, n);
    sink.position_ += n;
    return sf_count_t(n);
}

sf_count_t TSoundFileSink::Tell(void* self) { return sf_count_t(Sink(self).position_); }
