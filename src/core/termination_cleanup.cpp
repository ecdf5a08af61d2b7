#include "termination_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// A fixed table, so that the signal handler reads it without allocating or
// locking. A slot is free (0), being written (1) or in force (2).
constexpr int kSlots = 64;
constexpr size_t kPathBytes = 4096;

struct TSlot {
    std::atomic<int> state{0};
    char path[kPathBytes];
    uint64_t numberedEnd = 0;  // 0: path is the file; else the prefix of files 1 … numberedEnd − 1
};

TSlot gSlots[kSlots];

// path + k + ".tmp", without allocating.
void UnlinkNumbered(const char* prefix, uint64_t k) {
    // The 32 extra bytes hold the longest number, 20 digits, and the ending with its terminator.
    char name[kPathBytes + 32];
    size_t n = std::strlen(prefix);
    std::memcpy(name, prefix, n);
    char digits[24];
    size_t d = 0;
    // The digits come out last first, so 120 is stored as 0, 2, 1 and copied backwards.
    do digits[d++] = char('0' + k % 10); while ((k /= 10) > 0);
    while (d > 0) name[n++] = digits[--d];
    std::memcpy(name + n, ".tmp", 5);
    ::unlink(name);
}

void RemoveAndExit(int signal) {
    for (TSlot& slot : gSlots) {
        if (slot.state.load() != 2) continue;
        if (slot.numberedEnd == 0) ::unlink(slot.path);
        for (uint64_t k = 1; k < slot.numberedEnd; ++k) UnlinkNumbered(slot.path, k);
    }
    ::_exit(128 + signal);
}

}  // namespace

void TRemovedOnTermination::Set(const std::filesystem::path& path) { SetNumbered(path, 0); }

void TRemovedOnTermination::SetNumbered(const std::filesystem::path& prefix, uint64_t end) {
    Clear();
    const std::string& text = prefix.native();
    // A path that does not fit, or a full table, leaves the file unregistered without an error.
    if (text.empty() || text.size() >= kPathBytes) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        // The exchange claims a free slot for one caller even when several threads register at
        // once.
        if (!gSlots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(gSlots[i].path, text.c_str(), text.size() + 1);
        gSlots[i].numberedEnd = end;
        // Must come last: the handler may run at any moment and must not see a half-copied path.
        gSlots[i].state.store(2);
        slot_ = i;
        return;
    }
}

void TRemovedOnTermination::Clear() {
    if (slot_ < 0) return;
    gSlots[slot_].state.store(0);
    slot_ = -1;
}

void RemoveFilesOnTermination() {
    struct sigaction action {};
    action.sa_handler = RemoveAndExit;
    sigfillset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) sigaction(signal, &action, nullptr);
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
