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
};

TSlot gSlots[kSlots];

void RemoveAndExit(int signal) {
    for (TSlot& slot : gSlots)
        if (slot.state.load() == 2) ::unlink(slot.path);
    ::_exit(128 + signal);
}

}  // namespace

void TRemovedOnTermination::Set(const std::filesystem::path& path) {
    Clear();
    const std::string& text = path.native();
    if (text.empty() || text.size() >= kPathBytes) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!gSlots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(gSlots[i].path, text.c_str(), text.size() + 1);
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
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
