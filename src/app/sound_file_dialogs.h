#pragma once
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "formats/sound_file_type.h"
#include "formats/sound_import.h"

class QWidget;
struct TSettings;

// The Open dialog's filters: every sound file Tamsora opens, and all files.
QString OpenFileFilters();

// The types Save As and Export offer, with their file dialog filters
// ("FLAC (*.flac)") and default suffixes ("flac").
struct TSaveTypes {
    std::vector<TSoundFileType> types;
    QStringList filters;
    QStringList suffixes;
};
TSaveTypes SaveTypes();

// Which channels of a file of more than two channels to keep: the modal
// "CHANNELDIALOG" with the first two proposed; false when cancelled.
bool AskChannels(QWidget* parent, const std::string& fileName, int channels, TChannelChoice& choice);

// How the desktop opens files: dithered as the "DitherOnImport" setting
// says, channels asked with AskChannels.
TImportOptions DesktopImportOptions(const TSettings& settings, QWidget* parent);

// The quality (0 … 1) of a lossy file, asked in a small modal dialog;
// false when cancelled.
bool AskQuality(QWidget* parent, TSoundFileType type, double& quality);
