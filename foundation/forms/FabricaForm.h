#pragma once

#include <QWidget>

// Opens a window of the main form's menus: a new T owned by `dono`. Whether it is kept, shown
// modally or released is the menu's part.
template <typename T>
QWidget* CriaForm(QWidget* dono)
{
    return new T(dono);
}
