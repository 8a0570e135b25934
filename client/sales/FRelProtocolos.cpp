/*
 * Prints, previews and exports the protocol list with its occurrences, using the queries of the
 * protocol data module it is given. The report object is bound to those queries and to a company
 * query that is reopened before each preview or PDF. Summary texts reach the report as parameters,
 * so they have to be filled in before it is rendered. The export takes another path: it flattens
 * protocols and occurrences into an in-memory table and hands that over through a grid.
 */
#include "FRelProtocolos.h"

#include "DatasetModel.h"
#include "FuncoesMensagem.h"
#include "FuncoesQueryTela.h"
#include "MemTable.h"
#include "Query.h"
#include "Report.h"
#include "ReportPreview.h"
#include "VarGlobais.h"
#include "uDmProtocolos.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QTableView>
#include <QToolBar>

#include <memory>

using corvane::db::Query;

namespace {

// The columns of the exported rows: caption, field of the list (L) or of the occurrences (O).
struct ColunaExportacao {
    const char* legenda;
    const char* campo;
    bool ocorrencia;
};
// The order here is the column order of the export. DESCRICAO and PREVISAO appear twice, once from
// each query, so a field name alone does not identify a column.
const ColunaExportacao kColunas[] = {
    {"Número", "CODPROTOCOLO", false},
    {"Status", "DESCRICAO", false},
    {"Previsão", "PREVISAO", false},
    {"Cliente", "NOMECLI", false},
    {"Vendedor Responsável", "NOMEVENDEDOR", false},
    {"Empresa", "NOMEEMP", false},
    {"Data", "DATAGERACAO", false},
    {"Referência", "NUMREFERENCIA", false},
    {"Número do pedido", "CODPEDIDO", false},
    {"Data da última ocorrência", "ULTIMAOCO", false},
    {"Seq.", "CODHISTPROTOCOLO", true},
    {"Status da ocorrência", "DESCSTATUS", true},
    {"Previsão da ocorrência", "PREVISAO", true},
    {"Observações", "DESCRICAO", true},
    {"Ultrapassou o prazo do status", "PRAZO", true},
};

// Null gives an empty text, and a pure date becomes day/month/year, such as 05/03/2024 for 5
// March. Other types use their own text form.
QString textoCampo(const corvane::db::Field& f)
{
    if (f.isNull())
        return {};
    if (f.type() == QMetaType::QDate)
        return f.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    return f.asString();
}

} // namespace

// Keeps a reference to the data module, which must therefore outlive this object.
TfrmRelProtocolos::TfrmRelProtocolos(QObject* parent, TdmProtocolos& Protocolos) : QObject(parent), m_dm(Protocolos)
{
    setObjectName(QStringLiteral("frmRelProtocolos"));
    qryEmpresa = new Query(m_dm.conexao(), this);
    qryEmpresa->setObjectName(QStringLiteral("qryEmpresa"));
    qryEmpresa->setSql(QStringLiteral("SELECT * FROM EMPRESA WHERE CODEMP = :CODEMP"));
    qryEmpresa->setReadOnly(true);
    m_rel = new corvane::report::Report(QStringLiteral("RelProtocolos"), this);
    m_rel->setObjectName(QStringLiteral("RelProtocolos"));
    m_rel->setDataset(QStringLiteral("qryProtocolo"), m_dm.qryProtocolo);
    m_rel->setDataset(QStringLiteral("qryOcorrencia"), m_dm.qryOcorrencia);
    m_rel->setDataset(QStringLiteral("qryEmpresa"), qryEmpresa);

    memExportacao = new corvane::db::MemTable(this);
    memExportacao->setObjectName(QStringLiteral("memExportacao"));
    // Fields are named by position, C0 to C14, because the source names repeat; the caption goes
    // in the label.
    for (const ColunaExportacao& c : kColunas)
        memExportacao->addField(QStringLiteral("C%1").arg(memExportacao->fieldCount()), QMetaType::QString)
            .setDisplayLabel(QString::fromUtf8(c.legenda));
}

TfrmRelProtocolos::~TfrmRelProtocolos() = default;

// Builds two texts whose lines match by position: rows Aberto 3 and Fechado 5 give "Aberto",
// "Fechado" in one and "3", "5" in the other. A closed query sets both to empty, replacing earlier
// values. The walk leaves the query at its end.
void TfrmRelProtocolos::PreencheMemosStatus(Query& DataSet)
{
    QStringList descricoes, qtds;
    if (DataSet.active())
        for (DataSet.first(); !DataSet.eof(); DataSet.next()) {
            descricoes << DataSet.field(QStringLiteral("DESCRICAO")).asString();
            qtds << DataSet.field(QStringLiteral("QTD")).asString();
        }
    m_rel->setParameter(QStringLiteral("StatusDescricoes"), descricoes.join(u'\n'));
    m_rel->setParameter(QStringLiteral("StatusQtds"), qtds.join(u'\n'));
}

