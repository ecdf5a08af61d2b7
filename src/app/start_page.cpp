#include "start_page.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

TStartPage::TStartPage(TActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), recent_(new QVBoxLayout) {
    setObjectName(QStringLiteral("startPage"));
    setAccessibleName(QStringLiteral("Start"));
    auto* outer = new QGridLayout(this);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1, 1);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 2);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);
    auto* heading = new QLabel(QStringLiteral("Begin with a recording"), this);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    heading->setFont(big);
    column->addWidget(heading);
    const struct {
        const char* name;
        const char* text;
        const char* tip;
        std::function<void()> TActions::*action;
    } buttons[] = {
        {"open", "&Open...", "Open a sound file", &TActions::open},
        {"newRecording", "&New Recording...", "Create a new recording with a chosen quality", &TActions::newRecording},
        {"startRecording", "Start &Recording", "Record into a new take at once", &TActions::startRecording},
        {"monitorInput", "&Monitor Input", "Show the input level in a new take without recording",
         &TActions::monitorInput},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setAccessibleDescription(QString::fromLatin1(b.tip));
        connect(button, &QPushButton::clicked, this, [this, action = b.action] {
            if (actions_.*action) (actions_.*action)();
        });
        column->addWidget(button);
    }
    column->addSpacing(12);
    column->addLayout(recent_);
    column->addSpacing(12);
    auto* drop = new QLabel(QStringLiteral("Or drop a sound file here."), this);
    drop->setObjectName(QStringLiteral("dropHint"));
    column->addWidget(drop);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
}

void TStartPage::ShowRecent(const std::vector<std::string>& files) {
    if (files == shownRecent_ && recent_->count() > 0) return;
    shownRecent_ = files;
    while (QLayoutItem* item = recent_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (files.empty()) return;
    recent_->addWidget(new QLabel(QStringLiteral("Recent files:"), this));
    for (const std::string& file : files) {
        auto* button = new QPushButton(QString::fromStdString(std::filesystem::path(file).filename().string()), this);
        button->setObjectName(QStringLiteral("recent"));
        button->setFlat(true);
        button->setToolTip(QString::fromStdString(file));
        button->setAccessibleDescription(QString::fromStdString(file));
        button->setStyleSheet(QStringLiteral("text-align: left"));
        connect(button, &QPushButton::clicked, this, [this, file] {
            if (actions_.openRecent) actions_.openRecent(file);
        });
        recent_->addWidget(button);
    }
}

bool TStartPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
