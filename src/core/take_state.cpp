#include "take_state.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// ReadTakeState compares the first line with this text exactly, so a file with a different number
// there is refused whole.
constexpr const char* kFirstLine = "tamsora-take-state 2";

// A raw line break in a path or name would end its line early and turn the remainder into a line
// of its own. The backslash is doubled so that a backslash followed by n in a path is not read
// back as a break.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// A backslash takes the next character with it: n becomes a line break and any other character
// stands for itself. A single backslash at the very end is kept.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string UndoLine(const char* kind, const TTakeStateData::TUndo& undo) {
    const TUndoRecord& r = undo.record;
    char numbers[320];
    // The order of the values is the order in which ParseUndoLine reads them. The space at the end
    // separates the last number from the file name.
    std::snprintf(numbers, sizeof numbers, "%d %d %u %u %u %u %u %u %u %d %d %u %u %u %u %llu ", int(undo.complete),
                  int(r.channel), r.from, r.spanNow, r.spanBack, r.lengthNow, r.lengthBack, r.silenceNow,
                  r.silenceBack, int(r.emptyBack), int(r.inPlace), r.markBack.from, r.markBack.to, r.viewBack.from,
                  r.viewBack.to, static_cast<unsigned long long>(r.bytes));
    // The file name is one word (undo<n>-<k>.tmp); the name, last, may hold spaces.
    const std::string file = r.file.empty() ? "-" : r.file.filename().string();
    return std::string(kind) + " " + numbers + file + " " + Escape(r.name);
}

// A record's file lies in the take's directory: a name without a directory
// part (the writer keeps only the last component), or "-" for none.
bool PlainFileName(const std::string& file) {
    return file.find('/') == std::string::npos && file != "." && file != "..";
}

bool ParseUndoLine(const std::string& rest, TTakeStateData::TUndo& undo) {
    std::istringstream in(rest);
    int complete = 0, channel = -1, empty = 0, inPlace = 0;
    unsigned long long bytes = 0;
    std::string file;
    TUndoRecord& r = undo.record;
    if (!(in >> complete >> channel >> r.from >> r.spanNow >> r.spanBack >> r.lengthNow >> r.lengthBack >>
          r.silenceNow >> r.silenceBack >> empty >> inPlace >> r.markBack.from >> r.markBack.to >> r.viewBack.from >>
          r.viewBack.to >> bytes >> file) ||
        channel < -1 || channel > 1 || !PlainFileName(file))
        return false;
    undo.complete = complete == 1;
    r.channel = int16_t(channel);
    r.emptyBack = empty == 1;
    r.inPlace = inPlace == 1;
    r.bytes = bytes;
    r.file = file == "-" ? std::filesystem::path() : std::filesystem::path(file);
    std::string name;
    // One blank after FILE, as written: the name may itself start with blanks.
    if (in.peek() == ' ') in.get();
    std::getline(in, name);
    r.name = Unescape(name);
    return true;
}

}  // namespace

fs::path TTakeState::PathFor(const fs::path& directory, int16_t takeNumber) {
    return directory / ("state" + std::to_string(takeNumber) + ".txt");
}

TTakeState::~TTakeState() {
    if (!kept_) Detach();
}

void TTakeState::Attach(const fs::path& path) {
    // Moving to another path removes the old state file, but data_ stays, so the file at the new
    // path starts with the same facts.
    if (path != path_) Detach();
    path_ = path;
    // Both paths are registered before Write creates the files, so a termination signal in between
    // still finds them.
    removal_.Set(path);
    freshRemoval_.Set(FreshPath());
    Write();
}

void TTakeState::Detach() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove(path_, ignored);
    fs::remove(FreshPath(), ignored);
    // With the path empty, later setters still update the data but write no file, and a second
    // Detach returns at once.
    path_.clear();
    removal_.Clear();
    freshRemoval_.Clear();
}

void TTakeState::SetSource(const fs::path& source, const std::string& format) {
    data_.source = source;
    data_.format = format;
    Write();
}

void TTakeState::SetChanged(bool changed) {
    // An unchanged value costs no rewrite of the file. SetRunning does the same, while SetSource
    // and SetHistory write on every call.
    if (data_.changed == changed) return;
    data_.changed = changed;
    Write();
}

void TTakeState::SetTags(const TSoundTags& tags) {
    if (data_.tags == tags) return;
    data_.tags = tags;
    Write();
}

void TTakeState::SetRunning(const std::string& name) {
    if (data_.running == name) return;
    data_.running = name;
    Write();
}

void TTakeState::SetHistory(std::vector<TTakeStateData::TUndo> undo, std::vector<TTakeStateData::TUndo> redo,
                            std::optional<TTakeStateData::TUndo> pending) {
    data_.undo = std::move(undo);
    data_.redo = std::move(redo);
    data_.pending = std::move(pending);
    Write();
}

void TTakeState::Write() {
    if (path_.empty()) return;
    std::ostringstream text;
    text << kFirstLine << "\n";
    text << "source " << Escape(data_.source.string()) << "\n";
    text << "format " << Escape(data_.format) << "\n";
    text << "changed " << (data_.changed ? 1 : 0) << "\n";
    for (const TTagFieldInfo& info : TagFields())
        if (const std::string& value = data_.tags.Get(info.field); !value.empty())
            text << "tag " << info.key << " " << Escape(value) << "\n";
    if (!data_.running.empty()) text << "running " << Escape(data_.running) << "\n";
    for (const TTakeStateData::TUndo& undo : data_.undo) text << UndoLine("undo", undo) << "\n";
    for (const TTakeStateData::TUndo& redo : data_.redo) text << UndoLine("redo", redo) << "\n";
    if (data_.pending) text << UndoLine("pending", *data_.pending) << "\n";
    // A state file that cannot be written leaves the last one: recovery then
    // offers what it offered before, which errs on the side of keeping.
    const fs::path fresh = FreshPath();
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << text.str();
        if (!out.flush()) return;
    }
    std::error_code ignored;
    fs::rename(fresh, path_, ignored);
}

bool ReadTakeState(const fs::path& path, TTakeStateData& data) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine) return false;
    data = TTakeStateData{};
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "source") data.source = Unescape(rest);
        else if (key == "format") data.format = Unescape(rest);
        else if (key == "changed") data.changed = rest == "1";
        else if (key == "running") data.running = Unescape(rest);
        else if (key == "tag") {
            const size_t gap = rest.find(' ');
            if (const std::optional<TTagField> field = TagFieldFromKey(rest.substr(0, gap)))
                data.tags.Set(*field, gap == std::string::npos ? "" : Unescape(rest.substr(gap + 1)));
        }
        else if (key == "undo" || key == "redo" || key == "pending") {
            TTakeStateData::TUndo undo;
            if (!ParseUndoLine(rest, undo)) continue;
            if (key == "undo") data.undo.push_back(std::move(undo));
            else if (key == "redo") data.redo.push_back(std::move(undo));
            else data.pending = std::move(undo);
        }
    }
    return true;
}

// The name in force before is remembered, so these can be nested: if Mix starts inside Paste, the
// state file says Mix and then Paste again when the inner one ends.
TRunningOperation::TRunningOperation(TTakeState& state, const std::string& name)
    : state_(state), previous_(state.Data().running) {
    state_.SetRunning(name);
}

TRunningOperation::~TRunningOperation() { state_.SetRunning(previous_); }
