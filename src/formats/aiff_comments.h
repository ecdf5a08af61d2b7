#pragma once
#include <filesystem>
#include <string>

// The texts of an AIFF or AIFF-C file's Comments chunk ("COMT", where sox
// keeps its comments and libsndfile does not look), one line each; empty
// when there is none or the file is no AIFF file.
std::string ReadAiffComments(const std::filesystem::path& path);
