/*
 * Switches the whole application between the platform's look and a fixed grey one by replacing its
 * style and palette. The first style's name and the current choice are stored as properties of the
 * application object. The first ApplyLook call must come before any other change of style, as the
 * name recorded then is the one restored later.
 */
#include "look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "bevels.h"

namespace {

// The style Qt chose before the classic look replaced it, kept on the
// application object like the style itself.
const char kPlatformStyle[] = "tamsoraPlatformStyle";
const char kClassic[] = "tamsoraClassicLook";

}  // namespace

QPalette ClassicPalette() {
    // Roles not set below keep the current style's standard colours, which is why ApplyLook sets
    // the style before it asks for this palette.
    QPalette palette = QApplication::style()->standardPalette();
    const QColor grey{QRgb(kLightGrey)};
    const QColor disabled(128, 128, 128);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, grey);
        palette.setColor(group, QPalette::Button, grey);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::AlternateBase, grey);
        palette.setColor(group, QPalette::Light, Qt::white);
        palette.setColor(group, QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
        palette.setColor(group, QPalette::Mid, QColor(QRgb(kFrameShadow)));
        palette.setColor(group, QPalette::Dark, QColor(QRgb(kBevelShadow)));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::WindowText, group == QPalette::Disabled ? disabled : Qt::black);
        palette.setColor(group, QPalette::ButtonText, group == QPalette::Disabled ? disabled : Qt::black);
        palette.setColor(group, QPalette::Text, group == QPalette::Disabled ? disabled : Qt::black);
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return palette;
}

void ApplyLook(bool classic) {
    // Recorded once only: after a switch to the classic look, the current name would be Fusion.
    if (!qApp->property(kPlatformStyle).isValid()) qApp->setProperty(kPlatformStyle, QApplication::style()->name());
    qApp->setProperty(kClassic, classic);
    if (classic) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(ClassicPalette());
        return;
    }
    const QString platform = qApp->property(kPlatformStyle).toString();
    // The style is replaced only when its name differs; if the factory cannot create it, the
    // current one stays.
    if (QApplication::style()->name() != platform)
        if (QStyle* style = QStyleFactory::create(platform)) QApplication::setStyle(style);
    // An empty palette hands the palette back to the platform theme.
    QApplication::setPalette(QPalette());
}

// Without an application object, or before the first ApplyLook, the answer is false.
bool ClassicLook() { return qApp && qApp->property(kClassic).toBool(); }
