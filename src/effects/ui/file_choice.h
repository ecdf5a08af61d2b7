#pragma once
#include <QString>

class QWidget;

// A modal file dialog of the program's own (not the desktop's), so that it
// looks the same everywhere and tests can drive it: caption, starting
// directory (empty: the current one), a filter such as "*.EQ" and the
// extension added to a name typed without one. Saving asks no overwrite
// question of its own. Empty when cancelled.
QString ChooseFile(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                   const QString& defaultSuffix, bool save);
