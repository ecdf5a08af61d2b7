#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// Owned buffers of a fixed element count. A failed allocation leaves the
// count 0 and is counted for TAllocationCheck; the caller reports it. Lock and
// Unlock keep the lock count of the movable blocks they stand for; the memory
// never moves.
void CountBlockAllocationFailure();

// Whether a block allocation of this thread failed while it lived: an
// operation that needs several blocks reports their failure once.
class TAllocationCheck {
public:
    TAllocationCheck();
    ~TAllocationCheck();
    TAllocationCheck(const TAllocationCheck&) = delete;
    TAllocationCheck& operator=(const TAllocationCheck&) = delete;

    // Whether an allocation failed since this was made.
    bool Failed() const;

private:
    uint32_t failuresBefore_;
};

template <class TElement>
class TBlock {
public:
    using TCount = uint32_t;

    TBlock() = default;
    explicit TBlock(TCount count) { Allocate(count); }
    TBlock(const TBlock&) = delete;
    TBlock& operator=(const TBlock&) = delete;

    bool Allocate(TCount count) {
        data_.reset();
        count_ = 0;
        lockCount_ = 0;
        if (count == 0) return true;
        data_.reset(new (std::nothrow) TElement[count]());
        if (!data_) {
            CountBlockAllocationFailure();
            return false;
        }
        count_ = count;
        return true;
    }

    TElement* Lock() {
        if (!data_) return nullptr;
        ++lockCount_;
        return data_.get();
    }
    void Unlock() {
        if (lockCount_ > 0) --lockCount_;
    }
    int LockCount() const { return lockCount_; }

    TCount Count() const { return count_; }
    TElement* Data() { return data_.get(); }
    const TElement* Data() const { return data_.get(); }
    void Fill(TElement value) {
        for (TCount i = 0; i < count_; ++i) data_[i] = value;
    }

protected:
    std::unique_ptr<TElement[]> data_;
    TCount count_ = 0;
    int lockCount_ = 0;
};

// Bytes: buffers for file transfers and the store's cache windows.
class TGlobalBlock : public TBlock<uint8_t> {
public:
    using TBlock::TBlock;
    uint8_t Get(TCount i) const { return this->data_[i]; }
    void Set(TCount i, uint8_t v) { this->data_[i] = v; }
    void CopyIn(TCount at, const void* from, TCount count) { std::memcpy(this->data_.get() + at, from, count); }
    void CopyOut(TCount at, void* to, TCount count) const { std::memcpy(to, this->data_.get() + at, count); }
};

// Rings of 32-bit integers indexed modulo their count (delay lines). A ring
// of count 0 reads 0 and ignores writes.
class TLongRing : public TBlock<int32_t> {
public:
    using TBlock::TBlock;
    int32_t Get(uint32_t i) const { return this->count_ ? this->data_[i % this->count_] : 0; }
    void Set(uint32_t i, int32_t v) {
        if (this->count_) this->data_[i % this->count_] = v;
    }
};
