/*
 * Lists, inserts, renames and deletes the document rows of a customer, and tells by extension
 * which files may be opened. Insert, update and delete build their key values in one helper, and
 * the last two share one row condition, so they address the same row. Deletion ties the row to its
 * files by running the caller's file removal inside the transaction.
 */
#include "uDocumentosCliente.h"

#include "Statement.h"
#include "Transaction.h"
#include "UrlTransfer.h"

#include <QFileInfo>
#include <QSet>

using namespace corvane::db;

namespace {

// Texts are cut to these lengths before writing: a description of 60 characters keeps its first
// 45.
constexpr int TamanhoDesDoc = 45;
constexpr int TamanhoNomeArqOri = 100;

// <=> is the MySQL equality that also holds between two nulls. With a plain = a document without
// type would match no row, and its update or delete would change nothing.
const QString CondicaoLinha = QStringLiteral(
    "CODCLI = :CODCLI AND CODTIPDOC <=> :CODTIPDOC AND ARQUIVO = :ARQUIVO");

// An invalid type is turned into a typed null, so that it is bound as NULL.
QVariantHash chave(const TDocumentoCliente& d)
{
    return {{QStringLiteral("CODCLI"), d.CodCli},
            {QStringLiteral("CODTIPDOC"), d.CodTipDoc.isValid() ? d.CodTipDoc : QVariant(QMetaType(QMetaType::LongLong))},
            {QStringLiteral("ARQUIVO"), d.Arquivo}};
}

} // namespace

TdmDocumentosCliente::TdmDocumentosCliente(const QSqlDatabase& db)
    : m_db(db)
{
}

QList<TDocumentoCliente> TdmDocumentosCliente::Lista(int CodCli, int FormDoc, const QVariant& CodTipDoc) const
{
    QString sql = QStringLiteral(
        "SELECT A.CODCLI, A.CODTIPDOC, A.ARQUIVO, A.DESDOC, A.FORMDOC, A.DATADOC, A.NOMEARQORI, B.ICO "
        "FROM TABCLIENTEDOCSCAN A LEFT JOIN TABICONES B ON B.CODICO = A.CODICO "
        "WHERE A.CODCLI = :CODCLI AND A.FORMDOC = :FORMDOC");
    QVariantHash valores{{QStringLiteral("CODCLI"), CodCli}, {QStringLiteral("FORMDOC"), FormDoc}};
    // No type means no condition, so documents of every type are listed, not just those without
    // one.
    if (CodTipDoc.isValid() && !CodTipDoc.isNull()) {
        sql += QStringLiteral(" AND A.CODTIPDOC = :CODTIPDOC");
        valores.insert(QStringLiteral("CODTIPDOC"), CodTipDoc);
    }
    sql += QStringLiteral(" ORDER BY A.DATADOC, A.ARQUIVO");

    QList<TDocumentoCliente> documentos;
    // The values are read by position, so the indexes must follow the column order of the SELECT
    // above.
    for (const QVariantList& l : rowsSql(m_db, sql, valores)) {
        TDocumentoCliente d;
        d.CodCli = l.value(0).toInt();
        d.CodTipDoc = l.value(1).isNull() ? QVariant() : l.value(1);
        d.Arquivo = l.value(2).toString();
        d.DesDoc = l.value(3).toString();
        d.FormDoc = l.value(4).toInt();
        d.DataDoc = l.value(5).toDateTime();
        d.NomeArqOri = l.value(6).toString();
        d.Icone = l.value(7).toByteArray();
        if (corvane::platform::isSafeRemoteName(d.Arquivo))
            documentos << d;
    }
    return documentos;
}

// DATADOC and the icon are not among the inserted columns, so what Documento holds there is not
// written. An empty original name is stored as null.
void TdmDocumentosCliente::Insere(const TDocumentoCliente& Documento)
{
    QVariantHash valores = chave(Documento);
    valores.insert(QStringLiteral("DESDOC"), Documento.DesDoc.left(TamanhoDesDoc));
    valores.insert(QStringLiteral("FORMDOC"), Documento.FormDoc);
    valores.insert(QStringLiteral("NOMEARQORI"), Documento.NomeArqOri.isEmpty()
                                                     ? QVariant(QMetaType(QMetaType::QString))
                                                     : QVariant(Documento.NomeArqOri.left(TamanhoNomeArqOri)));
    execSql(m_db,
            QStringLiteral("INSERT INTO TABCLIENTEDOCSCAN (CODCLI, CODTIPDOC, ARQUIVO, DESDOC, FORMDOC, NOMEARQORI) "
                           "VALUES (:CODCLI, :CODTIPDOC, :ARQUIVO, :DESDOC, :FORMDOC, :NOMEARQORI)"),
            valores);
}

void TdmDocumentosCliente::AtualizaDescricao(const TDocumentoCliente& Documento, const QString& DesDoc)
{
    QVariantHash valores = chave(Documento);
    valores.insert(QStringLiteral("DESDOC"), DesDoc.left(TamanhoDesDoc));
    execSql(m_db, QStringLiteral("UPDATE TABCLIENTEDOCSCAN SET DESDOC = :DESDOC WHERE ") + CondicaoLinha, valores);
}

// The row is deleted first but committed only after the files are gone. When ExcluiArquivos
// returns false, the transaction ends without a commit and the row remains. Without a callback
// only the row is deleted.
bool TdmDocumentosCliente::Exclui(const TDocumentoCliente& Documento,
                                  const std::function<bool(QString& Erro)>& ExcluiArquivos, QString& Erro)
{
    Erro.clear();
    Transaction transacao(m_db);
    execSql(m_db, QStringLiteral("DELETE FROM TABCLIENTEDOCSCAN WHERE ") + CondicaoLinha, chave(Documento));
    if (ExcluiArquivos && !ExcluiArquivos(Erro))
        return false; // the row stays with its files
    transacao.commit();
    return true;
}

// Only the last extension counts, in any case: "FOTO.JPG" is accepted, "a.pdf.exe" is judged as
// exe and refused, and a name without extension is refused too.
bool TipoDocumentoPermitido(const QString& Arquivo)
{
    static const QSet<QString> permitidos{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"),
        QStringLiteral("gif"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp"),
        QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("rtf"),
        QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"),
        QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("odt"), QStringLiteral("ods"),
        QStringLiteral("odp")};
    return permitidos.contains(QFileInfo(Arquivo).suffix().toLower());
}
