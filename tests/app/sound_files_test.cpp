// Sample windows over sound files that are not plain WAVE files: what the
// caption says, the channel question, Save, Save As and Export in other types.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QInputDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "widgets/control_names.h"
#include "app/format_dialog.h"
#include "app/main_frame.h"
#include "core/sample.h"
#include "view/settings.h"
#include "core/temp_dir.h"
#include "formats/sound_writer.h"
#include "sample_window_fixture.h"

namespace fs = std::filesystem;

namespace {

// Makes input files with sox and examines written files with soxi, so the program's own readers do
// not vouch for its writers. Both tools must be installed in /usr/bin.
class SoundFileWindowTest : public TSampleWindowTest {
protected:
    // A file sox makes: two tones, 0.2 s.
    fs::path Sox(const std::string& name, const std::vector<std::string>& format) {
        // -D switches off dither and -n stands for an empty input, so the sound comes from the
        // synth effect alone.
        std::vector<std::string> args = {"/usr/bin/sox", "-D", "-n"};
        args.insert(args.end(), format.begin(), format.end());
        for (const char* a : {"synth", "0.2", "sine", "440", "sine", "660", "gain", "-3"}) args.push_back(a);
        // sox wants the output file after its format options and before the effects. The effects
        // above are 8 arguments, so the name goes in 8 places before the end; a change to that
        // list must change this number too.
        args.insert(args.end() - 8, (*dir_ / name).string());
        const TProgramRun run = RunProgram(args, dir_->Path());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return *dir_ / name;
    }
    // The flag is the letter of a soxi option: t for the type, r for the rate, b for the bits, s
    // for the samples per channel. Line ends are cut from the output so that it can be compared as
    // it is.
    std::string Soxi(const std::string& flag, const fs::path& file) {
        std::string out = RunProgram({"/usr/bin/soxi", "-" + flag, file.string()}, dir_->Path()).out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
};

// On the next file dialog: selects the filter that starts with filterStart
// (none: keeps the proposed one), types name and accepts.
void ChooseFile(const fs::path& name, const QString& filterStart = {}, QStringList* filters = nullptr) {
    // The handler runs after this function has returned, so it holds copies of the arguments. The
    // list behind the filters pointer must still exist when the dialog opens.
    WhenModal([=](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        if (filters) *filters = files->nameFilters();
        if (!filterStart.isEmpty())
            for (const QString& filter : files->nameFilters())
                if (filter.startsWith(filterStart)) {
                    files->selectNameFilter(filter);
                    // selectNameFilter() does not send this signal, which Qt sends for a choice
                    // made by the user, so it is sent by hand for code that listens to it.
                    emit files->filterSelected(filter);
                }
        // This is the object name of the name field in Qt's own file dialog. A native dialog of
        // the platform has no such child.
        auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(name.string()));
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // still runs the file dialog's version.
        static_cast<QDialog*>(files)->accept();
    });
}

TEST_F(SoundFileWindowTest, TheCaptionAndTheInfoLineSayWhatTheFileHolds) {
    TSampleWindow& window = OpenFile(Sox("song.flac", {"-r", "96000", "-b", "24", "-c", "2"}));
    ASSERT_TRUE(window.Valid());
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("song.flac \u2014 FLAC 24-bit 96000 Hz, opened as 16-bit"));
    EXPECT_EQ(window.Take().Format(), TPcmFormat::Make(96000, 16, 2));
    // The "*" of a change follows the name, before the description.
    window.HandleCommand(TCommand::Mute);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("song.flac* \u2014 FLAC 24-bit 96000 Hz, opened as 16-bit"));
    // Closing a changed take names the file, not the description.
    AppTestContext().answers = {TAnswer::No};
    EXPECT_TRUE(window.close());
    ASSERT_EQ(AppTestContext().questions.size(), 1u);
    EXPECT_EQ(AppTestContext().questions[0], "song.flac has changed, save?");
}

