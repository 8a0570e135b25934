/*
 * Puts a form part into a scroll area created under that part's former parent; setWidget then
 * makes the area its owner.
 */
#include "NovoWidget.h"

#include <QFrame>
#include <QScrollArea>

QScrollArea* NovaRolagem(QWidget* conteudo, const char* nome)
{
    auto* rolagem = new QScrollArea(conteudo->parentWidget());
    rolagem->setObjectName(QString::fromLatin1(nome));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(conteudo);
    return rolagem;
}
