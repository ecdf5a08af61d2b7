#include "effect_host/link/host_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool SendAll(int fd, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t n = ::send(fd, p, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= size_t(n);
    }
    return true;
}

bool ReceiveAll(int fd, void* bytes, size_t count) {
    auto* p = static_cast<uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t n = ::recv(fd, p, count, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= size_t(n);
    }
    return true;
}

}  // namespace

TWireWriter& TWireWriter::Raw(const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    data_.insert(data_.end(), p, p + count);
    return *this;
}

TWireWriter& TWireWriter::Str(const std::string& text) {
    U32(uint32_t(text.size()));
    return Raw(text.data(), text.size());
}

bool TWireReader::Raw(void* bytes, size_t count) {
    if (!ok_ || data_.size() - at_ < count) return ok_ = false;
    std::memcpy(bytes, data_.data() + at_, count);
    at_ += count;
    return true;
}

bool TWireReader::Str(std::string& text) {
    uint32_t size = 0;
    if (!U32(size) || data_.size() - at_ < size) return ok_ = false;
    text.assign(reinterpret_cast<const char*>(data_.data() + at_), size);
    at_ += size;
    return true;
}

bool SendWireMessage(int fd, uint32_t type, const std::vector<uint8_t>& payload) {
    if (payload.size() > kMaxWirePayload) return false;
    // Header and payload in one send: one system call per message.
    std::vector<uint8_t> message(8 + payload.size());
    const uint32_t header[2] = {type, uint32_t(payload.size())};
    std::memcpy(message.data(), header, sizeof header);
    std::copy(payload.begin(), payload.end(), message.begin() + 8);
    return SendAll(fd, message.data(), message.size());
}

bool ReceiveWireMessage(int fd, TWireMessage& message) {
    uint32_t header[2];
    if (!ReceiveAll(fd, header, sizeof header) || header[1] > kMaxWirePayload) return false;
    message.type = header[0];
    message.payload.resize(header[1]);
    return ReceiveAll(fd, message.payload.data(), header[1]);
}
