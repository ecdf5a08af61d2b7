#include "qt_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

const char* const kWaveTypes[] = {"audio/wav", "audio/x-wav", "audio/vnd.wave"};

const QMimeData* ClipboardData() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

}  // namespace

const std::vector<uint8_t>* TQtClipboard::GetData() {
    const QMimeData* data = ClipboardData();
    if (!data) return nullptr;
    for (const char* type : kWaveTypes) {
        if (!data->hasFormat(type)) continue;
        const QByteArray bytes = data->data(type);
        // The copy belongs to this object; the returned pointer's contents are replaced by the
        // next successful GetData.
        image_.assign(bytes.begin(), bytes.end());
        return &image_;
    }
    return nullptr;
}

bool TQtClipboard::HasWave() {
    const QMimeData* data = ClipboardData();
    if (!data) return false;
    for (const char* type : kWaveTypes)
        if (data->hasFormat(type)) return true;
    return false;
}

void TQtClipboard::PublishImage(std::vector<uint8_t> image) {
    auto* data = new QMimeData;
    const QByteArray bytes(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
    for (const char* type : kWaveTypes) data->setData(type, bytes);
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

TClipboardWatcher::TClipboardWatcher() {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { emit changed(TQtClipboard::HasWave()); });
}
