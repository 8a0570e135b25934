#pragma once

#include <QString>
#include <QWidget>

// A widget of a form built in code, named as its control (the object name tests and layouts use).
template <typename W>
W* NovoWidget(QWidget* pai, const char* nome)
{
    auto* w = new W(pai);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}
