#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Messages between the program and its effect host process over a stream
// socket: a 4-byte type, a 4-byte payload length, then the payload. Both ends
// run on the same machine, so numbers travel in its own byte order.
struct TWireMessage {
    uint32_t type = 0;
    std::vector<uint8_t> payload;
};

// The longest payload either end accepts; anything longer is a broken peer.
constexpr uint32_t kMaxWirePayload = 16u << 20;

// Appends the fields of a payload in order.
class TWireWriter {
public:
    TWireWriter& U32(uint32_t value) { return Raw(&value, sizeof value); }
    TWireWriter& I32(int32_t value) { return Raw(&value, sizeof value); }
    TWireWriter& U64(uint64_t value) { return Raw(&value, sizeof value); }
    TWireWriter& F32(float value) { return Raw(&value, sizeof value); }
    TWireWriter& F64(double value) { return Raw(&value, sizeof value); }
    TWireWriter& Str(const std::string& text);
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    TWireWriter& Raw(const void* bytes, size_t count);
    std::vector<uint8_t> data_;
};

// Reads the fields back in the same order; a read past the end, or a
// string longer than what is left, fails this and every later read.
class TWireReader {
public:
    explicit TWireReader(const std::vector<uint8_t>& payload) : data_(payload) {}
    bool U32(uint32_t& value) { return Raw(&value, sizeof value); }
    bool I32(int32_t& value) { return Raw(&value, sizeof value); }
    bool U64(uint64_t& value) { return Raw(&value, sizeof value); }
    bool F32(float& value) { return Raw(&value, sizeof value); }
    bool F64(double& value) { return Raw(&value, sizeof value); }
    bool Str(std::string& text);
    bool Ok() const { return ok_; }

private:
    bool Raw(void* bytes, size_t count);
    const std::vector<uint8_t>& data_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Whole messages, retried over interrupted and short transfers. Sending never
// raises SIGPIPE; both return false once the peer is gone or misbehaves.
bool SendWireMessage(int fd, uint32_t type, const std::vector<uint8_t>& payload);
bool ReceiveWireMessage(int fd, TWireMessage& message);
