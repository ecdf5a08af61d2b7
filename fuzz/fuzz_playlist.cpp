// The playlist reader, on a take at 44100 Hz: the elements of a file it
// accepts give their times, and the list saves to a file that reads back to
// the same list (the same bytes when saved again).
#include <cstdlib>

#include "core/sample.h"
#include "fuzz_support.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"

namespace {

TSample& Take() {
    static const TPcmFormat format = TPcmFormat::Make(44100, 16, 2);
    static TSample take(FuzzServices(), &format, 1, FuzzDir(), false, false);
    return take;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = WriteFuzzInput(data, size, "input.plf");
    TPlayList list;
    if (!LoadPlayList(FuzzServices(), list, nullptr, &Take(), path)) return 0;
    TPlayTime total;
    for (int i = 0; i < list.Count(); ++i) {
        const TPlayListElement& element = *list.ElementAt(i);
        total = total + element.Duration();
        (void)element.StartTime().Text();
        (void)element.EndTime().Text();
    }
    (void)total.Text();

    const auto saved = FuzzDir() / "saved.plf";
    const auto again = FuzzDir() / "again.plf";
    TPlayList reloaded;
    if (!SavePlayList(FuzzServices(), list, saved) || !LoadPlayList(FuzzServices(), reloaded, nullptr, &Take(), saved) ||
        reloaded.Count() != list.Count() || !SavePlayList(FuzzServices(), reloaded, again) || ReadFuzzFile(saved) != ReadFuzzFile(again))
        std::abort();
    return 0;
}
