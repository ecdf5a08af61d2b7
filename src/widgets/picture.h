#pragma once
#include <QPixmap>
#include <QSize>

// Pictures are found by number, as the classic resources were: ids + 1000
// normal or up, + 3000 pressed or down, + 7000 while being pressed.
constexpr int kAboutPicture = 1300;

// The picture of this number from resources/icons, drawn at size; an empty
// pixmap when there is none.
QPixmap LoadPicture(int id, QSize size);

// Registers the program's compiled-in resources (pictures, help pages);
// needed once before the first use, as they live in a static library.
void InitResources();