TEST_F(SoundFileWindowTest, MoreThanTwoChannelsAskWhichToKeep) {
    const fs::path file = Sox("six.wav", {"-r", "8000", "-b", "16", "-c", "6"});
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("CHANNELDIALOG"));
        auto* first = dialog->findChild<QRadioButton*>(QStringLiteral("firstTwo"));
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isChecked());
        dialog->findChild<QRadioButton*>(QStringLiteral("one"))->setChecked(true);
        dialog->findChild<QSpinBox*>(QStringLiteral("channel"))->setValue(6);
        qobject_cast<QDialog*>(dialog)->accept();
    });
    TSampleWindow& window = OpenFile(file);
    ASSERT_TRUE(window.Valid());
    EXPECT_EQ(window.Take().Format().channels, 1);
    EXPECT_EQ(window.windowTitle(),
              QString::fromUtf8("six.wav \u2014 WAVE 16-bit 8000 Hz, 6 channels, opened as mono from channel 6"));
    window_.reset();

    WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    const fs::path temp = PrivateTempDir(Settings().temporaryDir, AppTestContext());
    TSampleWindow cancelled(Parts(), TPcmFormat{}, file, QStringLiteral("six.wav"), ClaimTestTakeNumber(temp), temp,
                            nullptr);
    EXPECT_FALSE(cancelled.Valid());
    EXPECT_TRUE(AppTestContext().errors.empty());
}

TEST_F(SoundFileWindowTest, SaveWritesBackOnlyWhatKeepsEverything) {
    // A 16-bit FLAC file is written back as FLAC.
    const fs::path flac = Sox("keep.flac", {"-r", "44100", "-b", "16", "-c", "2"});
    TSampleWindow& window = OpenFile(flac);
    window.Take().Mark().Push(0, 100);
    window.HandleCommand(TCommand::Mute);
    // No file dialog is prepared here: Save has to write to the file the take came from without
    // asking.
    window.HandleCommand(TCommand::Save);
    EXPECT_FALSE(window.Take().IsModified());
    EXPECT_EQ(Soxi("t", flac), "flac");
    EXPECT_EQ(Soxi("s", flac), std::to_string(window.Take().Length()));
    EXPECT_TRUE(AppTestContext().errors.empty());
    window_.reset();

    // A 24-bit one would lose bits: Save asks for a name, proposing FLAC.
    const fs::path deep = Sox("deep.flac", {"-r", "44100", "-b", "24", "-c", "2"});
    // Kept to prove that saving under the new name leaves the 24-bit file untouched to the byte.
    const std::vector<uint8_t> before = ReadFileBytes(deep);
    TSampleWindow& second = OpenFile(deep);
    QStringList filters;
    // No filter is named, so the proposed one stays. The typed name has no extension, and the
    // .flac found below shows that FLAC was proposed.
    ChooseFile(*dir_ / "deep-16", {}, &filters);
    second.HandleCommand(TCommand::Save);
    EXPECT_EQ(filters, (QStringList{"WAVE (*.wav)", "FLAC (*.flac)", "Ogg Vorbis (*.ogg *.oga)", "Opus (*.opus)",
                                    "MP3 (*.mp3)", "AIFF (*.aif *.aiff)"}));
    EXPECT_EQ(second.FileName(), *dir_ / "deep-16.flac");
    EXPECT_EQ(Soxi("b", *dir_ / "deep-16.flac"), "16");
    EXPECT_EQ(ReadFileBytes(deep), before);
    // From now on the take comes from a 16-bit FLAC file, which Save writes back.
    EXPECT_EQ(second.windowTitle(), QStringLiteral("deep-16.flac"));
}

