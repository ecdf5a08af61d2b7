#pragma once
#include <functional>
#include <string>

// How a piece of the scan that ran in a child process of its own ended.
enum class TApartEnd { Finished, Failed, TimedOut };

// Runs work in a forked child, with its stderr silenced, which writes what
// work returns to a pipe, and reads it into text. A child that crashes, exits early or does not
// finish within kApartSeconds is ended and only loses its own part: what it
// wrote before stays in text.
TApartEnd RunApart(const std::function<std::string()>& work, std::string& text);

// The seconds a child of the scan gets to load and try its plug-ins.
constexpr int kApartSeconds = 10;
