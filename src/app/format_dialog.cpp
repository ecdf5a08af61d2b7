#include "format_dialog.h"
#include "widgets/dialog_flags.h"

#include <cctype>
#include <cstring>

#include "widgets/control_names.h"
#include "core/app_context.h"
#include "formats/sound_writer.h"
#include "ui_format_dialog.h"

namespace {

// The decimal value of the first 9 characters; text that is not a number gives 0.
uint32_t DecimalPrefix(const QString& text) {
    // Nine digits give at most 999999999, which fits 32 bits. Digits are read up to the first
    // other character, so "44100 Hz" gives 44100 and "44.1" gives 44.
    const std::string digits = text.left(9).trimmed().toStdString();
    uint32_t value = 0;
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + uint32_t(c - '0');
    }
    return value;
}

// The rate buttons with their rates; 108 is the user's own rate.
struct TRateButton {
    int id;
    uint32_t rate;
};
// Fill and ChosenRate both go through this table, so a new rate button needs an entry here to be
// shown and read.
constexpr TRateButton kRateButtons[] = {{112, 8000},  {107, 11025}, {113, 16000},  {106, 22050},
                                        {114, 32000}, {105, 44100}, {115, 48000},  {116, 88200},
                                        {117, 96000}, {118, 176400}, {119, 192000}};

}  // namespace

TFormatDialog::TFormatDialog(TMessages& messages, const char* templateName, TPcmFormat& format, QWidget* parent,
                             TWriteChoice* file)
    : QDialog(parent, kDialogFlags), messages_(messages), ui_(std::make_unique<Ui::FormatDialog>()), format_(format),
      file_(file) {
    ui_->setupUi(this);
    setObjectName(QString::fromLatin1(templateName));
    setWindowTitle(std::strcmp(templateName, kExportTemplate) == 0 ? QStringLiteral("Export File Format")
                                                                    : QStringLiteral("New Recording"));
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->id2, &QPushButton::clicked, this, &QDialog::reject);
    ui_->group4->setVisible(file_ != nullptr);
    if (file_) {
        for (const TSoundFileTypeInfo& type : SoundFileTypes())
            if (type.listed) ui_->id109->addItem(QString::fromLatin1(type.name), int(type.type));
        ui_->id109->setCurrentIndex(ui_->id109->findData(int(file_->type)));
        ui_->id110->setValue(int(file_->quality * 10 + 0.5));
        ui_->id111->setChecked(file_->conversion == TRateConversion::HighQuality);
        connect(ui_->id109, &QComboBox::currentIndexChanged, this, &TFormatDialog::ShowTypeOptions);
        ShowTypeOptions();
    }
    Fill();
}

void TFormatDialog::ShowTypeOptions() {
    // Lossy files have no bits of their own.
    const bool lossy = TypeInfo(TSoundFileType(ui_->id109->currentData().toInt())).lossy;
    ui_->id110->setEnabled(lossy);
    ui_->qualityLabel->setEnabled(lossy);
    ui_->group2->setEnabled(!lossy);
}

TFormatDialog::~TFormatDialog() = default;

void TFormatDialog::Fill() {
    ui_->id103->setChecked(format_.bitsPerSample <= 8);
    ui_->id102->setChecked(format_.bitsPerSample > 8);
    const uint32_t rate = format_.samplesPerSec;
    bool listed = false;
    for (const TRateButton& button : kRateButtons)
        if (button.rate == rate) {
            SetChecked(this, button.id, true);
            listed = true;
        }
    // A rate without its own button, such as 12000, selects the user's rate and appears in its
    // text field.
    if (!listed) {
        ui_->id108->setChecked(true);
        ui_->id100->setText(QString::number(rate));
    }
    ui_->id104->setChecked(format_.channels == 2);
}

uint32_t TFormatDialog::ChosenRate() const {
    if (ui_->id108->isChecked()) return DecimalPrefix(ui_->id100->text());
    uint32_t rate = 0;
    // Checked counts as 0 or 1, so the sum is the rate of the one checked button, or 0 when none
    // is, which accept refuses.
    for (const TRateButton& button : kRateButtons) rate += button.rate * uint32_t(Checked(this, button.id));
    return rate;
}

void TFormatDialog::accept() {
    const uint32_t rate = ChosenRate();
    // At most 9 digits are read, so only a rate of 0 is out of a WAVE file's range.
    if (rate == 0) {
        messages_.ErrorBox(kSamplingRateMessage, "");
        return;
    }
    format_.samplesPerSec = rate;
    if (ui_->id103->isChecked()) format_.bitsPerSample = 8;
    else if (ui_->id102->isChecked()) format_.bitsPerSample = 16;
    format_.channels = uint16_t(1 + Checked(this, 104));
    format_.blockAlign = uint16_t((format_.bitsPerSample > 8 ? 2 : 1) * format_.channels);
    format_.avgBytesPerSec = uint32_t(format_.blockAlign) * rate;
    if (file_) {
        file_->type = TSoundFileType(ui_->id109->currentData().toInt());
        file_->quality = ui_->id110->value() / 10.0;
        file_->conversion = ui_->id111->isChecked() ? TRateConversion::HighQuality : TRateConversion::Linear;
        file_->format = format_;
    }
    QDialog::accept();
}
