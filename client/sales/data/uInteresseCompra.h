#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace corvane::db {
class Query;
}
class ProcedimentosEstoque;

enum TStatusPadraoNegociacao { spnAberto, spnConcluido, spnNaoConcluido };

// The purchase interest being created, edited or declared lost, and its save: the interest, the
// history entry of a new interest and the customer's temperature are written in one transaction,
// so that a failure leaves nothing.
class TInteresseCompra : public QObject {
    Q_OBJECT
public:
    explicit TInteresseCompra(QSqlDatabase conexao, QObject* parent = nullptr);

    // An empty query and a new row: created, forecast and conclusion dates today, open, this year.
    void NovoInteresse();
    // Cancels any pending change, reopens the query for fCodCli and Codigo and edits the row; false
    // when it is not an open active interest of the customer.
    bool editarInteresseLancado(int Codigo);

    // Properties: written to the row only while it is being inserted or edited (else a warning).
    void SetCodCli(int Valor);
    void SetTipoAquisicao(const QString& Valor);
    void SetTemperatura(const QString& Valor);
    void SetStatusPadrao(TStatusPadraoNegociacao Valor);
    void SetDefPerdido(bool Valor);
    TStatusPadraoNegociacao StatusPadrao() const { return fStatusPadrao; }
    bool DefPerdido() const { return fDefPerdido; }

    // Saves the row; false, after the warning, when a required field or the loss reason is missing,
    // when no contact type of category "L" exists for a new interest's history entry, or when a key
    // could not be drawn. A failure of the database is thrown after everything was rolled back and
    // the row is back as it was before the save.
    bool Grava();
    // Cancels a pending insert or edit.
    void Cancela();

    // The history entry's text for the row being saved.
    QString TextoHistorico() const;

    corvane::db::Query* qryInteresse;
    ProcedimentosEstoque* Procedimentos;

    int fCodCli = 0;
    qint64 fCodHistInteresse = 0;
    qint64 fCodInteresse = 0;
    QString fTipoAquisicao;
    QString fTemperatura;
    TStatusPadraoNegociacao fStatusPadrao = spnAberto;
    bool fDefPerdido = false;

signals:
    // The loss reason and the conclusion date are to be shown or hidden.
    void MotivoPerdaVisivel(bool visivel);
    void ConclusaoVisivel(bool visivel);

private:
    bool defineCampo(const char* campo, const QVariant& valor, const char* propriedade);
    qint64 gravaHistorico(qint64 tipoContato);
    void abre(const QVariant& codigo);

    QSqlDatabase m_db;
};
