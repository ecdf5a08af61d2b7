#pragma once
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// A modal file dialog of the program's own (not the desktop's), so that it
// looks the same everywhere and tests can drive it: caption, starting
// directory (empty: the current one), a filter such as "*.EQ" and the
// extension added to a name typed without one. Saving asks no overwrite
// question of its own. extend, when given, adds to the dialog before it is
// shown. Empty when cancelled.
QString ChooseFile(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                   const QString& defaultSuffix, bool save, const std::function<void(QFileDialog&)>& extend = {});
