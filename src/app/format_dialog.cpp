#include "format_dialog.h"

#include <cctype>
#include <cstring>

#include "widgets/control_names.h"
#include "core/app_context.h"
#include "ui_format_dialog.h"

namespace {

// The decimal value of the first 9 characters; text that is not a number gives 0.
uint32_t DecimalPrefix(const QString& text) {
    const std::string digits = text.left(9).trimmed().toStdString();
    uint32_t value = 0;
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + uint32_t(c - '0');
    }
    return value;
}

}  // namespace

TFormatDialog::TFormatDialog(const char* templateName, TPcmFormat& format, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FormatDialog>()), format_(format) {
    ui_->setupUi(this);
    setObjectName(QString::fromLatin1(templateName));
    setWindowTitle(std::strcmp(templateName, kExportTemplate) == 0 ? QStringLiteral("Export File Format")
                                                                    : QStringLiteral("New Recording"));
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->id2, &QPushButton::clicked, this, &QDialog::reject);
    Fill();
}

TFormatDialog::~TFormatDialog() = default;

void TFormatDialog::Fill() {
    ui_->id103->setChecked(format_.bitsPerSample <= 8);
    ui_->id102->setChecked(format_.bitsPerSample > 8);
    const uint32_t rate = format_.samplesPerSec;
    if (rate == 44100) ui_->id105->setChecked(true);
    else if (rate == 22050) ui_->id106->setChecked(true);
    else if (rate == 11025) ui_->id107->setChecked(true);
    else {
        ui_->id108->setChecked(true);
        ui_->id100->setText(QString::number(rate));
    }
    ui_->id104->setChecked(format_.channels == 2);
}

uint32_t TFormatDialog::ChosenRate() const {
    if (ui_->id108->isChecked()) return DecimalPrefix(ui_->id100->text());
    return 44100u * Checked(this, 105) + 22050u * Checked(this, 106) + 11025u * Checked(this, 107);
}

void TFormatDialog::accept() {
    const uint32_t rate = ChosenRate();
    // At most 9 digits are read, so only a rate of 0 is out of a WAVE file's range.
    if (rate == 0) {
        Context().ErrorBox(kSamplingRateMessage, "");
        return;
    }
    format_.samplesPerSec = rate;
    if (ui_->id103->isChecked()) format_.bitsPerSample = 8;
    else if (ui_->id102->isChecked()) format_.bitsPerSample = 16;
    format_.channels = uint16_t(1 + Checked(this, 104));
    format_.blockAlign = uint16_t((format_.bitsPerSample > 8 ? 2 : 1) * format_.channels);
    format_.avgBytesPerSec = uint32_t(format_.blockAlign) * rate;
    QDialog::accept();
}
