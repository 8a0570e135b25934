#pragma once

#include <QScrollArea>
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

// `conteudo` inside a frameless scroll area of its own (named `nome`), for a part of a form taller
// or wider than a laptop's screen: the window keeps a small minimum size.
QScrollArea* NovaRolagem(QWidget* conteudo, const char* nome);
