#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/about_dialog.h"
#include "app/device_dialog.h"
#include "app/directories_dialog.h"
#include "app/format_dialog.h"
#include "app/preferences_dialog.h"
#include "app/properties_dialog.h"
#include "app/recovery_dialog.h"
#include "app/spect_dialog.h"
#include "app_test_support.h"
#include "core/sound_tags.h"
#include "keyboard_pass.h"
#include "ui/playlist/playlist_dialogs.h"

namespace {

using TKeyboardPassTest = TFrameTest;

TEST_F(TKeyboardPassTest, EveryDialogOfTheFrameAndThePlaylistWorksFromTheKeyboard) {
    TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    TSoundTags tags;
    const std::vector<TRecoveryRow> rows = {{"f.wav", "16-bit stereo, 44100 Hz", "0:00:02.267", "2027-01-05 01:23", ""},
                                            {"New take", "8-bit mono, 11025 Hz", "0:01:00.000", "2027-01-04 22:10",
                                             "stopped while Echo ran"}};
    const std::vector<std::function<std::unique_ptr<QDialog>()>> dialogs = {
        [&] { return std::make_unique<TPreferencesDialog>(Settings(), &Frame()); },
        [&] { return std::make_unique<TDeviceDialog>(Settings(), program_.devices, &Frame()); },
        [&] { return std::make_unique<TDirectoriesDialog>(Settings(), &Frame()); },
        [&] { return std::make_unique<TSpectDialog>(Settings(), &Frame()); },
        [&] { return std::make_unique<TFormatDialog>(AppTestContext(), TFormatDialog::kNewTemplate, format, &Frame()); },
        [&] { return std::make_unique<TAboutDialog>(&Frame()); },
        [&] { return std::make_unique<TPropertiesDialog>(tags, QStringLiteral("f.wav"), &Frame()); },
        [&] { return std::make_unique<TRecoveryDialog>(rows, &Frame()); },
        [&] { return std::make_unique<TSavePlDialog>(&Frame()); },
    };
    for (const auto& make : dialogs) {
        const std::unique_ptr<QDialog> dialog = make();
        ExpectKeyboardPass(*dialog);
    }
}

}  // namespace
