/*
 * Counts failed block allocations and shows the error box only while no TAllocationCheck exists;
 * each check compares the count with its starting value.
 */
#include "memory_block.h"

#include "app_context.h"

namespace {

uint32_t gFailures = 0;
int gChecks = 0;

}  // namespace

void ReportBlockAllocationFailure() {
    ++gFailures;
    if (gChecks == 0) Context().ErrorBox("Cannot allocate memory.", "");
}

TAllocationCheck::TAllocationCheck() : failuresBefore_(gFailures) { ++gChecks; }

TAllocationCheck::~TAllocationCheck() { --gChecks; }

bool TAllocationCheck::Failed() const { return gFailures != failuresBefore_; }
