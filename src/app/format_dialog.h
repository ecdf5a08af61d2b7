#pragma once
#include <QDialog>
#include <memory>

#include "core/pcm_format.h"

namespace Ui {
class FormatDialog;
}
class TMessages;
struct TWriteChoice;

// The format dialog of File New ("NEWDIALOG", "New Recording") and Export
// ("EXPORTFORMATDIALOG", "Export File Format"); edits a format in place.
// With a write choice (Export) it also offers the file type, the quality of
// the lossy types and the high-quality resampling, and edits those too.
class TFormatDialog : public QDialog {
    Q_OBJECT
public:
    TFormatDialog(TMessages& messages, const char* templateName, TPcmFormat& format, QWidget* parent,
                  TWriteChoice* file = nullptr);
    ~TFormatDialog() override;

    // Refuses a sampling rate a WAVE file cannot hold, with a message.
    void accept() override;

    static constexpr const char* kNewTemplate = "NEWDIALOG";
    static constexpr const char* kExportTemplate = "EXPORTFORMATDIALOG";

private:
    void Fill();
    void ShowTypeOptions();
    uint32_t ChosenRate() const;

    TMessages& messages_;
    std::unique_ptr<Ui::FormatDialog> ui_;
    TPcmFormat& format_;
    TWriteChoice* file_;
};
