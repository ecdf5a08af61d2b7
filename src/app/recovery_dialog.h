#pragma once
#include <QDialog>

#include <vector>

#include "view/recovery_rows.h"

class QTreeWidget;

// "RECOVERYDIALOG", "Recover Takes": every take a crash left with unsaved
// changes, a check box each (all checked at first) with its name, format,
// length and last change. Recover opens the checked takes again, Discard
// deletes them, Later (or Escape) keeps them all for the next start; the
// takes left unchecked stay for the next start in every case.
class TRecoveryDialog : public QDialog {
    Q_OBJECT
public:
    enum TChoice { kLater, kRecover, kDiscard };

    TRecoveryDialog(const std::vector<TRecoveryRow>& rows, QWidget* parent);

    TChoice Choice() const { return choice_; }
    // Row by row, whether it is checked.
    std::vector<bool> Checked() const;

private:
    void Choose(TChoice choice);

    QTreeWidget* list_;
    TChoice choice_ = kLater;
};
