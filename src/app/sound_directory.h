#pragma once
#include <QString>

class TMessages;
struct TSettings;

// Where the sound file dialogs start: the default sound directory of the
// settings, or Qt's choice when it is empty or cannot be entered (after the
// message). The program's own working directory stays as it is.
QString SoundDialogStart(TMessages& messages, const TSettings& settings);
