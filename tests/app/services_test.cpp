#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include "widgets/qt_app_context.h"
#include "app/single_instance.h"
#include "app_test_support.h"

namespace {

// A window that counts the keys reaching it.
class TKeyCounter : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST(ServicesTest, EscapePressedTakesAnEscapeAndDispatchesOtherKeys) {
    TKeyCounter window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TRecordingQtContext& context = AppTestContext();
    QTest::qWait(20);
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    EXPECT_FALSE(context.EscapePressed());
    EXPECT_EQ(window.keys, 1);
    QTest::qWait(20);
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(context.EscapePressed());
    EXPECT_EQ(window.keys, 1);
    QTest::qWait(20);
    EXPECT_FALSE(context.EscapePressed());
}

TEST(ServicesTest, PumpOneReportsAHaltOnceThenDispatches) {
    TRecordingQtContext& context = AppTestContext();
    context.SetPumpInterval(std::chrono::nanoseconds(0));
    TKeyCounter window;
    context.RequestHalt(7);
    EXPECT_FALSE(context.PumpOne(6));
    EXPECT_TRUE(context.PumpOne(7));
    EXPECT_EQ(context.HaltRequest(), 0);
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    EXPECT_FALSE(context.PumpOne(7));
    EXPECT_EQ(window.keys, 1);
    context.SetPumpInterval(std::chrono::milliseconds(15));
}

// A window that counts its paints.
class TPaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(ServicesTest, PumpPaintsDeliversPendingRepaintsOnly) {
    TPaintCounter window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const int before = window.paints;
    window.update();
    TKeyCounter other;
    QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c"));
    AppTestContext().PumpPaints();
    EXPECT_EQ(window.paints, before + 1);
    EXPECT_EQ(other.keys, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(other.keys, 1);
}

TEST(ServicesTest, ErrorBoxIsAStopBoxCaptionedTamsora) {
    // The real services object, not the recording one.
    TQtAppContext context(*QCoreApplication::instance());
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModal([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    context.ErrorBox("Cannot write to ", "/tmp/x.wav");
    EXPECT_EQ(caption, QStringLiteral("Tamsora"));
    EXPECT_EQ(text, QStringLiteral("Cannot write to /tmp/x.wav"));
    EXPECT_EQ(icon, QMessageBox::Critical);

    WhenModal([](QWidget* widget) { qobject_cast<QMessageBox*>(widget)->button(QMessageBox::Cancel)->click(); });
    EXPECT_EQ(context.Ask("TAKE1 has changed, save?", true), TAnswer::Cancel);
    WhenModal([](QWidget* widget) { qobject_cast<QMessageBox*>(widget)->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(context.Ask("Overwrite recorded section?", false), TAnswer::Yes);
}

TEST(ServicesTest, SecondInstanceIsRefusedAndHandsItsFileOver) {
    QTemporaryDir dir;
    TSingleInstance first(dir.path());
    ASSERT_TRUE(first.Acquire());
    QSignalSpy received(&first, &TSingleInstance::FileHandedOver);

    TSingleInstance second(dir.path());
    EXPECT_FALSE(second.Acquire());
    bool handedOver = false;
    std::thread client(
        [&] { handedOver = second.HandOver({QStringLiteral("/music/a take.wav"), QStringLiteral("/music/b.flac")}); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 5000));
    client.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("/music/a take.wav"));
    EXPECT_EQ(received.at(1).at(0).toString(), QStringLiteral("/music/b.flac"));
}

TEST(ServicesTest, HandOverFailsWithoutARunningInstance) {
    QTemporaryDir dir;
    TSingleInstance lone(dir.path());
    EXPECT_FALSE(lone.HandOver({QStringLiteral("/x.wav")}));
}

TEST(ServicesTest, LockOfAFinishedInstanceIsTakenOver) {
    QTemporaryDir dir;
    {
        TSingleInstance first(dir.path());
        ASSERT_TRUE(first.Acquire());
    }
    TSingleInstance next(dir.path());
    EXPECT_TRUE(next.Acquire());
}

}  // namespace
