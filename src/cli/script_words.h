#pragma once
#include <string>
#include <vector>

// The words of a line of a tamsora-cli script: blanks (spaces, tabs, carriage
// returns) separate them, double quotes keep blanks in one word and are not
// part of it. False, with why in error, when a quote is not closed.
bool SplitScriptWords(const std::string& line, std::vector<std::string>& words, std::string& error);
