#include "spectral/spectral_arrays.h"

#include "core/services.h"

void ReportSpectralAllocationFailure(TMessages& messages) {
    messages.ErrorBox("Not enough to continue operation.", "");
}

void ReportSpectralLockFailure(TMessages& messages) { messages.ErrorBox("Memory locking error.", ""); }
