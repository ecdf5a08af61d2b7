#include "memory_block.h"

namespace {

// Failed allocations of this thread: the blocks are made deep inside the
// effects' state, which has no way to the services of its run.
thread_local uint32_t gFailures = 0;

}  // namespace

void CountBlockAllocationFailure() { ++gFailures; }

TAllocationCheck::TAllocationCheck() : failuresBefore_(gFailures) {}

TAllocationCheck::~TAllocationCheck() = default;

bool TAllocationCheck::Failed() const { return gFailures != failuresBefore_; }
