#pragma once
#include <cstdint>
#include <memory>
#include <new>

#include "spectral/complex.h"

class TMessages;

// "Not enough to continue operation." and "Memory locking error." as error boxes.
void ReportSpectralAllocationFailure(TMessages& messages);
void ReportSpectralLockFailure(TMessages& messages);

// A block of analysis values of at most 65536 bytes. A block that could not
// be had (or was asked for more than fits) has count 0, and locking it fails
// with its message. The elements are reachable only while the block is
// locked, as for the movable memory these blocks stand for.
template <class TElement>
class TAnalysisArray {
public:
    static constexpr uint32_t kMaxBytes = 65536;
    static constexpr uint32_t kMaxCount = kMaxBytes / sizeof(TElement);

    TAnalysisArray(TMessages& messages, uint32_t count) : messages_(messages) {
        if (count > 0 && count <= kMaxCount) data_.reset(new (std::nothrow) TElement[count]());
        if (!data_) {
            ReportSpectralAllocationFailure(messages_);
            return;
        }
        count_ = count;
    }
    TAnalysisArray(const TAnalysisArray&) = delete;
    TAnalysisArray& operator=(const TAnalysisArray&) = delete;

    bool Lock() {
        if (!data_) {
            ReportSpectralLockFailure(messages_);
            return false;
        }
        ++lockCount_;
        return true;
    }
    void Unlock() {
        if (lockCount_ > 0) --lockCount_;
    }

    uint32_t Count() const { return count_; }
    uint16_t LockCount() const { return lockCount_; }
    bool Locked() const { return lockCount_ > 0; }
    // Element 0 of a locked block; null while it is not locked.
    TElement* Data() { return lockCount_ ? data_.get() : nullptr; }
    const TElement* Data() const { return lockCount_ ? data_.get() : nullptr; }
    TElement* Element(uint32_t i) { return lockCount_ ? data_.get() + i : nullptr; }

private:
    TMessages& messages_;
    std::unique_ptr<TElement[]> data_;
    uint16_t lockCount_ = 0;
    uint32_t count_ = 0;
};

using TComplexArray = TAnalysisArray<TComplex>;  // at most 8192 elements
using TFloatArray = TAnalysisArray<float>;       // at most 16384 elements
