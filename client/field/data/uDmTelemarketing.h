#pragma once

#include "Decimal.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantHash>
#include <QVariant>

namespace corvane::db {
class MemTable;
class Query;
} // namespace corvane::db

// What a positive telemarketing outcome sold (the index of "Peças/Serviços:").
enum TPecasServicos { psNenhum = 0, psPecas = 1, psServicos = 2, psPecasServicos = 3 };

// A telemarketing outcome as typed, kept to be written later with the rest of a visit's result.
struct TFechamentoTelemarketing {
    int Negociacao = 0; // 1 positive, 0 negative
    QVariant CodMotPerda;
    QString Observacoes;
    TPecasServicos PecasServicos = psNenhum;
    QVariantHash Peca;    // the part row's typed columns
    QVariantHash Servico; // the service row's
};

// The outcome of a telemarketing contact: the lists of the closing screen and its writes. The part
// and service datasets open empty (insert only); the rows and the visit update are written in one
// transaction. Lives while the closing screen is open.
class TdmTelemarketing : public QObject {
    Q_OBJECT
public:
    explicit TdmTelemarketing(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    ~TdmTelemarketing() override;

    // Opens the outcome list and the lost-sale reasons.
    void Abre();
    // Closes every dataset (rows still being inserted are dropped).
    void Fecha();

    // Positive outcome: the part and service datasets open with one new row each.
    void PreparaItens();
    // Negative outcome or closing: the prepared rows are dropped.
    void DescartaItens();

    // The billed amount of the rows that PecasServicos enables, rounded to cents; a missing value
    // counts 0.
    corvane::db::Decimal ValorFaturamento(TPecasServicos PecasServicos) const;
    // The enabled rows have their required fields (parts first); false after the warning that lists
    // the missing ones.
    bool ValidaItens(TPecasServicos PecasServicos) const;

    // Writes the outcome of visit CodHist of customer CodCliOrv: for Negociacao 1 the enabled rows
    // and the amount, for 0 the reason; both with the notes. One transaction: a failure throws and
    // leaves nothing written. False when a key could not be drawn (the drawer has said why) or the
    // visit does not exist (after a warning).
    bool Grava(int Negociacao, const QVariant& CodMotPerda, const QString& Observacoes, TPecasServicos PecasServicos,
               qint64 CodHist, int CodCliOrv);

    // The outcome typed on the prepared rows, without writing it.
    TFechamentoTelemarketing Fechamento(int Negociacao, const QVariant& CodMotPerda, const QString& Observacoes,
                                        TPecasServicos PecasServicos) const;
    // Writes a kept outcome as Grava does (inside the caller's transaction when one is open).
    bool Grava(const TFechamentoTelemarketing& Fechamento, qint64 CodHist, int CodCliOrv);

    corvane::db::MemTable* memNegociacao;
    corvane::db::Query* qryMotPerdaTel;
    corvane::db::Query* qryClientePeca;
    corvane::db::Query* qryClienteServico;
    corvane::db::Query* qryAtualizaHistorico;

private:
    QSqlDatabase fConexao;
};

extern TdmTelemarketing* dmTelemarketing;
