/*
 * Fills two structs of callbacks with Qt dialogs and hands them to the protocol module and to the
 * answer logic, which can then ask for a window and get plain values back. The callbacks capture
 * nothing and look up their parent when they run, so registration needs no window to exist.
 */
#include "TelasProtocolos.h"

#include "AguardeProgresso.h"
#include "NovoApontamento.h"
#include "Query.h"
#include "RespondeProtocolo.h"
#include "fOpcaoProtocolo.h"
#include "fSelecionaItemPedido.h"
#include "uDmProtocolos.h"
#include "uRespostaProtocolo.h"

#include <QApplication>
#include <QDateEdit>
#include <QListWidget>

namespace {

// Resolved at each call, so a dialog gets the window active at that moment; null, and so no
// parent, when none is.
QWidget* janelaAtiva()
{
    return QApplication::activeWindow();
}

} // namespace

void RegistraTelasProtocolos()
{
    TTelasProtocolos p;
    p.RespondeProtocolo = [](TdmProtocolos& modulo, const QDate& previsao) {
        TfrmRespondeProtocolo frm(janelaAtiva(), modulo);
        frm.edtPrevisao->setDate(previsao);
        return frm.exec() == QDialog::Accepted;
    };
    p.OpcaoProtocolo = [](const QString& status) { return TfrmOpcProtocolo::Pergunta(janelaAtiva(), status); };
    p.Aguarde = [](const QString& texto, const std::function<void()>& trabalho) {
        auto* aguarde = new TFrmAguardeProgresso(texto, 0, 0, janelaAtiva());
        aguarde->show();
        // The work blocks this thread, so pending events are handled here to let the window paint
        // first.
        QApplication::processEvents();
        // Closing in a destructor covers the case where trabalho throws.
        struct Fecha {
            TFrmAguardeProgresso* a;
            ~Fecha() { a->close(); }
        } fecha{aguarde};
        trabalho();
    };
    DefineTelasProtocolos(p);

    TTelasResposta r = TelasResposta();
    r.SelecionaItens = [](corvane::db::Query& itens) -> std::optional<QList<TItemMarcado>> {
        TfrmSelecionaItemPedido frm(janelaAtiva());
        frm.CarregaCheckListBox(itens, QStringLiteral("CODITEMPEDIDO"), QStringLiteral("SATATUSNEGOCIACAO"),
                                QStringLiteral("VALOR"), QStringLiteral("MODELO"), QStringLiteral("MARCA"));
        // Cancelling gives nullopt, while accepting with nothing ticked gives an empty list.
        if (frm.exec() != QDialog::Accepted)
            return std::nullopt;
        QList<TItemMarcado> marcados;
        for (int i = 0; i < frm.chkItens->count(); ++i)
            if (frm.chkItens->item(i)->checkState() == Qt::Checked)
                marcados << TItemMarcado{frm.chkItens->item(i)->data(Qt::UserRole).toInt(), frm.chkItens->item(i)->text()};
        return marcados;
    };
    r.NovaVisita = [](int cli, int vendedor) {
        TFrmNovoApontamento frm(janelaAtiva(), true, 0, 0, QDate::currentDate(), cli, QTime(), vendedor);
        frm.exec();
    };
    DefineTelasResposta(r);
}
