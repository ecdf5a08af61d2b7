/*
 * Shows the error boxes for analysis arrays that cannot be allocated or locked.
 */
#include "spectral/spectral_arrays.h"

#include "core/app_context.h"

void ReportSpectralAllocationFailure() { Context().ErrorBox("Not enough to continue operation.", ""); }

void ReportSpectralLockFailure() { Context().ErrorBox("Memory locking error.", ""); }
