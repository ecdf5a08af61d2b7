#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

class TSample;
class TStatusLine;

// One level of undo for a take: the raw frame bytes an operation is about to
// overwrite are kept in undo<n>.tmp and copied back by Undo.
class TUndoStore {
public:
    // Length factors with a meaning of their own.
    static constexpr float kInserted = -1.0f;
    static constexpr float kRemoved = 0.0f;
    static constexpr float kInPlace = 1.0f;
    static constexpr size_t kNameCharacters = 39;

    TUndoStore(const std::filesystem::path& directory, int16_t takeNumber, TSample& take, TStatusLine* status,
               bool enabled);
    ~TUndoStore();
    TUndoStore(const TUndoStore&) = delete;
    TUndoStore& operator=(const TUndoStore&) = delete;

    void Record(const std::string& name, uint32_t from, uint32_t length, float factor);
    // Notes the exact length, in frames, of the range after the operation
    // recorded last, for operations whose factor cannot give it back exactly.
    void NoteResultLength(uint32_t frames);
    void Undo();
    void Reset();
    void SetEnabled(bool enabled);

    bool Available() const { return available_; }
    bool Enabled() const { return enabled_; }
    const std::string& OperationName() const { return name_; }
    const std::filesystem::path& Path() const { return path_; }
    void SetStatusLine(TStatusLine* status) { status_ = status; }

private:
    TSample& take_;
    TStatusLine* status_;
    std::filesystem::path path_;
    uint32_t savedFrom_ = 0;
    uint32_t savedLength_ = 0;
    float factor_ = 1.0f;
    bool enabled_;
    bool wholeTail_ = false;
    int16_t savedSelection_ = 3;
    std::string name_;
    bool available_ = false;
    bool hasResultLength_ = false;
    uint32_t resultLength_ = 0;
};
