#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "undo_store.h"

struct TClipReport;
class TClipboard;
class TSample;
class TStatusLine;

// The edit commands of a sample window without the window: each checks the
// take's state (a refused command changes nothing), records undo data the way
// the command always does, runs the operation and brings the mark up to date.
// The desktop's sample window adds the cursor, the view and the repaint.
enum class TCommandResult { Refused, Failed, Done };

// Runs an operation of the take under its name (the take's state file says
// that it runs), with undo data saved before it for frames [from, from +
// length) and the record of what it did made after it. When it fails, other
// than by a halt, the take is given back from that data, so that a failed
// operation leaves the take as it was; a halted one keeps what it did, and
// Undo takes that back.
TCommandResult RunUndoable(TSample& take, TUndoStore& undo, const std::string& name, uint32_t from, uint32_t length,
                           TUndoChange change, const std::function<bool()>& operation);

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
// Carry the take one step back or forward through its history.
TCommandResult UndoCommand(TSample& take, TUndoStore& undo);
TCommandResult RedoCommand(TSample& take, TUndoStore& undo);
