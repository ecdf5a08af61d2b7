#pragma once

class QWidget;
class TSample;
struct TPluginChoice;

// Effects > Plug-ins…: the plug-in list, then the chosen plug-in's dialog
// with its values of the last use (or its defaults) at the take's rate. On
// OK of both the choice is in out and the plug-in is noted in tamso.ini as
// recently used, with its values; false when either dialog was cancelled.
bool ChoosePluginAndValues(QWidget* parent, const TSample& take, TPluginChoice& out);
