#pragma once
#include <QCoreApplication>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/program_parts.h"
#include "effects/plugin_catalog.h"
#include "app/window_commands.h"
#include "core/wave_device.h"
#include "effects/effect_settings.h"
#include "ui/playlist/qt_playlist_events.h"
#include "view/settings.h"
#include "widgets/qt_app_context.h"
#include "widgets/qt_clipboard.h"

// The desktop services with message boxes replaced by a record: errors are
// kept, questions answered from a script (No when it is empty).
class TRecordingQtContext : public TQtAppContext {
public:
    TRecordingQtContext() : TQtAppContext(*QCoreApplication::instance()) {}

    std::vector<std::string> errors;
    std::deque<TAnswer> answers;
    std::vector<std::string> questions;
    TAnswer Ask(const std::string& question, bool withCancel) override;

protected:
    void ShowError(const std::string& text) override { errors.push_back(text); }
};

TRecordingQtContext& AppTestContext();
void SetAppTestContext(TRecordingQtContext* context);

// Runs action on the next modal dialog as soon as it is shown (from inside
// its exec()); fails the test when none comes within a generous bound (the
// 60 s of the test's own timeout would otherwise end it with nothing said).
void WhenModal(std::function<void(QWidget*)> action);
// Clicks the push button with this control number of the dialog.
void ClickControl(QWidget* dialog, int id);
// The text a control of the dialog shows: a label's, or a value field's
// without its unit; "<none>" when there is no such control.
QString ControlText(const QWidget* dialog, int id);

// No sound devices, or those a test puts in (also after its frame was made).
class TTestDevices : public TWaveDeviceServices {
public:
    TWaveDeviceServices* use = nullptr;

    int InputDeviceCount() override { return Used().InputDeviceCount(); }
    int OutputDeviceCount() override { return Used().OutputDeviceCount(); }
    std::string InputDeviceName(int device) override { return Used().InputDeviceName(device); }
    std::string OutputDeviceName(int device) override { return Used().OutputDeviceName(device); }
    TWaveResult OpenInput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                          std::unique_ptr<TWaveInDevice>& opened) override {
        return Used().OpenInput(device, format, sink, transfer, opened);
    }
    TWaveResult OpenOutput(int device, const TPcmFormat& format, TWaveNotifySink& sink, uint32_t transfer,
                           std::unique_ptr<TWaveOutDevice>& opened) override {
        return Used().OpenOutput(device, format, sink, transfer, opened);
    }
    TWaveResult GetOutputVolume(int device, uint32_t& volume) override { return Used().GetOutputVolume(device, volume); }
    TWaveResult SetOutputVolume(int device, uint32_t volume) override { return Used().SetOutputVolume(device, volume); }

private:
    TWaveDeviceServices& Used() { return use ? *use : none_; }
    TNoWaveDevices none_;
};

// The program's window commands, or those a test puts in.
class TTestCommands : public TWindowCommands {
public:
    TWindowCommands* use = nullptr;

    bool Run(TSampleWindow& window, TCommand command) override {
        return use ? use->Run(window, command) : TWindowCommands::Run(window, command);
    }
    bool AskMixLevels(TSampleWindow& window, double& takeVolume, double& clipboardVolume) override {
        return use ? use->AskMixLevels(window, takeVolume, clipboardVolume)
                   : TWindowCommands::AskMixLevels(window, takeVolume, clipboardVolume);
    }
    TSampleWindow::TLiveAnalyzer OpenAnalyzer(TSampleWindow& window, std::function<void()> closed) override {
        return use ? use->OpenAnalyzer(window, std::move(closed)) : TWindowCommands::OpenAnalyzer(window, std::move(closed));
    }
};

// What a test's frame and windows are handed, fresh for every test.
struct TTestProgram {
    TSettings settings;
    TEffectSettings effectSettings;
    TTestDevices devices;
    TQtPlayListEvents playlistEvents;
    TTestCommands commands;
    // The test's own plug-in cache in its settings directory.
    TPluginCatalog plugins{SettingsPath().parent_path() / kPluginCacheName};
    TClipboardWatcher clipboardWatcher;

    TProgramParts Parts() {
        return {AppTestContext(), settings, effectSettings, devices,
                playlistEvents,   commands, plugins,        clipboardWatcher};
    }
};

// Every test starts with default settings, no settings file and no errors.
class TAppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TSettings& Settings() { return program_.settings; }
    TProgramParts Parts() { return program_.Parts(); }

    TTestProgram program_;
};

// The kind of the frame's active child, None when there is none.
TWindowKind ActiveKind(const TMainFrame& frame);

// A frame in the state after start, shown.
class TFrameTest : public TAppTest {
protected:
    void SetUp() override;
    void TearDown() override;
    TMainFrame& Frame() { return *frame_; }
    // File New confirmed with the proposed format.
    void NewTake();

private:
    std::unique_ptr<TMainFrame> frame_;
};
