/*
 * Prepares an open order with two items and its protocol so that tests can answer it without a
 * screen. SetUp creates them through the modules, then installs functions in place of the item
 * picker, the visit and the e-mail. A test sets `marcar`, calls responde(), and compares estado()
 * and todas() with what it expects. Once an answer is written, carrega() must run before the next
 * one through the same module.
 */
#pragma once

#include "PedidoVendaFixture.h"
#include "ProtocolosFixture.h"

#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "uRespostaProtocolo.h"

// Order `pedido` of customer 100 and seller 1 with items from interests 500 and 501, closed into a
// protocol at status 1 "Aberto" (order "N"), listed and current in the protocol module.
class RespostaTest : public PedidoTest {
protected:
    void SetUp() override
    {
        PedidoTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here.
        if (HasFatalFailure())
            return;
        exec(kStatusProtocolos);
        interesse(501, 100, "99000.00");
        pedido = pedidoComItem();
        dm->NovoItemPedido(pedido, 501, 1, 2026, dinheiro("99000.00"));
        dm->CarregaPedidoVenda(pedido, false);
        // Index 0 is the item of interest 500 and index 1 that of 501; `marcar` relies on this
        // order.
        itens = {dm->qryItem->lookup("CODINTERESSE", {500}, "CODITEMPEDIDO").toInt(),
                 dm->qryItem->lookup("CODINTERESSE", {501}, "CODITEMPEDIDO").toInt()};
        prot = std::make_unique<TdmProtocolos>(nullptr, conexoes->MyConnection1());
        {
            corvane::db::Transaction t(conexoes->MyConnection1());
            protocolo = prot->NovoProtocolo(pedido);
            prot->NovaOcorrenciaProtocolo(protocolo, "Pedido gerado", 1, QDate::currentDate(), false);
            // Links the order to the protocol; estado() counts the occurrences through this key.
            corvane::db::execSql(conexoes->MyConnection1(),
                                 "UPDATE TABPEDIDOVENDA SET CODPROTOCOLO = :C, STATUS = 'N', IDSTATUS = 1, "
                                 "STATUSPROTOCOLO = 'Aberto' WHERE CODPEDIDO = :P",
                                 {{"C", protocolo}, {"P", pedido}});
            t.commit();
        }
        TTelasResposta telas;
        telas.SelecionaItens = [this](corvane::db::Query& lista) -> std::optional<QList<TItemMarcado>> {
            ofertados.clear();
            for (lista.first(); !lista.eof(); lista.next())
                if (lista.field("SATATUSNEGOCIACAO").asString() == "A")
                    ofertados << lista.field("CODITEMPEDIDO").asInt();
            // No value means the picker was cancelled.
            if (!marcar)
                return std::nullopt;
            QList<TItemMarcado> m;
            // Index 0 becomes the label "item 1", which the written occurrence starts with.
            for (int i : *marcar)
                m << TItemMarcado{itens[i], QStringLiteral("item %1").arg(i + 1)};
            return m;
        };
        telas.NovaVisita = [this](int cli, int vendedor) { visitas << QStringLiteral("%1/%2").arg(cli).arg(vendedor); };
        telas.EnviaEmail = [this](const QString& para, const QString& assunto, const QString& corpo) {
            emailsEnviados << para + "|" + assunto + "|" + corpo;
            return true;
        };
        DefineTelasResposta(telas);
        carrega();
    }
    void TearDown() override
    {
        // The installed functions hold `this`, so they are removed before the fixture goes away.
        DefineTelasResposta({});
        // The module uses a connection of the base fixture and has to go before it.
        prot.reset();
        PedidoTest::TearDown();
    }
    void carrega(TdmProtocolos* m = nullptr)
    {
        m = m ? m : prot.get();
        m->CarregaProtocolos(0, 0, {}, {}, {}, {}, {}, {}, {}, QString(), false);
        ASSERT_TRUE(m->qryProtocolo->locate("CODPROTOCOLO", protocolo));
    }
    bool responde(int status, const QString& obs = QStringLiteral("obs"), const QVariant& motivo = {},
                  TdmProtocolos* m = nullptr)
    {
        // Leaves todas() with the messages of this answer only.
        mensagens.clear();
        return RespondeProtocolo(m ? *m : *prot, TDadosResposta{status, QDate(2026, 7, 1), obs, motivo});
    }
    // Order STATUS, IDSTATUS, STATUSPROTOCOLO, the interests' states, occurrences, invoiced items.
    QString estado() const
    {
        // "N 1 Aberto AA 1 0" is the state after SetUp. The first interest letter belongs to 500,
        // the second to 501.
        return texto(QStringLiteral("SELECT CONCAT_WS(' ', P.STATUS, P.IDSTATUS, P.STATUSPROTOCOLO, "
                                    "(SELECT GROUP_CONCAT(SATATUSNEGOCIACAO ORDER BY CODIGO SEPARATOR '') FROM "
                                    "TABCLIEQUIPINTERESSE WHERE CODIGO IN (500, 501)), "
                                    "(SELECT COUNT(*) FROM TABHISTPROTOCOLO H WHERE H.CODPROTOCOLO = P.CODPROTOCOLO), "
                                    "(SELECT SUM(FATURADO) FROM TABPEDIDOVENDAITEM I WHERE I.CODPEDIDO = P.CODPEDIDO)) "
                                    "FROM TABPEDIDOVENDA P WHERE P.CODPEDIDO = %1")
                         .arg(pedido));
    }
    // Confirmations are left out because they are questions to the user, not the outcome of the
    // answer.
    QStringList todas() const
    {
        QStringList t;
        for (const Mensagem& r : mensagens.records())
            if (r.tipo != TipoMensagem::Confirmacao)
                t << r.texto;
        return t;
    }

    std::unique_ptr<TdmProtocolos> prot;
    int pedido = 0, protocolo = 0;
    QList<int> itens;
    std::optional<QList<int>> marcar; // indexes into itens
    QList<int> ofertados;
    QStringList visitas, emailsEnviados;
};
