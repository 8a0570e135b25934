#pragma once

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace corvane::db {
class Query;
}

// The message filter of the visit list ("Visualizar Agendamentos de Mensagens").
enum TFiltroMensagens {
    fmSomenteNaoLidas = 0,    // a message of the visit is unread for the user
    fmSomenteLidas = 1,       // every message read by the user, the last one not his
    fmTodasMensagens = 2,     // visits without messages too, but not those whose last message is his
    fmAguardandoResposta = 3, // the last message is the user's
};

// The filters of a search of the approval screen. Null seller or contact type, or an empty status:
// all of them.
struct TFiltroAprovacao {
    QDate DtIni;
    QDate DtFim;
    QVariant Vendedor;
    QVariant TpContato;
    QString Status; // "P", "A", "N" or empty
    TFiltroMensagens Mensagens = fmSomenteNaoLidas;
};

// How the feedback e-mails of a new message went.
struct TResultadoEmails {
    int Destinatarios = 0;      // recipients with a valid address
    QStringList Falhas;         // names of those whose message did not go out
    bool Enviados() const { return Destinatarios > 0 && Falhas.isEmpty(); }
};

// Visit approval: the closed visits of the sellers with their approval topics and the feedback
// messages on each topic, the read marks of each user, and the status of topics and visits. Every
// routine that changes a status, a topic or approves checks the user's right PERMITEAPROVAAGENDA
// itself (refused with RIZAVADOVuveduduz and nothing written), whatever the screen shows. Lives
// while the approval screen is open.
class TdmAprovaAgenda : public QObject {
    Q_OBJECT
public:
    explicit TdmAprovaAgenda(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    ~TdmAprovaAgenda() override;

    // Opens the seller, contact-type and topic lists and reads the user's approver right.
    void Abre();
    // "S" when the logged user may approve (read at Abre).
    const QString& fAprova() const { return fAprovaValor; }
    // The right as it is now in the database.
    static bool PodeAprovar();

    // Runs the visit search; the topics, interests and messages follow the current rows.
    void AtualizaAgenda(const TFiltroAprovacao& filtro);
    // The current visit's and topic's keys (0 when none).
    qint64 CodHistAtual() const;
    qint64 CodTopicoAtual() const;  // CODTOPICO of the current topic row
    qint64 CodigoTopicoAtual() const; // CODIGO of the current topic row
    qint64 CodMensagemAtual() const;
    // Whether the current message is unread for the user.
    bool MensagemAtualNaoLida() const;
    // Moves back to a visit, a topic and a message after a new search (each when still listed).
    void Localiza(qint64 codHist, qint64 codigoTopico = 0, qint64 codMensagem = 0);

    // Posts a message on a topic of a visit with the author's own read mark, both or neither (one
    // transaction); the message's key, or 0 when no key could be had (nothing written).
    qint64 IncluiFeedback(qint64 CodHist, qint64 CodTop, const QString& Texto);
    // Users linked to the visit's seller (other than the author) that take feedback e-mails: code,
    // full name, address.
    QList<QVariantList> DestinatariosFeedback(qint64 CodHist);
    // Sends the notice of a new message to DestinatariosFeedback through the e-mail queue under the
    // no-reply account, one message per recipient whose address is valid, the SMTP exchanges off
    // the calling thread. Progresso gets the recipient's row number and the count. A message that did
    // not go out stays queued with its error.
    TResultadoEmails EnviaEmailsFeedback(qint64 CodHist, const std::function<void(int, int)>& Progresso = {});
    // The notice's HTML body, database texts escaped.
    static QString CorpoEmailFeedback(const QString& NomeDestinatario, const QString& Autor, const QDate& Data,
                                      const QString& Vendedor, const QString& Cliente);

    // Sets the user's read mark of a message (1 read, 0 unread).
    void MarcaLido(qint64 CodMensagem, int Lido);
    // Marks a message unread for the user; refused (false, after the information) for his own
    // message and for a message of an approved visit.
    bool MarcaNaoLido(qint64 CodMensagem);
    // Whether a message of the visit (of one of its topics, with CodTop) is unread for the user.
    bool ExistemNaoLidas(qint64 CodHist, qint64 CodTop = 0);

    // Sets a visit's status ("P", "A", "N"); with MarcaLidas every message of the visit unread for
    // the user is marked read in the same transaction.
    void AlteraStatusAgendamento(const QString& Status, qint64 CodHist, bool MarcaLidas = false);
    // Sets a topic row's status. "N" on a visit that is "A" or "P" asks whether the visit becomes
    // "N" too; "A" approves the visit when every active topic of it is then approved. With
    // MarcaLidas the topic's messages unread for the user are marked read. One transaction; the
    // information texts follow the commit.
    void AlteraStatusTopico(const QString& Status, qint64 CodigoTopico, bool MarcaLidas = false);
    // Adds a topic to a visit; false, after the information, when the visit already has it active
    // (also when another approver added it meanwhile). The key comes from GeraSequencial; false
    // without a message when none could be had.
    bool AdicionaTopico(qint64 CodHist, qint64 CodTop);
    // Removes (deactivates) a topic row; refused when it has messages.
    bool RemoveTopico(qint64 CodigoTopico);

    static QString MensagemSemPermissao();
    static QString TextoStatus(const QString& Status); // "APROVADO", "PENDENTE", "NÃO APROVADO"

    QSqlDatabase conexao() const { return fConexao; }

    corvane::db::Query* qryAgenda;
    corvane::db::Query* qryTopicos;
    corvane::db::Query* qryHistorico;
    corvane::db::Query* qryVendedores;
    corvane::db::Query* qryTipoContato;
    corvane::db::Query* qryTopicoAprov;
    corvane::db::Query* qryAgendaInteresse;
    corvane::db::Query* qryAux;

private:
    void carregaVisita();
    void carregaMensagens();
    void exigeAprovador() const;
    void marcaLido(qint64 codMensagem, int lido);
    void marcaNaoLidasLidas(qint64 codHist, qint64 codTop);

    QSqlDatabase fConexao;
    QString fAprovaValor;
};

// Whether the logged user has approval feedback he has not read (only for a holder of
// AVISANOVOFEEDBACK; the visits of his sellers unless he is an administrator).
bool MensagemPendente();