void TfrmRelProtocolos::PreencheMemoGeral(corvane::db::MemTable& DataSet)
{
    QStringList tipos, qtds;
    if (DataSet.active())
        for (DataSet.first(); !DataSet.eof(); DataSet.next()) {
            tipos << DataSet.field(QStringLiteral("TIPO")).asString();
            qtds << DataSet.field(QStringLiteral("QTD")).asString();
        }
    m_rel->setParameter(QStringLiteral("ResumoTipos"), tipos.join(u'\n'));
    m_rel->setParameter(QStringLiteral("ResumoQtds"), qtds.join(u'\n'));
}

void TfrmRelProtocolos::preparaEmpresa()
{
    // Reopened on each call so that the report shows the company current at that moment.
    qryEmpresa->close();
    qryEmpresa->param(QStringLiteral("CODEMP")).setValue(gCodEmpresa);
    qryEmpresa->open();
}

int TfrmRelProtocolos::ExportaPdf(const QString& Arquivo)
{
    preparaEmpresa();
    return m_rel->renderPdf(Arquivo);
}

// Writes one row per occurrence, repeating the protocol's columns, and a single row for a protocol
// that has none. Two protocols with 3 and 0 occurrences give 4 rows.
QString TfrmRelProtocolos::Exporta(int Tipo)
{
    Query& lista = *m_dm.qryProtocolo;
    Query& ocorrencias = *m_dm.qryOcorrencia;
    memExportacao->close();
    memExportacao->open();
    // The walk moves the shared list's cursor, so the position is kept and put back afterwards.
    const int posicao = lista.recNo();
    const auto linha = [&](bool comOcorrencia) {
        QVariantList valores;
        for (const ColunaExportacao& c : kColunas) {
            const QString campo = QString::fromLatin1(c.campo);
            // Occurrence columns stay blank when the protocol has none, which keeps the number of
            // values equal to the number of fields.
            valores << (c.ocorrencia ? (comOcorrencia ? textoCampo(ocorrencias.field(campo)) : QString())
                                     : textoCampo(lista.field(campo)));
        }
        memExportacao->appendRecord(valores);
    };
    if (lista.active())
        for (lista.first(); !lista.eof(); lista.next()) { // each move reloads the occurrences
            if (ocorrencias.isEmpty())
                linha(false);
            for (ocorrencias.first(); !ocorrencias.eof(); ocorrencias.next())
                linha(true);
        }
    if (posicao > 0)
        lista.setRecNo(posicao);
    memExportacao->first();
    // Declared before the grid so that it is destroyed after it. The grid is never shown; it only
    // carries the rows to ExportaConsulta.
    auto modelo = std::make_unique<corvane::db::DatasetModel>(memExportacao);
    QTableView grade;
    grade.setModel(modelo.get());
    return ExportaConsulta(&grade, Tipo);
}

void TfrmRelProtocolos::Visualiza(QWidget* parent)
{
    preparaEmpresa();
    QPrintPreviewDialog* preview = corvane::report::criaPreview(*m_rel, parent);
    const auto exportacao = [this, preview](const QString& nome, const QString& texto, int tipo) {
        auto* a = new QAction(texto, preview);
        a->setObjectName(nome);
        // The preview is the connection's context, so the handler is dropped when the preview is
        // destroyed.
        connect(a, &QAction::triggered, preview, [this, tipo] {
            // An exception must not escape into Qt's event loop, so a failed export ends in a
            // message and the preview stays open.
            try {
                Exporta(tipo);
            } catch (const std::exception& e) {
                MostraErroProcesso(QStringLiteral("TfrmRelProtocolos"), QStringLiteral("Exportação"),
                                   QString::fromUtf8(e.what()));
            }
        });
        if (auto* barra = preview->findChild<QToolBar*>())
            barra->addAction(a);
        else
            preview->addAction(a);
    };
    exportacao(QStringLiteral("actExportarHtml"), QStringLiteral("Exportar HTML"), teHtml);
    exportacao(QStringLiteral("actExportarPlanilha"), QStringLiteral("Exportar planilha"), tePlanilha);
    preview->exec();
}
