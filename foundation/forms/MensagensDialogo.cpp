/*
 * Shows a message as a modal dialog and returns once it is answered. A confirmation gives true for
 * Yes alone; the other kinds give true whatever closes them.
 */
#include "MensagensDialogo.h"

#include "MemoMensagem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString paraTela(QString texto)
{
    // The pair goes first; otherwise "\r\n" would end as two line breaks.
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    return texto;
}

} // namespace

bool MensagensDialogo::exibe(const Mensagem& m)
{
    if (m.tipo == TipoMensagem::Memo) {
        // Not deleted here, as the dialog deletes itself on closing.
        FrmMemoMensagem = new TFrmMemoMensagem(m.texto, m.memo);
        FrmMemoMensagem->exec();
        return true;
    }
    QMessageBox::Icon icone = QMessageBox::Information;
    switch (m.tipo) {
    case TipoMensagem::Confirmacao: icone = QMessageBox::Question; break;
    case TipoMensagem::Aviso: icone = QMessageBox::Warning; break;
    case TipoMensagem::Erro: icone = QMessageBox::Critical; break;
    default: break;
    }
    QMessageBox box(icone, m.titulo, paraTela(m.texto), QMessageBox::NoButton, QApplication::activeWindow());
    if (m.tipo == TipoMensagem::Confirmacao) {
        QPushButton* sim = box.addButton(QMessageBox::Yes);
        QPushButton* nao = box.addButton(QMessageBox::No);
        box.setDefaultButton(m.padraoNao ? nao : sim);
        // Escape or closing the box counts as No.
        box.setEscapeButton(nao);
        box.exec();
        return box.clickedButton() == sim;
    }
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
    box.exec();
    return true;
}
