#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "widgets/qt_app_context.h"
#include "app/single_instance.h"
#include "app_test_support.h"
#include "test_support.h"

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
    // The key is posted after the wait, not before, because qWait() runs the event loop and would
    // deliver it itself. 20 ms is also longer than the 15 ms pump interval that the next test puts
    // back.
    QTest::qWait(20);
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    EXPECT_FALSE(context.EscapePressed());
    // No event loop ran since the key was posted, so EscapePressed() itself must have dispatched
    // it.
    EXPECT_EQ(window.keys, 1);
    QTest::qWait(20);
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(context.EscapePressed());
    // Still 1: the Escape was taken by the call and did not reach the window.
    EXPECT_EQ(window.keys, 1);
    QTest::qWait(20);
    // An Escape is reported once, so the second call finds none.
    EXPECT_FALSE(context.EscapePressed());
}

TEST(ServicesTest, PumpOneReportsAHaltOnceThenDispatches) {
    TRecordingQtContext& context = AppTestContext();
    // With no interval the pump calls below can follow each other without waits. The context is
    // shared by the tests, so the last line sets 15 ms again.
    context.SetPumpInterval(std::chrono::nanoseconds(0));
    TKeyCounter window;
    context.RequestHalt(7);
    // The halt is meant for 7. Asking for 6 returns false and leaves it pending; asking for 7
    // returns true and resets the request to 0.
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
    // Flushes paints left over from showing the window, so that the count taken next is a settled
    // base.
    QCoreApplication::processEvents();
    const int before = window.paints;
    // update() only schedules a paint. Now a repaint and a key are both pending, and PumpPaints()
    // may deliver just the first.
    window.update();
    TKeyCounter other;
    QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c"));
    AppTestContext().PumpPaints();
    EXPECT_EQ(window.paints, before + 1);
    EXPECT_EQ(other.keys, 0);
    // The key was held back, not dropped: ordinary event processing still delivers it.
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
    // HandOver() runs on a second thread while this one runs the event loop in which the first
    // instance receives the files. The flag is read only after join(), so the two threads do not
    // race for it.
    std::thread client(
        [&] { handedOver = second.HandOver({QStringLiteral("/music/a take.wav"), QStringLiteral("/music/b.flac")}); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 5000));
    client.join();
    EXPECT_TRUE(handedOver);
    // Each file arrives as a signal of its own, in list order, and the space in the name survives.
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
        // The inner block destroys the first instance, which gives up its lock before the next one
        // asks for it.
        TSingleInstance first(dir.path());
        ASSERT_TRUE(first.Acquire());
    }
    TSingleInstance next(dir.path());
    EXPECT_TRUE(next.Acquire());
}

struct TPrivateDirCase {
    const char* what;
    mode_t runtimeMode;  // 0: XDG_RUNTIME_DIR unset
    // What lies at TMPDIR/tamsora-<uid> before: 0 nothing, 'o' another
    // user's directory, 'w' a directory open to all, 'l' a link to the caller's directory.
    char prepared;
    const char* expected;  // "runtime", "own" (TMPDIR/tamsora-<uid>) or "" (no hand-over)
};

// The lock and the socket never lie where another user could have put
// them; without such a place the program runs without hand-over.
TEST(ServicesTest, HandOverLivesOnlyInAPrivateDirectory) {
    const TPrivateDirCase cases[] = {
        {"a private runtime directory", 0700, 0, "runtime"},
        {"no runtime directory", 0, 0, "own"},
        {"a runtime directory open to all", 0777, 0, "own"},
        {"no runtime directory, another user's in TMPDIR", 0, 'o', ""},
        {"no runtime directory, an open one in TMPDIR", 0, 'w', ""},
        {"no runtime directory, a link in TMPDIR", 0, 'l', ""},
    };
    for (const TPrivateDirCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir runtime, temporary, elsewhere;
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), c.runtimeMode ? c.runtimeMode : 0700), 0);
        const QString own = temporary.path() + QStringLiteral("/tamsora-%1").arg(::getuid());
        const QByteArray ownName = QFile::encodeName(own);
        if (c.prepared == 'o' || c.prepared == 'w') {
            ASSERT_EQ(::mkdir(ownName.constData(), 0700), 0);
            if (c.prepared == 'o') ASSERT_EQ(::chown(ownName.constData(), 12345, gid_t(-1)), 0) << "the tests run as root";
            else ASSERT_EQ(::chmod(ownName.constData(), 0777), 0);
        } else if (c.prepared == 'l') {
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), ownName.constData()), 0);
        }
        const QByteArray runtimeName = QFile::encodeName(runtime.path()), temporaryName = QFile::encodeName(temporary.path());
        // An empty XDG_RUNTIME_DIR counts as none.
        TScopedEnvironment environment({{"XDG_RUNTIME_DIR", c.runtimeMode ? runtimeName.toStdString() : ""},
                                        {"TMPDIR", temporaryName.toStdString()}});
        const QString expected = std::string(c.expected) == "runtime" ? runtime.path()
                                 : std::string(c.expected) == "own"   ? own
                                                                      : QString();
        EXPECT_EQ(TSingleInstance::PrivateDirectory(), expected);
        TSingleInstance first, second;
        EXPECT_TRUE(first.Acquire());
        if (expected.isEmpty()) {
            EXPECT_TRUE(second.Acquire());
            EXPECT_FALSE(second.HandOver({QStringLiteral("/x.wav")}));
        } else {
            EXPECT_TRUE(first.SocketPath().startsWith(expected + QLatin1Char('/')));
            EXPECT_FALSE(second.Acquire());
        }
    }
}

}  // namespace
