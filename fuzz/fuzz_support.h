#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/sample.h"

// The services object of a fuzz target: messages are dropped (a rejected
// input is an expected outcome, and printing them would slow the run), every
// question is answered No.
class TFuzzContext : public TAppContext {
protected:
    void ShowError(const std::string&) override {}
};

// The plug-in directories' fingerprint that the seed caches are made for.
constexpr char kFuzzFingerprint[] = "0123456789abcdef";

// This process's private directory (made under $TMPDIR or /tmp on first
// use, removed at exit), and the services of the run.
const std::filesystem::path& FuzzDir();
TFuzzContext& FuzzServices();

// Writes the input to a file of that name in FuzzDir() and returns its path.
std::filesystem::path WriteFuzzInput(const uint8_t* data, size_t size, const std::string& name);

// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> ReadFuzzFile(const std::filesystem::path& path);

// A take in FuzzDir() of frames frames at 44100 Hz, 16 bits, holding a
// full-scale impulse followed by a ramp, all marked, store closed.
std::unique_ptr<TSample> MakeFuzzTake(uint32_t frames, uint16_t channels);
