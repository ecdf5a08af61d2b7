#pragma once
#include <filesystem>
#include <functional>
#include <string>

struct TClipReport;
class TClipboard;
class TSample;
class TStatusLine;
class TUndoStore;

// The edit commands of a sample window without the window: each checks the
// take's state (a refused command changes nothing), records undo data the way
// the command always does, runs the operation and brings the mark up to date.
// The desktop's sample window adds the cursor, the view and the repaint.
enum class TCommandResult { Refused, Failed, Done };

// Runs an operation of the take under its name (the take's state file says
// that it runs). When it fails, other than by a halt, after undo data was
// recorded for it (recordedBefore), the take is given back from that data, so
// that a failed operation leaves the take as it was.
TCommandResult RunUndoable(TSample& take, TUndoStore& undo, const std::string& name, bool recordedBefore,
                           const std::function<bool()>& operation);

TCommandResult CutCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, TStatusLine* status);
TCommandResult CopyCommand(TSample& take, TClipboard& clipboard, TStatusLine* status);
TCommandResult DeleteCommand(TSample& take, TUndoStore& undo, TStatusLine* status);
TCommandResult PasteCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, TStatusLine* status);
// Volumes are amplitude factors; clips, when given, gets the clamped samples.
TCommandResult MixCommand(TSample& take, TUndoStore& undo, TClipboard& clipboard, double takeVolume,
                          double clipboardVolume, TStatusLine* status, TClipReport* clips = nullptr);
TCommandResult MuteCommand(TSample& take, TUndoStore& undo, TStatusLine* status);
TCommandResult CopyToFileCommand(TSample& take, const std::filesystem::path& target, TStatusLine* status);
TCommandResult PasteFromFileCommand(TSample& take, TUndoStore& undo, const std::filesystem::path& path,
                                    TStatusLine* status);
TCommandResult UndoCommand(TSample& take, TUndoStore& undo);
