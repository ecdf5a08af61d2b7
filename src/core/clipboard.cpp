#include "clipboard.h"

#include <stdexcept>

#include "services.h"

std::vector<uint8_t>* TClipboard::Allocate(TMessages& messages, size_t bytes) {
    try {
        block_.assign(bytes, 0);
    } catch (const std::exception&) {
        block_.clear();
        allocated_ = false;
        messages.ErrorBox("Not enought memory.", "");
        return nullptr;
    }
    allocated_ = true;
    return &block_;
}

void TClipboard::Publish() {
    if (!allocated_) return;
    allocated_ = false;
    PublishImage(std::move(block_));
    block_.clear();
}
