#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace corvane::db {
class DatasetModel;
class Query;
} // namespace corvane::db

// The growth projections of the customers (tabclicrescimento): the entry dataset, the reasons,
// the search and the rules of a save. The database keeps one active projection per customer and
// year (a unique key on the year of the active rows), so two writers cannot both store one.
class TdmProjecao : public QObject {
    Q_OBJECT
public:
    explicit TdmProjecao(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});

    // The key of another active projection of the customer for the year (0 when there is none).
    qint64 ProjecaoDoAno(int CodCli, int Ano, qint64 Exceto = 0);
    // The customer's latest active projection, 0 without one.
    qint64 UltimaProjecao(int CodCli);
    // Whether the projection exists (any state).
    bool ExisteProjecao(qint64 Codigo);
    // Opens what is closed and moves qryCrescimento to the projection; false when it is not there.
    bool Localiza(qint64 Codigo);
    // The current year and the five after it, with `AnoAtual` first when it is older (an older
    // projection shown keeps its year).
    static QList<int> Anos(const QDate& Hoje, int AnoAtual = 0);
    // Posts qryCrescimento; a refusal of the database for a second active projection becomes the
    // business-rule message.
    void Grava();
    // Marks the projection deleted.
    void Exclui(qint64 Codigo);
    // The active projections entered between the dates, of one customer (CodCli > 0) or all.
    void Pesquisa(const QDate& DtIni, const QDate& DtFin, int CodCli);
    // Closes every dataset.
    void FechaTudo();

    static QString MensagemDuplicada(int Ano);

    corvane::db::Query* qryMotCrescimento;
    corvane::db::Query* qryCrescimento;
    corvane::db::Query* qryPesquisa;
    corvane::db::Query* qryAux;
    corvane::db::DatasetModel* dsMotCrescimento;
    corvane::db::DatasetModel* dsCrescimento;
    corvane::db::DatasetModel* dsPesquisa;

private:
    QSqlDatabase fConexao;
};
