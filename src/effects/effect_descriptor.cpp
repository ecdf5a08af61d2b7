#include "effect_descriptor.h"

#include "core/app_context.h"
#include "core/file_transfer.h"

bool InputFileExists(TMessages& messages, const std::string& file) {
    if (FileExists(file)) return true;
    messages.ErrorBox("Cannot open file ", file);
    return false;
}
