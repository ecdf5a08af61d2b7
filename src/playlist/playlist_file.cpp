#include "playlist_file.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_context.h"
#include "core/file_checks.h"
#include "core/file_transfer.h"
#include "core/pcm_format.h"
#include "playlist.h"

namespace {

constexpr std::string_view kSignature = "PLAYLIST";
// Tags have no terminator; shorter names are padded with blanks, which take part in the
// comparison.
constexpr size_t kTagBytes = 8;

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

// A count of 0 succeeds even at the end of the file, as a key wait's empty data needs.
bool ReadExactly(std::FILE* file, void* buffer, size_t count) {
    return std::fread(buffer, 1, count, file) == count;
}

std::unique_ptr<TPlayListElement> ElementForTag(std::string_view tag, TPlayListOwner* window, TSample* take) {
    if (tag == TSegment::kTag) return std::make_unique<TSegment>(window, take, 0, 0);
    if (tag == TPause::kTag) return std::make_unique<TPause>(window, 1000);
    if (tag == TKeyWait::kTag) return std::make_unique<TKeyWait>();
    return nullptr;
}

// The tag as text, with bytes that are not printable shown as '?'.
std::string PrintableTag(const char* tag) {
    std::string text(tag, kTagBytes);
    // Bytes from 0x80 up are caught whether char is signed (below ' ') or unsigned (above '~').
    for (char& c : text)
        if (c < ' ' || c > '~') c = '?';
    return text;
}

// Messages count elements from 1, the loops from 0.
std::string ElementName(int i) { return "element " + std::to_string(i + 1); }

std::string EndsEarly(int i, int count) {
    return "it ends early, in " + ElementName(i) + " of " + std::to_string(count);
}

bool Reject(TMessages& messages, const std::filesystem::path& path, const std::string& reason) {
    messages.ErrorBox(path.string(), " is not a valid playlist file: " + reason + ".");
    return false;
}

}  // namespace

bool SavePlayList(TMessages& messages, const TPlayList& list, const std::filesystem::path& path) {
    std::vector<uint8_t> bytes(kSignature.begin(), kSignature.end());
    bytes.resize(bytes.size() + 2);
    PutLe16(&bytes[kSignature.size()], uint16_t(list.Count()));
    TElementData data;
    for (int i = 0; i < list.Count(); ++i) {
        const TPlayListElement& element = *list.ElementAt(i);
        const uint16_t length = element.SaveData(data);
        bytes.insert(bytes.end(), element.FileTag().begin(), element.FileTag().end());
        bytes.resize(bytes.size() + 2);
        PutLe16(&bytes[bytes.size() - 2], length);
        bytes.insert(bytes.end(), data.begin(), data.begin() + length);
    }
    // Through a replacement file: a failed save leaves the old list as it was.
    TReplacementFile file(messages, path);
    if (!file.Create()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.File().fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool written = done == bytes.size() && file.Commit();
    if (!written) messages.ErrorBox("Could write to file ", path.string());
    return written;
}

bool LoadPlayList(TMessages& messages, TPlayList& list, TPlayListOwner* window, TSample* take,
                  const std::filesystem::path& path) {
    const int fd = OpenRegularFile(path);
    TFile file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (!file) {
        if (fd >= 0) ::close(fd);
        ReportOpenFailure(messages, path, path.string(), " does not exist.");
        return false;
    }
    char signature[kSignature.size()];
    if (!ReadExactly(file.get(), signature, sizeof signature) ||
        std::string_view(signature, sizeof signature) != kSignature) {
        messages.ErrorBox(path.string(), " is not a valid playlist file.");
        return false;
    }
    uint8_t countBytes[2];
    if (!ReadExactly(file.get(), countBytes, sizeof countBytes))
        return Reject(messages, path, "it ends before its element count");
    const int16_t count = int16_t(GetLe16(countBytes));
    if (count < 0) return Reject(messages, path, "its element count " + std::to_string(count) + " is negative");

    TPlayList loaded;
    for (int i = 0; i < count; ++i) {
        char tag[kTagBytes];
        uint8_t lengthBytes[2];
        if (!ReadExactly(file.get(), tag, sizeof tag) || !ReadExactly(file.get(), lengthBytes, sizeof lengthBytes))
            return Reject(messages, path, EndsEarly(i, count));
        auto element = ElementForTag(std::string_view(tag, sizeof tag), window, take);
        if (!element)
            return Reject(messages, path, ElementName(i) + " has the unknown tag \"" + PrintableTag(tag) + "\"");
        const uint16_t length = GetLe16(lengthBytes);
        const std::string named = ElementName(i) + " (\"" + PrintableTag(tag) + "\") ";
        if (length != element->DataBytes())
            return Reject(messages, path, named + DataLengthProblem(length, element->DataBytes()));
        TElementData data;
        if (!ReadExactly(file.get(), data.data(), length)) return Reject(messages, path, EndsEarly(i, count));
        std::string problem;
        if (!element->LoadData(data.data(), length, problem)) return Reject(messages, path, named + problem);
        loaded.InsertAt(std::move(element), i);
    }
    list = std::move(loaded);
    return true;
}
