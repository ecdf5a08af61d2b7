#pragma once
#include <QDialog>
#include <array>

#include "core/sound_tags.h"

class QLineEdit;

// File > Properties: the take's tags, a field per tag (each named by its
// key, "title"), with OK and Cancel.
class TPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TPropertiesDialog(const TSoundTags& tags, const QString& fileName, QWidget* parent);
    // The tags as the fields hold them now.
    TSoundTags Tags() const;

private:
    std::array<QLineEdit*, kTagFieldCount> fields_{};
};
