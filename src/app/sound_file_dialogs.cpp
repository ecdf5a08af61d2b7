#include "sound_file_dialogs.h"
#include "widgets/dialog_flags.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "view/settings.h"

QString OpenFileFilters() {
    return QStringLiteral("Sound files (%1);;All files (*)").arg(QString::fromLatin1(kSoundFilePatterns));
}

TSaveTypes SaveTypes() {
    TSaveTypes save;
    for (const TSoundFileTypeInfo& type : SoundFileTypes()) {
        if (!type.listed) continue;
        save.types.push_back(type.type);
        save.filters << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(type.name), QString::fromLatin1(type.patterns));
        save.suffixes << QString::fromLatin1(type.extension);
    }
    return save;
}

bool AskChannels(QWidget* parent, const std::string& fileName, int channels, TChannelChoice& choice) {
    QDialog dialog(parent, kDialogFlags);
    dialog.setObjectName(QStringLiteral("CHANNELDIALOG"));
    dialog.setWindowTitle(QStringLiteral("Channels"));
    auto* layout = new QGridLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("%1 has %2 channels; a take holds one or two. Open:")
                                     .arg(QString::fromStdString(fileName))
                                     .arg(channels)),
                      0, 0, 1, 2);
    auto* firstTwo = new QRadioButton(QStringLiteral("Channels 1 and 2"));
    auto* downmix = new QRadioButton(QStringLiteral("A downmix of all channels to stereo"));
    auto* one = new QRadioButton(QStringLiteral("One channel:"));
    auto* channel = new QSpinBox;
    firstTwo->setObjectName(QStringLiteral("firstTwo"));
    downmix->setObjectName(QStringLiteral("downmix"));
    one->setObjectName(QStringLiteral("one"));
    channel->setObjectName(QStringLiteral("channel"));
    channel->setRange(1, channels);
    firstTwo->setChecked(true);
    layout->addWidget(firstTwo, 1, 0, 1, 2);
    layout->addWidget(downmix, 2, 0, 1, 2);
    layout->addWidget(one, 3, 0);
    layout->addWidget(channel, 3, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons, 4, 0, 1, 2);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (downmix->isChecked()) choice = {TChannelPick::Downmix, 0};
    else if (one->isChecked()) choice = {TChannelPick::One, channel->value() - 1};
    else choice = {TChannelPick::FirstTwo, 0};
    return true;
}

TImportOptions DesktopImportOptions(const TSettings& settings, QWidget* parent) {
    TImportOptions options;
    options.dither = settings.ditherOnImport;
    // The callback keeps the bare parent pointer, so the parent has to outlive every use of the
    // returned options.
    options.askChannels = [parent](const std::string& name, int channels, TChannelChoice& choice) {
        return AskChannels(parent, name, channels, choice);
    };
    return options;
}

bool AskQuality(QWidget* parent, TSoundFileType type, double& quality) {
    bool ok = false;
    // The dialog works in whole tenths, and adding 0.5 rounds to the nearest: 0.37 gives int(4.2)
    // = 4, which comes back as 0.4 when confirmed.
    const int value = QInputDialog::getInt(parent, QStringLiteral("Quality"),
                                           QStringLiteral("Quality of the %1 file (0 smallest, 10 best):")
                                               .arg(QString::fromLatin1(TypeInfo(type).name)),
                                           int(quality * 10 + 0.5), 0, 10, 1, &ok);
    if (ok) quality = value / 10.0;
    return ok;
}
