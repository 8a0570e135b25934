/*
 * Prepares the users, rights and topics that the approval tests share and gives them short helpers
 * to insert visits, topics, messages and read marks directly by SQL. Because the helpers bypass
 * the data module dm, tests can build states that its routines would refuse, then run those
 * routines and read the result back. A visit has to exist before its topics, and a message before
 * further marks on it. The data module shares the database connection of CampoTest, so it is
 * created after that and released before it.
 */
#pragma once

#include "client/field/data/CampoFixture.h"
#include "Query.h"
#include "uDmAprovaAgenda.h"

#include <QSet>
#include <memory>

// The field of CampoTest with approval: users 1 ADM (administrator, approver), 2 RITA and 3 JOAO
// (both linked to seller 1, not approvers), the topics 1 "Atendimento" and 2 "Proposta" (both
// default) and 3 "Pós-venda"; closed visits of seller 1 are made by `visitaFechada`.
class AprovacaoTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        // An ASSERT that fails in the base SetUp does not stop this one; the check keeps the
        // inserts off a connection that may not be there.
        if (HasFatalFailure())
            return;
        exec("UPDATE TABUSUARIO SET NOMECOMPUSU = 'Adm Geral', ATIVO = 'S' WHERE CODUSU = 1");
        exec("UPDATE TABUSUARIO SET NOMECOMPUSU = 'Rita Souza', ATIVO = 'S' WHERE CODUSU = 2");
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU, ADMINISTRADOR, ATIVO) VALUES "
             "(3, 'JOAO', 'João Lima', 0, 'S')");
        exec("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (3, 1)");
        recurso(1, "PERMITEAPROVAAGENDA", "S");
        exec("INSERT INTO TABTOPICOAPROVACAO (CODTOPICO, NOMETOPICO, PADRAO, ATIVO) VALUES "
             "(1, 'Atendimento', 1, 1), (2, 'Proposta', 1, 1), (3, 'Pós-venda', 0, 1)");
        dm = std::make_unique<TdmAprovaAgenda>(nullptr, conexoes->MyConnection1());
    }
    void TearDown() override
    {
        // Released first, because dm works on a connection that the base class takes down.
        dm.reset();
        CampoTest::TearDown();
    }

    // REPLACE lets a test set a resource again, to change its value or repeat it, without removing
    // the old row.
    void recurso(int codUsu, const char* recurso, const char* valor)
    {
        exec(QStringLiteral("REPLACE INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) VALUES (%1, '%2', '%3')")
                 .arg(codUsu)
                 .arg(QString::fromLatin1(recurso), QString::fromLatin1(valor)));
    }
    // A closed visit of seller 1 at customer 100 with its approval status.
    void visitaFechada(qint64 codHist, const QString& dia = QStringLiteral("2026-03-02"), const char* aprovado = "P")
    {
        // The approval status is written separately because visita takes no such value. The last
        // argument, 1, is what closes the visit.
        visita(codHist, 100, dia, 1, 1, 1);
        exec(QStringLiteral("UPDATE TABHISTORICO SET APROVADO = '%1' WHERE CODHIST = %2")
                 .arg(QString::fromLatin1(aprovado))
                 .arg(codHist));
    }
    // Leaves DATAHIST empty, and that is what tells a topic from a message: both are rows of
    // TABHISTTOPICO, so their keys must differ.
    void topico(qint64 codigo, qint64 codHist, int codTopico, const char* aprovado = "P")
    {
        exec(QStringLiteral("INSERT INTO TABHISTTOPICO (CODIGO, CODHIST, CODTOPICO, CODUSU, APROVADO) "
                            "VALUES (%1, %2, %3, 1, '%4')")
                 .arg(codigo)
                 .arg(codHist)
                 .arg(codTopico)
                 .arg(QString::fromLatin1(aprovado)));
    }
    // A message on topic 1 of a visit with its author's own read mark.
    void mensagem(qint64 codigo, qint64 codHist, int autor, const QString& quando)
    {
        exec(QStringLiteral("INSERT INTO TABHISTTOPICO (CODIGO, CODHIST, CODTOPICO, CODUSU, DATAHIST, HORAHIST, OBS) "
                            "VALUES (%1, %2, 1, %3, DATE('%4'), TIME('%4'), 'texto %1')")
                 .arg(codigo)
                 .arg(codHist)
                 .arg(autor)
                 .arg(quando));
        // The author's mark is already inserted here, so tests call marca for the other users.
        marca(codigo, autor, 1);
    }
    void marca(qint64 codMensagem, int codUsu, int lido)
    {
        // keys in the order the marks were set
        exec(QStringLiteral("INSERT INTO TABHISTTOPICOLIDO (CODLIDO, CODHISTTOPICO, CODUSU, LIDO) "
                            "VALUES (%4, %1, %2, %3)")
                 .arg(codMensagem)
                 .arg(codUsu)
                 .arg(lido)
                 .arg(++ultimaMarca));
    }
    QString status(qint64 codHist) const
    {
        return scalar(QStringLiteral("SELECT APROVADO FROM TABHISTORICO WHERE CODHIST = %1").arg(codHist)).toString();
    }
    QString statusTopico(qint64 codigo) const
    {
        return scalar(QStringLiteral("SELECT APROVADO FROM TABHISTTOPICO WHERE CODIGO = %1").arg(codigo)).toString();
    }
    // Three outcomes: an invalid value when the user has no mark on the message, 0 when it was
    // marked unread, 1 when read. Check isValid() before relying on toInt(), which turns the first
    // into 0.
    QVariant lido(qint64 codMensagem, int codUsu) const
    {
        return scalar(QStringLiteral("SELECT LIDO FROM TABHISTTOPICOLIDO WHERE CODHISTTOPICO = %1 AND CODUSU = %2")
                          .arg(codMensagem)
                          .arg(codUsu));
    }
    // The visits the search lists.
    QSet<qint64> pesquisa(TFiltroMensagens filtro)
    {
        TFiltroAprovacao f;
        // A fixed month, so visits need a day in March 2026 to be found.
        f.DtIni = QDate(2026, 3, 1);
        f.DtFim = QDate(2026, 3, 31);
        f.Mensagens = filtro;
        dm->AtualizaAgenda(f);
        QSet<qint64> visitas;
        // Reading the rows leaves qryAgenda at its end; use Localiza afterwards to return to a
        // visit.
        for (dm->qryAgenda->first(); !dm->qryAgenda->eof(); dm->qryAgenda->next())
            visitas.insert(dm->qryAgenda->field(QStringLiteral("CODHIST")).asLongLong());
        return visitas;
    }

    std::unique_ptr<TdmAprovaAgenda> dm;
    // Raised before use, so the first mark gets key 1.
    int ultimaMarca = 0;
};
