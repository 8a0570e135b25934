#pragma once

#include <QObject>
#include <QString>

class QTableView;
class QWidget;
class TdmProtocolos;
namespace corvane::db {
class DatasetModel;
class MemTable;
class Query;
} // namespace corvane::db
namespace corvane::report {
class Report;
}

// The protocol report "RelProtocolos" over the module's list: a block per protocol with its
// occurrences, grouped by the responsible seller's company, and the counts per status and the
// general summary at the end. Previewed with PDF, HTML and spreadsheet exports.
class TfrmRelProtocolos : public QObject {
    Q_OBJECT
public:
    TfrmRelProtocolos(QObject* parent, TdmProtocolos& Protocolos);
    ~TfrmRelProtocolos() override;

    // The memos of the summary: the counts per status, the summary table.
    void PreencheMemosStatus(corvane::db::Query& DataSet);
    void PreencheMemoGeral(corvane::db::MemTable& DataSet);

    corvane::report::Report& RelProtocolos() { return *m_rel; }
    // The preview window (modal), with the export actions on its tool bar.
    void Visualiza(QWidget* parent = nullptr);
    // Writes the report to a PDF file; its page count.
    int ExportaPdf(const QString& Arquivo);
    // One row per occurrence (a protocol without any, one row) as "ConsultaExportada", then opened:
    // a workbook (tePlanilha) or an HTML table (teHtml). The file's path.
    QString Exporta(int Tipo);

    corvane::db::MemTable* memExportacao;

private:
    void preparaEmpresa();

    TdmProtocolos& m_dm;
    corvane::report::Report* m_rel;
    corvane::db::Query* qryEmpresa;
};
