// The script reader of tamsora-cli script, line by line as the command reads
// its file: each line's words, quoted word by word, split back to the same
// words; a line the command would run parses as its edit or apply step, and
// a step refused says why, and an accepted one holds numbers within bounds.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/script_words.h"
#include "cli/take_steps.h"
#include "fuzz_support.h"

namespace {

void CheckWords(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "\"" : " \"") + word + "\"";
    std::vector<std::string> again;
    std::string error;
    if (!SplitScriptWords(line, again, error) || again != words) std::abort();
}

// An accepted step's numbers lie within their options' bounds.
void CheckValues(const TApplyStep& step) {
    if (!step.effect) std::abort();
    for (const TEffectOption& option : step.effect->options) {
        if (option.kind != TOptionKind::Whole && option.kind != TOptionKind::Number) continue;
        const double value = step.values.Number(option.name);
        if (!(value >= option.minimum && value <= option.maximum)) std::abort();
    }
}

void CheckStep(const std::vector<std::string>& words) {
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    std::string error;
    bool parsed = true;
    if (words[0] == "edit") {
        TEditStep step;
        parsed = ParseEditStep(rest, false, step, error);
    } else if (words[0] == "apply") {
        TApplyStep step;
        parsed = ParseApplyStep(rest, false, step, error);
        if (parsed) CheckValues(step);
    }
    if (!parsed && error.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)FuzzDir();
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(script, line)) {
        std::vector<std::string> words;
        std::string error;
        if (!SplitScriptWords(line, words, error)) {
            if (error.empty()) std::abort();
            continue;
        }
        CheckWords(words);
        if (!words.empty() && words[0][0] != '#') CheckStep(words);
    }
    return 0;
}
