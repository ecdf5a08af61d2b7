#include "app_context.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "data_store.h"
#include "sample.h"
#include "undo_store.h"

namespace {

TAppContext gPlainContext;
TAppContext* gContext = &gPlainContext;

}  // namespace

TAppContext& Context() { return *gContext; }
void SetContext(TAppContext* context) { gContext = context ? context : &gPlainContext; }

void TAppContext::ErrorBox(const std::string& message, const std::string& detail) { ShowError(message + detail); }

void TAppContext::ShowError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

TAnswer TAppContext::Ask(const std::string&, bool) { return TAnswer::No; }

bool TAppContext::PumpOne(int16_t takeNumber) {
    if (haltRequest_ != 0 && haltRequest_ == takeNumber) {
        haltRequest_ = 0;
        return true;
    }
    // A coarse clock: this runs every few frames of every long loop.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const auto now = std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) +
                                                           std::chrono::nanoseconds(ts.tv_nsec));
    if (now - lastDispatch_ >= pumpInterval_) {
        lastDispatch_ = now;
        DispatchOneEvent();
    }
    return false;
}

bool TAppContext::ActiveTakeComputingDisplay() const { return activeTake_ && activeTake_->computing; }

void TAppContext::PumpPaints() {
    if (!ActiveTakeComputingDisplay()) DispatchPaints();
}

bool TAppContext::EscapePressed() { return TakeEscapeKey(); }

void TAppContext::SetNoWindow() {
    kind_ = TWindowKind::None;
    activeTake_ = nullptr;
    activeUndo_ = nullptr;
    UpdateMenus();
}

void TAppContext::SetSampleWindow(TSample* take, TUndoStore* undo) {
    kind_ = TWindowKind::Sample;
    activeTake_ = take;
    activeUndo_ = undo;
    UpdateMenus();
}

void TAppContext::SetSpectralWindow() {
    kind_ = TWindowKind::Spectral;
    activeTake_ = nullptr;
    activeUndo_ = nullptr;
    UpdateMenus();
}

void TAppContext::SetPlaylistWindow() {
    kind_ = TWindowKind::Playlist;
    activeTake_ = nullptr;
    activeUndo_ = nullptr;
    UpdateMenus();
}

void TAppContext::UpdateMenus() {
    TMenuInputs in;
    in.kind = kind_;
    if (kind_ == TWindowKind::Sample && activeTake_) {
        in.takeEmpty = activeTake_->IsEmpty();
        in.clipboardWave = activeTake_->ClipboardFlag();
        in.activity = activeTake_->Activity();
        in.directEdit = activeTake_->DirectEdit();
        in.hasPlaylistWindow = activeTake_->HasPlaylistWindow();
    }
    if (kind_ == TWindowKind::Sample && activeUndo_) {
        in.hasUndoStore = true;
        in.undoAvailable = activeUndo_->Available();
        in.undoName = activeUndo_->OperationName();
    }
    ApplyMenuState(ComputeMenuState(in));
}

int16_t TAppContext::NewTakeNumber(const std::filesystem::path& dir) {
    for (;;) {
        if (takeCounter_ == INT16_MAX) return takeCounter_;
        ++takeCounter_;
        if (dir.empty()) return takeCounter_;
        const int fd = ::open(TDataStore::TemporaryPath(dir, takeCounter_).c_str(),
                              O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return takeCounter_;
        }
        // Another process's take (or a crashed one's, kept for recovery).
        if (errno != EEXIST) return takeCounter_;
    }
}
