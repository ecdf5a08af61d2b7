// The messages between the program and its effect host: the input is the
// byte stream one end receives. Every whole message is read and its payload
// taken apart by TWireReader in an order of fields that the message's type
// chooses (two bits a field: u32, u64, f32 or a string). The fields read,
// written again by TWireWriter, must give back the bytes they were read
// from; once a read fails every later read fails; and a message sent again
// arrives as it was.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "effect_host/link/host_wire.h"
#include "fuzz_support.h"

namespace {

struct TSocketPair {
    int fds[2] = {-1, -1};
    TSocketPair() {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    }
    ~TSocketPair() {
        for (const int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    // Writes the bytes into one end and closes it for writing.
    void Feed(const uint8_t* data, size_t size) {
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::write(fds[0], data + done, size - done);
            if (n <= 0) std::abort();
            done += size_t(n);
        }
        ::shutdown(fds[0], SHUT_WR);
    }
};

// Reads one field of the kind given, appends it to out; false once the reader failed.
bool ReadField(unsigned kind, TWireReader& reader, TWireWriter& out) {
    switch (kind) {
    case 0: {
        uint32_t value = 0;
        if (!reader.U32(value)) return false;
        out.U32(value);
        return true;
    }
    case 1: {
        uint64_t value = 0;
        if (!reader.U64(value)) return false;
        out.U64(value);
        return true;
    }
    case 2: {
        // Copied as bytes: a NaN's payload must survive too.
        float value = 0;
        if (!reader.F32(value)) return false;
        out.F32(value);
        return true;
    }
    default: {
        std::string text;
        if (!reader.Str(text)) return false;
        out.Str(text);
        return true;
    }
    }
}

void CheckPayload(const TWireMessage& message) {
    TWireReader reader(message.payload);
    TWireWriter fields;
    bool failed = false;
    for (unsigned field = 0; field < 16; ++field) {
        const bool read = ReadField((message.type >> (2 * field)) & 3, reader, fields);
        if ((failed && read) || read != reader.Ok()) std::abort();
        failed = failed || !read;
    }
    const std::vector<uint8_t>& bytes = fields.Data();
    if (bytes.size() > message.payload.size() ||
        !std::equal(bytes.begin(), bytes.end(), message.payload.begin()))
        std::abort();
}

void CheckResent(const TWireMessage& message) {
    TSocketPair pair;
    TWireMessage received;
    if (!SendWireMessage(pair.fds[0], message.type, message.payload) ||
        !ReceiveWireMessage(pair.fds[1], received) || received.type != message.type ||
        received.payload != message.payload)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSocketPair stream;
    stream.Feed(data, size);
    size_t consumed = 0;
    TWireMessage message;
    while (ReceiveWireMessage(stream.fds[1], message)) {
        consumed += 8 + message.payload.size();
        if (consumed > size) std::abort();
        CheckPayload(message);
        CheckResent(message);
    }
    return 0;
}