TEST_F(SoundFileWindowTest, PropertiesEditTheTagsThatSaveWrites) {
    const fs::path flac = Sox("tagged.flac", {"-r", "44100", "-b", "16", "-c", "2"});
    TSampleWindow& window = OpenFile(flac);
    // Cancel changes nothing.
    WhenModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("title"))->setText(QStringLiteral("Not this"));
        qobject_cast<QDialog*>(dialog)->reject();
    });
    window.HandleCommand(TCommand::Properties);
    EXPECT_FALSE(window.Take().IsModified());
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("PROPERTIESDIALOG"));
        // The file's own tags are shown: sox leaves a comment.
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("comment"))->text(), QStringLiteral("Processed by SoX"));
        dialog->findChild<QLineEdit*>(QStringLiteral("title"))->setText(QString::fromUtf8("Edited tïtle"));
        qobject_cast<QDialog*>(dialog)->accept();
    });
    window.HandleCommand(TCommand::Properties);
    EXPECT_TRUE(window.Take().IsModified());
    window.HandleCommand(TCommand::Save);
    EXPECT_FALSE(window.Take().IsModified());
    const std::string tags = RunProgram({"/usr/bin/metaflac", "--export-tags-to=-", flac.string()}, dir_->Path()).out;
    EXPECT_NE(tags.find("title=Edited tïtle\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("comment=Processed by SoX\n"), std::string::npos) << tags;
    EXPECT_TRUE(AppTestContext().errors.empty());
}

TEST_F(SoundFileWindowTest, SaveAsTakesTheChosenTypesLowerCaseExtension) {
    TSampleWindow& window = Open(TPcmFormat::Make(22050, 16, 1), RampSamples(2000, 1));
    // Without a chosen filter the type is WAVE, which adds .wav to the typed name.
    ChooseFile(*dir_ / "out-rec1");
    window.HandleCommand(TCommand::SaveAs);
    EXPECT_EQ(window.FileName(), *dir_ / "out-rec1.wav");
    EXPECT_TRUE(fs::exists(*dir_ / "out-rec1.wav"));

    // The same name with another type gives another file, so the .wav written before is not
    // replaced.
    ChooseFile(*dir_ / "out-rec1", QStringLiteral("AIFF"));
    window.HandleCommand(TCommand::SaveAs);
    EXPECT_EQ(Soxi("t", *dir_ / "out-rec1.aiff"), "aiff");

    // A lossy type asks its quality.
    ChooseFile(*dir_ / "small", QStringLiteral("Ogg"));
    // Save As shows two dialogs one after the other, the file dialog and then the quality, so
    // their handlers are prepared in that order.
    WhenModal([](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->intValue(), 5);
        input->setIntValue(2);
        input->accept();
    });
    window.HandleCommand(TCommand::SaveAs);
    EXPECT_EQ(Soxi("t", *dir_ / "small.ogg"), "vorbis");
    EXPECT_FALSE(window.Take().IsModified());
}

TEST_F(SoundFileWindowTest, ExportOffersTypesQualityAndHighQualityResampling) {
    TSampleWindow& window = Open(TPcmFormat::Make(44100, 16, 2), RampSamples(4410, 2));
    // Export asks for the format first and for the file name second, hence the order of this
    // handler and ChooseFile().
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("EXPORTFORMATDIALOG"));
        auto* type = FindControl<QComboBox>(dialog, 109);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->currentText(), QStringLiteral("WAVE"));
        // WAVE has no quality to set, so that field is off until a lossy type is chosen.
        EXPECT_FALSE(FindControl<QSpinBox>(dialog, 110)->isEnabled());
        EXPECT_TRUE(FindControl<QCheckBox>(dialog, 111)->isChecked());
        EXPECT_EQ(FindControl<QCheckBox>(dialog, 111)->text(), QStringLiteral("High-quality resampling"));
        type->setCurrentIndex(type->findText(QStringLiteral("FLAC")));
        SetChecked(dialog, 117, true);  // 96000 Hz
        qobject_cast<QDialog*>(dialog)->accept();
    });
    ChooseFile(*dir_ / "up");
    window.HandleCommand(TCommand::Export);
    EXPECT_EQ(Soxi("t", *dir_ / "up.flac"), "flac");
    EXPECT_EQ(Soxi("r", *dir_ / "up.flac"), "96000");
    // The take has 4410 frames at 44100 Hz, or 0.1 s, which makes 9600 frames at 96000 Hz. The
    // resampler may be off by up to 2 at the ends.
    EXPECT_NEAR(std::stod(Soxi("s", *dir_ / "up.flac")), 4410 * 96000.0 / 44100, 2);
}

