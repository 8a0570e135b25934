#pragma once

#include "client/field/data/CampoFixture.h"
#include "Query.h"
#include "uDmProtocolos.h"

#include <QDateTime>
#include <memory>

// The protocol statuses of the fixtures below.
inline const char* const kStatusProtocolos =
    "INSERT INTO TABSTATUS (id, descricao, DIASLIM, TIPSTATUS, CONCLUIDO, PADRAO) VALUES "
    "(1, 'Aberto', 5, 'P', 'N', 'S'), (2, 'Demonstração', 0, 'P', 'D', 'N'), "
    "(3, 'Faturado', 2, 'P', 'F', 'N'), (4, 'Aprovado', 0, 'P', 'P', 'N'), "
    "(5, 'Rejeitado', 0, 'P', 'G', 'N'), (6, 'Neutro', 0, 'P', 'X', 'N'), "
    "(7, 'Aprovado parcial', 0, 'P', 'A', 'N'), (8, 'Rejeitado parcial', 0, 'P', 'T', 'N')";

// The field of CampoTest with the protocol statuses
//   1 "Aberto" N (default, 5 days)   2 "Demonstração" D (no deadline)   3 "Faturado" F (2 days)
//   4 "Aprovado" P   5 "Rejeitado" G   6 "Neutro" X   7 "Aprovado parcial" A   8 "Rejeitado parcial" T
// city 2 "Carazinho", region 1 "Norte" (customer 100's), department 1 "Vendas" (seller 2's), and a
// protocol module whose clock reads `agora`.
class ProtocolosTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        if (HasFatalFailure())
            return;
        exec(kStatusProtocolos);
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (2, 'Carazinho', 'RS')");
        exec("INSERT INTO TABREGIAO (CODREGIAO, DESREGIAO, CODVENDEDOR) VALUES (1, 'Norte', 1)");
        exec("INSERT INTO TABDEPARTAMENTO (CODDEP, DESDEP) VALUES (1, 'Vendas')");
        exec("UPDATE TABVENDEDORES SET CODDEP = 1 WHERE CODVENDEDOR = 2");
        exec("UPDATE TABCLIENTE SET CODREGIAO = 1 WHERE CODCLI = 100");
        exec("UPDATE TABCLIENTE SET CODCIDADE = 2 WHERE CODCLI = 101");
        criaModulo();
    }
    void TearDown() override
    {
        dm.reset();
        DefineTelasProtocolos({});
        CampoTest::TearDown();
    }
    void criaModulo()
    {
        dm.reset();
        dm = std::make_unique<TdmProtocolos>(nullptr, conexoes->MyConnection1());
        dm->Agora = [this] { return agora; };
    }

    // Protocol `cod` of order cod + 1000 (customer, the order's seller, the responsible seller;
    // 0 for none), at status `status` with the order's STATUS letter, generated on `dia`.
    void protocolo(int cod, int cliente, int vendedor, int responsavel, int status, const char* statusPedido,
                   const char* dia, const char* cancelado = "N")
    {
        exec(QStringLiteral("INSERT INTO TABPROTOCOLOS (CODPROTOCOLO, DATAGERACAO, HORAGERACAO, USUCRIACAO, CODVNDRESP) "
                            "VALUES (%1, '%2', '08:00', 1, %3)")
                 .arg(cod)
                 .arg(QString::fromLatin1(dia))
                 .arg(responsavel ? QString::number(responsavel) : QStringLiteral("NULL")));
        exec(QStringLiteral("INSERT INTO TABPEDIDOVENDA (CODPEDIDO, DATAPEDIDO, HORAPEDIDO, CODCLI, CODVENDEDOR, CODEMP, "
                            "CODPROTOCOLO, STATUS, IDSTATUS, STATUSPROTOCOLO, CANCELADO) VALUES (%1, '%2', '08:00', %3, "
                            "%4, 10, %5, '%6', %7, (SELECT descricao FROM TABSTATUS WHERE id = %7), '%8')")
                 .arg(cod + 1000)
                 .arg(QString::fromLatin1(dia))
                 .arg(cliente)
                 .arg(vendedor ? QString::number(vendedor) : QStringLiteral("NULL"))
                 .arg(cod)
                 .arg(QString::fromLatin1(statusPedido))
                 .arg(status)
                 .arg(QString::fromLatin1(cancelado)));
    }
    void ocorrencia(int cod, int protocolo, const char* dia, const char* hora, int status,
                    const char* previsao = nullptr)
    {
        exec(QStringLiteral("INSERT INTO TABHISTPROTOCOLO (CODHISTPROTOCOLO, CODPROTOCOLO, DATAGER, HORAGER, DESCRICAO, "
                            "USUCRIACAO, CODSTATUS, PREVISAO) VALUES (%1, %2, '%3', '%4', 'nota %1', 1, %5, %6)")
                 .arg(cod)
                 .arg(protocolo)
                 .arg(QString::fromLatin1(dia), QString::fromLatin1(hora))
                 .arg(status)
                 .arg(previsao ? QStringLiteral("'%1'").arg(QString::fromLatin1(previsao)) : QStringLiteral("NULL")));
    }
    // Every protocol, no filter.
    void carregaTodos(bool apenasAbertos = false)
    {
        dm->CarregaProtocolos(0, 0, {}, {}, {}, {}, {}, {}, {}, QString(), apenasAbertos);
    }
    QList<int> listados() const
    {
        QList<int> l;
        auto& q = *dm->qryProtocolo;
        for (q.first(); !q.eof(); q.next())
            l << q.field(QStringLiteral("CODPROTOCOLO")).asInt();
        return l;
    }

    QString texto(const QString& sql) const { return scalar(sql).toString(); }

    std::unique_ptr<TdmProtocolos> dm;
    QDateTime agora{QDate(2026, 6, 20), QTime(10, 0, 0)};
};

// Protocols 1 to 8 across customers, sellers, statuses and dates (6: inactive customer, 7: cancelled
// order; 5 has no seller), each with its occurrences; 1 passed through "Faturado".
class FiltrosProtocolosTest : public ProtocolosTest {
protected:
    void SetUp() override
    {
        ProtocolosTest::SetUp();
        if (HasFatalFailure())
            return;
        protocolo(1, 100, 1, 1, 1, "N", "2026-03-01");
        ocorrencia(1, 1, "2026-03-01", "08:00", 1);
        ocorrencia(2, 1, "2026-03-02", "08:00", 3); // passed through "Faturado"
        ocorrencia(3, 1, "2026-03-05", "08:00", 1);
        protocolo(2, 101, 2, 2, 3, "N", "2026-03-10");
        ocorrencia(4, 2, "2026-03-10", "08:00", 3);
        protocolo(3, 100, 1, 1, 4, "F", "2026-04-01");
        ocorrencia(5, 3, "2026-04-01", "08:00", 4);
        protocolo(4, 101, 2, 2, 5, "C", "2026-04-05");
        ocorrencia(6, 4, "2026-04-05", "08:00", 5);
        protocolo(5, 100, 0, 0, 1, "N", "2026-04-10"); // no seller on the order: no responsible seller
        ocorrencia(7, 5, "2026-04-10", "08:00", 1);
        protocolo(6, 102, 1, 1, 1, "N", "2026-04-11"); // inactive customer
        protocolo(7, 100, 1, 1, 1, "N", "2026-04-12", "S"); // cancelled order
        protocolo(8, 101, 2, 2, 6, "X", "2026-05-01");
        ocorrencia(8, 8, "2026-05-01", "08:00", 6);
    }
};
