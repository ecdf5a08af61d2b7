#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class AboutDialog;
}

// "ABOUTDIALOG", "About Tamsora": the about picture and OK.
class TAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDialog(QWidget* parent);
    ~TAboutDialog() override;

private:
    std::unique_ptr<Ui::AboutDialog> ui_;
};