TEST_F(SoundFileWindowTest, TheNewDialogHasNoFileOptions) {
    TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    TFormatDialog dialog(AppTestContext(), TFormatDialog::kNewTemplate, format, nullptr);
    EXPECT_FALSE(FindControl<QComboBox>(&dialog, 109)->isVisibleTo(&dialog));
    TWriteChoice choice;
    TFormatDialog exportDialog(AppTestContext(), TFormatDialog::kExportTemplate, format, nullptr, &choice);
    auto* type = FindControl<QComboBox>(&exportDialog, 109);
    EXPECT_TRUE(type->isVisibleTo(&exportDialog));
    type->setCurrentIndex(type->findText(QStringLiteral("MP3")));
    // Lossy files have a quality and no bits.
    EXPECT_TRUE(FindControl<QSpinBox>(&exportDialog, 110)->isEnabled());
    EXPECT_FALSE(FindControl<QRadioButton>(&exportDialog, 102)->isEnabled());
}

class SoundFileFrameTest : public TFrameTest {};

TEST_F(SoundFileFrameTest, OpenListsEverySoundFileAndEveryNamedFileOpens) {
    QStringList filters;
    WhenModal([&](QWidget* dialog) {
        filters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    Frame().RunCommand(TCommand::Open);
    EXPECT_EQ(filters, (QStringList{"Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.w64 *.rf64 *.caf)",
                                    "All files (*)"}));

    TTempDir dir;
    for (const char* name : {"one.flac", "two.ogg", "three.wav", "four.flac"})
        ASSERT_EQ(RunProgram({"/usr/bin/sox", "-n", "-r", "8000", "-b", "16", "-c", "1", (dir / name).string(), "synth",
                              "0.1", "sine", "440"},
                             dir.Path())
                      .exitCode,
                  0);
    for (const char* name : {"one.flac", "two.ogg", "three.wav"})
        Frame().OpenCommandLineFile(QString::fromStdString((dir / name).string()));
    EXPECT_EQ(Frame().SampleWindows().size(), 3);
    // The status line says what the file opened last came from; a plain WAVE file needs no word.
    EXPECT_EQ(Frame().StatusLine().Text(), "Tamsora");
    EXPECT_TRUE(Frame().OpenFile(dir / "four.flac"));
    EXPECT_EQ(Frame().StatusLine().Text(), "four.flac \u2014 FLAC 16-bit 8000 Hz");
    EXPECT_TRUE(AppTestContext().errors.empty());
}

// Save As (Ctrl+Shift+S) starts in the file's folder with its name filled
// in, and the filter follows the extension as it is typed.
TEST_F(SoundFileFrameTest, SaveAsStartsAtTheFileAndItsFilterFollowsTheTypedExtension) {
    TTempDir dir, elsewhere;
    Settings().defSoundDir = elsewhere.Path().string();
    const fs::path file = dir / "take.wav";
    WriteFileBytes(file, MakeWaveImage(TPcmFormat::Make(22050, 16, 1), RampSamples(2000, 1)));
    ASSERT_TRUE(Frame().OpenFile(file));
    TSampleWindow& window = *Frame().SampleWindows().front();
    QString shown, name, filterAfterTyping;
    WhenModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        shown = files->directory().absolutePath();
        auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        name = edit->text();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("copy.flac"));
        filterAfterTyping = files->selectedNameFilter();
        static_cast<QDialog*>(files)->accept();
    });
    QApplication::setActiveWindow(&Frame());
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown.toStdString(), dir.Path().string());
    EXPECT_EQ(name, QStringLiteral("take.wav"));
    EXPECT_TRUE(filterAfterTyping.startsWith(QStringLiteral("FLAC"))) << filterAfterTyping.toStdString();
    EXPECT_EQ(RunProgram({"/usr/bin/soxi", "-t", (dir / "copy.flac").string()}, dir.Path()).out, "flac\n");
    EXPECT_EQ(window.FileName(), dir / "copy.flac");
}

}  // namespace
