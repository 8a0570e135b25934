#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

// A customer's scanned (FORMDOC 1) or attached (FORMDOC 2) document: a row of TABCLIENTEDOCSCAN,
// identified by CODCLI, CODTIPDOC and ARQUIVO together.
struct TDocumentoCliente {
    enum Forma { Escaneado = 1, Outro = 2 };
    int CodCli = 0;
    QVariant CodTipDoc; // null for a document without type
    QString Arquivo;    // the stored file name
    QString DesDoc;
    int FormDoc = Escaneado;
    QDateTime DataDoc;
    QString NomeArqOri;
    QByteArray Icone;   // TABICONES.ICO of the row's CODICO
};

// The rows of the customer documents screen. Stored file names are bare names: a row whose name
// would leave its folder is never listed.
class TdmDocumentosCliente {
public:
    explicit TdmDocumentosCliente(const QSqlDatabase& db = QSqlDatabase::database());

    // The customer's documents of one form, of one type unless CodTipDoc is invalid.
    QList<TDocumentoCliente> Lista(int CodCli, int FormDoc, const QVariant& CodTipDoc = {}) const;
    // A new row; the description and the original name are cut to their columns.
    void Insere(const TDocumentoCliente& Documento);
    void AtualizaDescricao(const TDocumentoCliente& Documento, const QString& DesDoc);
    // Deletes the row and, in the same transaction, its files through ExcluiArquivos: when they
    // cannot be deleted the row stays, and Erro tells why.
    bool Exclui(const TDocumentoCliente& Documento, const std::function<bool(QString& Erro)>& ExcluiArquivos,
                QString& Erro);

private:
    QSqlDatabase m_db;
};

// True for the kinds of file "Abrir Arquivo" hands to the desktop: pictures, PDF and office
// documents, by the name's extension.
bool TipoDocumentoPermitido(const QString& Arquivo);
