#include "keyboard_pass.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include <vector>

namespace {

bool TakesTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
}

// The controls in the order the dialog's layouts hold them, depth first.
void CollectControls(const QLayout* layout, std::vector<QWidget*>& out) {
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->layout()) {
            CollectControls(item->layout(), out);
            continue;
        }
        QWidget* widget = item->widget();
        if (!widget || !widget->isVisible()) continue;
        if (TakesTab(widget)) out.push_back(widget);
        if (auto* scroll = qobject_cast<QScrollArea*>(widget); scroll && scroll->widget())
            CollectControls(scroll->widget()->layout(), out);
        else if (!qobject_cast<QAbstractSpinBox*>(widget) && !qobject_cast<QComboBox*>(widget))
            CollectControls(widget->layout(), out);
    }
}

// The control that has the keyboard: a field's inner editor counts as its field.
QWidget* FocusedControl(const std::vector<QWidget*>& controls) {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        for (QWidget* control : controls)
            if (control == w) return control;
    return QApplication::focusWidget();
}

std::string Describe(const QWidget* w) {
    if (!w) return "nothing";
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() +
           (button ? " \"" + button->text().toStdString() + "\"" : std::string());
}

void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

// Whether the keyboard changes the focused control's value; untouched when
// the control holds no value of its own (push buttons, lists).
void ExpectChangeable(QWidget* control) {
    const std::string name = Describe(control);
    auto changedBy = [](auto read, std::initializer_list<int> keys) {
        for (const int key : keys) {
            const auto before = read();
            Key(key);
            if (read() != before) return true;
        }
        return false;
    };
    if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        EXPECT_TRUE(changedBy([slider] { return slider->value(); }, {Qt::Key_Right, Qt::Key_Left})) << name;
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control))
        EXPECT_TRUE(changedBy([spin] { return spin->value(); }, {Qt::Key_Up, Qt::Key_Down})) << name;
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        EXPECT_TRUE(changedBy([spin] { return spin->value(); }, {Qt::Key_Up, Qt::Key_Down})) << name;
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->count() > 1)
        EXPECT_TRUE(changedBy([combo] { return combo->currentIndex(); }, {Qt::Key_Down, Qt::Key_Up})) << name;
    else if (auto* check = qobject_cast<QCheckBox*>(control))
        EXPECT_TRUE(changedBy([check] { return check->checkState(); }, {Qt::Key_Space})) << name;
    else if (auto* radio = qobject_cast<QRadioButton*>(control); radio && !radio->isChecked())
        EXPECT_TRUE(changedBy([radio] { return radio->isChecked(); }, {Qt::Key_Space})) << name;
    else if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->isReadOnly()) {
        const QString before = edit->text();
        Key(Qt::Key_End);
        Key(Qt::Key_1);
        EXPECT_NE(edit->text(), before) << name;
        Key(Qt::Key_Backspace);
    }
}

}  // namespace

void ExpectKeyboardPass(QDialog& dialog) {
    SCOPED_TRACE(dialog.objectName().toStdString() + " \"" + dialog.windowTitle().toStdString() + "\"");
    // Dialogs have a title and a close button, and no minimise or maximise buttons.
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    std::vector<QWidget*> controls;
    CollectControls(dialog.layout(), controls);
    ASSERT_FALSE(controls.empty());
    controls.front()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached{FocusedControl(controls)};
    for (size_t i = 0; i < controls.size() + 2; ++i) {
        Key(Qt::Key_Tab);
        QWidget* now = FocusedControl(controls);
        if (now == reached.front()) break;
        reached.push_back(now);
    }
    // Radio buttons aside: Tab stops at one button of a group, the arrow keys
    // reach the others; each of them is then checked with Space.
    std::vector<std::string> expected, walked;
    for (QWidget* w : controls)
        if (!qobject_cast<QRadioButton*>(w)) expected.push_back(Describe(w));
    for (QWidget* w : reached)
        if (!qobject_cast<QRadioButton*>(w)) walked.push_back(Describe(w));
    EXPECT_EQ(walked, expected);
    for (QWidget* control : controls) {
        control->setFocus(Qt::TabFocusReason);
        ExpectChangeable(control);
        if (!dialog.isVisible()) break;
    }
    ASSERT_TRUE(dialog.isVisible()) << "a value key closed the dialog";
    Key(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
