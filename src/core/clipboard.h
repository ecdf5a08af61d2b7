#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The clipboard as the edit operations see it: one complete WAVE image in a
// block. The desktop program puts it on the system clipboard; the CLI and the
// tests keep it in memory.
class TMessages;

class TClipboard {
public:
    virtual ~TClipboard() = default;

    // The image on the clipboard, or null when it offers no wave data.
    virtual const std::vector<uint8_t>* GetData() = 0;
    // A block of the given size for a new image; null (after "Not enought
    // memory.") when it cannot be had.
    std::vector<uint8_t>* Allocate(TMessages& messages, size_t bytes);
    // Empties the clipboard and hands it the allocated block.
    void Publish();

protected:
    virtual void PublishImage(std::vector<uint8_t> image) = 0;

private:
    std::vector<uint8_t> block_;
    bool allocated_ = false;
};

class TMemoryClipboard : public TClipboard {
public:
    const std::vector<uint8_t>* GetData() override { return hasData_ ? &image_ : nullptr; }
    void SetImage(std::vector<uint8_t> image) {
        image_ = std::move(image);
        hasData_ = true;
    }
    void Clear() {
        image_.clear();
        hasData_ = false;
    }
    bool HasWave() const { return hasData_; }

protected:
    void PublishImage(std::vector<uint8_t> image) override { SetImage(std::move(image)); }

private:
    std::vector<uint8_t> image_;
    bool hasData_ = false;
};
