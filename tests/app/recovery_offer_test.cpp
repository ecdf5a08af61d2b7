#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/sample_window.h"
#include "app_test_support.h"
#include "core/file_transfer.h"
#include "view/settings.h"
#include "core/temp_dir.h"
#include "core/wave_header.h"
#include "test_support.h"

namespace {

const TPcmFormat kStereo16 = TPcmFormat::Make(44100, 16, 2);

class RecoveryOfferTest : public TFrameTest {
protected:
    void SetUp() override {
        TFrameTest::SetUp();
        orphan_ = PrivateTempDir(Settings().temporaryDir) / "DATA901.TMP";
        // As a crash leaves it: the header still says 0 bytes.
        auto image = MakeWaveImage(kStereo16, RampSamples(3000, 2));
        BuildWaveHeader(image.data(), kStereo16, 0);
        WriteFileBytes(orphan_, image);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(orphan_, ignored);
        TFrameTest::TearDown();
    }
    std::filesystem::path orphan_;
};

TEST_F(RecoveryOfferTest, YesReopensTheTakeAsAnUnsavedCopy) {
    AppTestContext().answers = {TAnswer::Yes};
    Frame().OfferRecoveredTakes();
    ASSERT_EQ(Frame().SampleWindows().size(), 1);
    TSampleWindow* window = Frame().SampleWindows().front();
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("(recovered)"))) << window->windowTitle().toStdString();
    EXPECT_EQ(TakeSamples(window->Take()), RampSamples(3000, 2));
    EXPECT_TRUE(window->Take().IsModified());
    EXPECT_TRUE(window->FileName().empty());
    EXPECT_FALSE(FileExists(orphan_));
}

TEST_F(RecoveryOfferTest, NoRemovesIt) {
    AppTestContext().answers = {TAnswer::No};
    Frame().OfferRecoveredTakes();
    EXPECT_TRUE(Frame().SampleWindows().isEmpty());
    EXPECT_FALSE(FileExists(orphan_));
}

}  // namespace
