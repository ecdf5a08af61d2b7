/*
 * Gives the controls of a window accessible names and descriptions derived from what surrounds
 * them on screen. An event filter on the application catches each window as it is shown and hands
 * it to CompleteAccessibleTexts, which searches labels, layouts and group boxes for words. Only
 * empty texts are filled, so names set elsewhere win and showing a window again changes nothing
 * already set.
 */
#include "accessible_texts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <vector>

namespace {

bool IsControl(const QWidget& widget) {
    return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSlider*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QAbstractItemView*>(&widget);
}

// Drops the mnemonic marks and whatever follows a tab: "&Save\tCtrl+S" becomes "Save".
QString Plain(QString text) {
    text.remove(QLatin1Char('&'));
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return (tab >= 0 ? text.left(tab) : text).trimmed();
}

// The layouts from the one holding widget (first) out to the window's, each
// with the index of the item that leads to widget.
bool LayoutPath(QLayout* layout, const QWidget& widget, std::vector<std::pair<QLayout*, int>>& path) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Entries are added while the recursion returns, which puts the innermost layout first.
        // Items that hold no layout pass null, which ends the descent.
        if (item->widget() == &widget || LayoutPath(item->layout(), widget, path)) {
            path.emplace_back(layout, i);
            return true;
        }
    }
    return false;
}

QString LabelText(QLayoutItem* item) {
    const QLabel* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label ? Plain(label->text()) : QString();
}

// A label before the widget in its layout: left of it in a grid (else above
// it), else the item before it in a row or column; for the first item of a
// row, the item before that row.
QString LabelBefore(const QWidget& widget) {
    QWidget* parent = widget.parentWidget();
    std::vector<std::pair<QLayout*, int>> path;
    if (!parent || !LayoutPath(parent->layout(), widget, path)) return {};
    // Only a widget that comes first in its row or column sends the search outward. With a label
    // as item 0 of a column and a row as item 1, the row's first widget has index 0, so the column
    // is tried next and gives the label.
    for (const auto& [layout, index] : path) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            if (column > 0)
                if (QString text = LabelText(grid->itemAtPosition(row, column - 1)); !text.isEmpty()) return text;
            // A grid settles the matter even when it yields no text; outer layouts are not tried.
            return row > 0 ? LabelText(grid->itemAtPosition(row - 1, column)) : QString();
        }
        if (index > 0) return LabelText(layout->itemAt(index - 1));
    }
    return {};
}

QString GroupTitle(const QWidget& widget) {
    // The nearest group box decides, even if its title is empty, and the search stops at the
    // window.
    for (const QWidget* w = widget.parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (const auto* group = qobject_cast<const QGroupBox*>(w)) return Plain(group->title());
    return {};
}

// Sources run from the most explicit to the vaguest: a label's buddy link, the button's own text,
// a label placed before the widget, the group title, and last what Qt itself reports.
QString NameOf(QWidget& widget) {
    for (QLabel* label : widget.window()->findChildren<QLabel*>())
        if (label->buddy() == &widget && !Plain(label->text()).isEmpty()) return Plain(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !Plain(button->text()).isEmpty())
        return Plain(button->text());
    if (QString label = LabelBefore(widget); !label.isEmpty()) return label;
    if (QString group = GroupTitle(widget); !group.isEmpty()) return group;
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget))
        return accessible->text(QAccessible::Name);
    return {};
}

}  // namespace

void CompleteAccessibleTexts(QWidget& window) {
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!IsControl(*widget)) continue;
        // The name must be set before the description, which is built from it: "Delay" in the
        // group "Echo" is described as "Echo: Delay". If both texts are equal, the name stands
        // alone rather than twice.
        if (widget->accessibleName().isEmpty()) widget->setAccessibleName(NameOf(*widget));
        if (widget->accessibleDescription().isEmpty()) {
            const QString group = GroupTitle(*widget);
            const QString where = group.isEmpty() ? Plain(window.windowTitle()) : group;
            widget->setAccessibleDescription(where.isEmpty() || where == widget->accessibleName()
                                                 ? widget->accessibleName()
                                                 : where + QStringLiteral(": ") + widget->accessibleName());
        }
        // A slider that refuses focus cannot be reached by keyboard, so it is made focusable by
        // Tab and click.
        if (qobject_cast<QAbstractSlider*>(widget) && widget->focusPolicy() == Qt::NoFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }
}

// The application object must exist by now. The destructor checks for it because it may be gone by
// then.
TAccessibleTexts::TAccessibleTexts() { qApp->installEventFilter(this); }

TAccessibleTexts::~TAccessibleTexts() {
    if (qApp) qApp->removeEventFilter(this);
}

bool TAccessibleTexts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) CompleteAccessibleTexts(*widget);
    }
    // The base class returns false, so the event still reaches the widget.
    return QObject::eventFilter(watched, event);
}
