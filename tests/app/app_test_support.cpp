/*
 * Supports desktop tests that drive real windows and dialogs without a user. One recording
 * context, set before the first test, serves them all, so SetUp clears its records each time.
 * Dialogs block their caller, so the code answering one is scheduled with WhenModal before the
 * call that opens it.
 */
#include <gtest/gtest.h>

#include "app_test_support.h"

#include "widgets/frame_child.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "widgets/control_names.h"

namespace {

TRecordingQtContext* gContext = nullptr;

}  // namespace

TAnswer TRecordingQtContext::Ask(const std::string& question, bool) {
    questions.push_back(question);
    // The question is recorded either way; with one scripted answer, a second question gets No.
    if (answers.empty()) return TAnswer::No;
    const TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

TRecordingQtContext& AppTestContext() { return *gContext; }
void SetAppTestContext(TRecordingQtContext* context) { gContext = context; }

void WhenModal(std::function<void(QWidget*)> action) {
    // Polls every 10 ms; the timer keeps firing inside the dialog's own event loop while the test
    // is blocked there.
    auto* timer = new QTimer;
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the action, so a dialog opened by it cannot trigger it again.
            // Deletion is deferred because the running lambda belongs to the timer's connection.
            timer->deleteLater();
            timer->stop();
            action(modal);
        } else if (waited->elapsed() > 45000) {
            timer->deleteLater();
            timer->stop();
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
    timer->start(10);
}

void ClickControl(QWidget* dialog, int id) {
    QAbstractButton* button = FindControl<QAbstractButton>(dialog, id);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_NE(button, nullptr) << "control " << id;
    button->click();
}

QString ControlText(const QWidget* dialog, int id) {
    if (const QLabel* label = FindControl<QLabel>(dialog, id)) return label->text();
    if (const QAbstractSpinBox* field = FindControl<QAbstractSpinBox>(dialog, id)) {
        // The text without its unit, as the spin box gives it back.
        QString text = field->text();
        if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(field)) text = spin->cleanText();
        return text;
    }
    return QStringLiteral("<none>");
}

void TAppTest::SetUp() {
    std::error_code ignored;
    // Removed before a derived fixture builds its frame; a missing file is no error.
    std::filesystem::remove(SettingsPath(), ignored);
    AppTestContext().errors.clear();
    AppTestContext().answers.clear();
    AppTestContext().questions.clear();
    // Sample windows read the clipboard: no test starts with another's wave data.
    QGuiApplication::clipboard()->clear();
}

void TAppTest::TearDown() { AppTestContext().SetFrame(nullptr); }

void TFrameTest::SetUp() {
    TAppTest::SetUp();
    frame_ = std::make_unique<TMainFrame>(AppTestContext(), Parts());
    frame_->show();
    AppTestContext().SetFrame(frame_.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
}

void TFrameTest::TearDown() {
    frame_->MdiArea().closeAllSubWindows();
    // Deferred deletions run now, while the frame that the closed windows belonged to still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame_.reset();
    TAppTest::TearDown();
}

void TFrameTest::NewTake() {
    WhenModal([](QWidget* dialog) { ClickControl(dialog, 1); });
    ASSERT_TRUE(Frame().NewFile());
}

TWindowKind ActiveKind(const TMainFrame& frame) {
    const TFrameChild* child = frame.ActiveChild();
    return child ? child->MenuInputs().kind : TWindowKind::None;
}
