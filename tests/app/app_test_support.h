#pragma once
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/qt_app_context.h"
#include "core/settings.h"

// The desktop services with message boxes replaced by a record: errors are
// kept, questions answered from a script (No when it is empty).
class TRecordingQtContext : public TQtAppContext {
public:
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
// its exec()); fails the test when none comes within two seconds.
void WhenModal(std::function<void(QWidget*)> action);
// Clicks the push button with this control number of the dialog.
void ClickControl(QWidget* dialog, int id);

// Every test starts with default settings, no settings file and no errors.
class TAppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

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
