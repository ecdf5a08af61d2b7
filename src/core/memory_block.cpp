#include "memory_block.h"

#include "app_context.h"

void ReportBlockAllocationFailure() { Context().ErrorBox("Cannot allocate memory.", ""); }
