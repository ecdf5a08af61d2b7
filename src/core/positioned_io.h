#pragma once
#include <cstddef>
#include <cstdint>

// pread and pwrite until count bytes are done at offset, through short
// transfers and interrupted calls: the bytes transferred, fewer only at the
// file's end or on an error (errno then tells which).
size_t ReadFullyAt(int fd, void* buffer, size_t count, uint64_t offset);
size_t WriteFullyAt(int fd, const void* buffer, size_t count, uint64_t offset);
