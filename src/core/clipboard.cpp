/*
 * Builds an image in a zero-filled block and hands it over by move. Publish does nothing unless an
 * Allocate succeeded since the last one.
 */
#include "clipboard.h"

#include <stdexcept>

#include "app_context.h"

std::vector<uint8_t>* TClipboard::Allocate(size_t bytes) {
    try {
        block_.assign(bytes, 0);
    } catch (const std::exception&) {
        block_.clear();
        allocated_ = false;
        Context().ErrorBox("Not enought memory.", "");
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
