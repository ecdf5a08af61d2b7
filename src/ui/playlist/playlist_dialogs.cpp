#include "playlist_dialogs.h"
#include "widgets/dialog_flags.h"

#include <QPushButton>

#include <string>

#include "widgets/tool_button.h"
#include "playlist/playlist_editing.h"
#include "playlist/playlist_element.h"
#include "ui_pause_dialog.h"
#include "ui_savepl_dialog.h"
#include "ui_segment_dialog.h"

namespace {

// The first kCommentMax bytes of the text in UTF-8, never ending inside a character.
std::string CommentBytes(const QString& text) {
    std::string bytes = text.toStdString();
    if (bytes.size() <= TSegment::kCommentMax) return bytes;
    size_t end = TSegment::kCommentMax;
    while (end > 0 && (uint8_t(bytes[end]) & 0xC0) == 0x80) --end;
    return bytes.substr(0, end);
}

template <class TForm>
void ConnectOkCancel(QDialog& dialog, TForm& form) {
    QObject::connect(form.id1, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(form.id2, &QPushButton::clicked, &dialog, &QDialog::reject);
}

}  // namespace

TSegmentDialog::TSegmentDialog(TSegment& segment, QWidget* parent)
    : QDialog(parent, kDialogFlags), ui_(std::make_unique<Ui::SegmentDialog>()), segment_(segment) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("SEGMENTDIALOG"));
    ConnectOkCancel(*this, *ui_);
    connect(ui_->id104, &QPushButton::clicked, this, [this] { ui_->id103->setValue(50); });
    ui_->id101->setText(QString::number(segment.Loops()));
    ui_->id102->setValue(segment.Volume());
    ui_->id103->setValue(segment.Pan());
    ui_->id100->setText(QString::fromStdString(segment.Comment()));
}

TSegmentDialog::~TSegmentDialog() = default;

void TSegmentDialog::accept() {
    segment_.SetLoops(LoopsFromText(ui_->id101->text().toStdString()));
    segment_.SetVolume(int16_t(ui_->id102->value()));
    segment_.SetPan(int16_t(ui_->id103->value()));
    segment_.SetComment(CommentBytes(ui_->id100->text()));
    QDialog::accept();
}

TPauseDialog::TPauseDialog(TPause& pause, QWidget* parent)
    : QDialog(parent, kDialogFlags), ui_(std::make_unique<Ui::PauseDialog>()), pause_(pause) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("PAUSEDIALOG"));
    ConnectOkCancel(*this, *ui_);
    ui_->id100->setText(QString::number(pause.Delay()));
}

TPauseDialog::~TPauseDialog() = default;

void TPauseDialog::accept() {
    pause_.SetDelay(DelayFromText(ui_->id100->text().toStdString()));
    QDialog::accept();
}

TSavePlDialog::TSavePlDialog(QWidget* parent) : QDialog(parent, kDialogFlags), ui_(std::make_unique<Ui::SavePlDialog>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("SAVEPLDIALOG"));
    connect(ui_->id2, &QPushButton::clicked, this, &QDialog::reject);
    // The picture buttons of the shell's resources, 64 × 40, before Cancel.
    int position = 1;
    for (int id : {kList, kAudio}) {
        auto* button = new TToolButton(this, id, 0, 0, 64, 40);
        ui_->buttonRow->insertWidget(position++, button);
        connect(button, &QAbstractButton::clicked, this, [this, id] { done(id); });
    }
}

TSavePlDialog::~TSavePlDialog() = default;
