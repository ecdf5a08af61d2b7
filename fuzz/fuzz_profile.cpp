// The ini reader: the program's settings read from it, every key of the
// sections the program uses read in each form, then the settings written
// back, saved and read again: the reloaded file must give the same values.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/profile.h"
#include "view/settings.h"
#include "fuzz_support.h"

namespace {

const char* const kSections[] = {"TAMSO", "Equalizer", "REV_Algorithm", "Tamsora"};

void ReadEveryKey(const TProfile& profile) {
    for (const char* section : kSections)
        for (const std::string& key : profile.Keys(section)) {
            if (!profile.Has(section, key)) std::abort();  // Keys lists a key Has does not find
            (void)profile.GetString(section, key, "");
            (void)profile.GetInt(section, key, -1);
            (void)profile.GetSignedInt(section, key, 0);
        }
}

bool SameValues(const TProfile& a, const TProfile& b) {
    for (const char* section : kSections) {
        const std::vector<std::string> keys = a.Keys(section);
        if (keys != b.Keys(section)) return false;
        for (const std::string& key : keys)
            if (a.GetString(section, key, "") != b.GetString(section, key, "")) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = WriteFuzzInput(data, size, "tamso.ini");
    TProfile profile(path);
    if (!profile.Load()) std::abort();  // an existing, readable file
    TSettings settings;
    settings.Load(profile);
    ReadEveryKey(profile);

    settings.Save(profile);
    profile.SetString("Tamsora", "Probe", std::string(reinterpret_cast<const char*>(data), size > 16 ? 16 : size));
    if (!profile.Save()) std::abort();
    TProfile reloaded(path);
    if (!reloaded.Load() || !SameValues(profile, reloaded)) std::abort();
    return 0;
}
