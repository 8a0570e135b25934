/*
 * Exports a grid to a spreadsheet, a text file and an HTML page, then reads the files back to
 * compare their content. The grid shows a small query through a DatasetModel, with one column
 * moved and one hidden, so the export has to follow the view and not the query. The function that
 * opens URLs is replaced during a test by one that records them, which lets the tests see what
 * would be opened without starting a program. The help page test uses the same recorder.
 */
#include "QueryFixture.h"

#include "FuncoesQueryTela.h"
#include "DatasetModel.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>

#include <zip.h>

using corvane::db::DatasetModel;

namespace {

// A file that cannot be opened gives an empty string, so a check that some text is absent would
// pass on it. Callers need a check for presence as well.
QString le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text of one entry of a zip archive; empty when the archive or the entry is missing.
QString entradaZip(const QString& arquivo, const char* entrada)
{
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    if (!z)
        return {};
    QByteArray dados;
    zip_stat_t st;
    if (zip_stat(z, entrada, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, entrada, 0)) {
            dados.resize(qsizetype(st.size));
            // zip_fread returns -1 on failure. The maximum turns that into an empty result, and
            // the resize cuts the buffer to the bytes really read.
            dados.resize(qsizetype(std::max<zip_int64_t>(0, zip_fread(f, dados.data(), st.size))));
            zip_fclose(f);
        }
    }
    zip_close(z);
    return QString::fromUtf8(dados);
}

} // namespace

// A grid as a consultation shows it: the column "Código" moved after the name, a hidden column.
class ExportaConsultaTest : public QueryFixture {
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone, so this one has to stop by
        // itself before it uses the connection.
        if (HasFatalFailure())
            return;
        // The previous opener is kept so that TearDown can put it back: the lambda holds this
        // fixture's address and must not outlive it.
        anterior = DefineAbridorUrl([this](const QUrl& url) {
            abertos << url;
            return true;
        });
        // The accents, ampersand, angle brackets and quotes test encoding and escaping in the
        // three formats. The text "oculto" stands in the hidden column alone, so finding it in a
        // file means that column leaked.
        query = consulta("SELECT 1 AS COD, 'Ação & <Cia>' AS NOME, 'oculto-123' AS OBS "
                         "UNION ALL SELECT 2, 'Zé \"Boi\"', 'oculto-456'");
        query->open();
        query->field("COD").setDisplayLabel("Código");
        query->field("NOME").setDisplayLabel("Nome do cliente");
        model = std::make_unique<DatasetModel>(query.get());
        grid.setModel(model.get());
        // Moves the second column to the front: the visual order becomes NOME, COD, OBS while the
        // logical indexes stay 0, 1, 2. Hiding column 2 therefore still hides OBS.
        grid.horizontalHeader()->moveSection(1, 0);
        grid.setColumnHidden(2, true);
    }
    void TearDown() override
    {
        DefineAbridorUrl(anterior);
        // Release runs against the order of use: the grid lets go of the model, the model goes
        // before the query it was built on, and the query goes before the base fixture is torn
        // down.
        grid.setModel(nullptr);
        model.reset();
        query.reset();
        QueryFixture::TearDown();
    }

    AbridorUrl anterior;
    QList<QUrl> abertos;
    std::unique_ptr<corvane::db::Query> query;
    std::unique_ptr<DatasetModel> model;
    QTableView grid;
};

TEST_F(ExportaConsultaTest, PlanilhaTextoEHtmlComAsColunasVisiveisNaOrdemDaGrade)
{
    struct {
        int tipo;
        const char* extensao;
    } const tipos[] = {{tePlanilha, ".xlsx"}, {teTexto, ".txt"}, {teHtml, ".html"}};
    for (const auto& t : tipos) {
        SCOPED_TRACE(t.extensao);
        // Without this the count of one opened URL below would include the exports of earlier
        // rounds.
        abertos.clear();
        const QString caminho = ExportaConsulta(&grid, t.tipo);
        EXPECT_EQ(QFileInfo(caminho).fileName(), QStringLiteral("ConsultaExportada") + t.extensao);
        EXPECT_EQ(QFileInfo(caminho).absolutePath() + '/', PastaTemp());
        ASSERT_TRUE(QFileInfo::exists(caminho));
        ASSERT_EQ(abertos.size(), 1);
        EXPECT_EQ(abertos.first(), QUrl::fromLocalFile(caminho));

        switch (t.tipo) {
        case tePlanilha: {
            const QString textos = entradaZip(caminho, "xl/sharedStrings.xml");
            const QString folha = entradaZip(caminho, "xl/worksheets/sheet1.xml");
            ASSERT_FALSE(folha.isEmpty());
            // A text may sit in the shared string table or directly in the sheet, so either place
            // counts. The XML holds the ampersand and angle brackets escaped, but the quotes as
            // they are.
            for (const char* texto : {"Nome do cliente", "Código", "Ação &amp; &lt;Cia&gt;", "Zé \"Boi\""})
                EXPECT_TRUE(textos.contains(QString::fromUtf8(texto)) || folha.contains(QString::fromUtf8(texto)))
                    << texto;
            EXPECT_FALSE(textos.contains("oculto") || folha.contains("oculto"));
            // the name column comes first: its header is the first shared string of cell A1
            EXPECT_TRUE(folha.contains(R"(<c r="A1" s="1" t="s"><v>0</v></c>)")) << folha.toStdString();
            EXPECT_TRUE(textos.indexOf("Nome do cliente") < textos.indexOf("Código"));
            break;
        }
        case teTexto:
            // The first column is padded to its widest text plus one space: "Nome do cliente" has
            // 15 characters, so "Ação & <Cia>" with 12 gets 4 spaces and the next name with 8 gets
            // 8. The last column has no padding.
            EXPECT_EQ(le(caminho), "Nome do cliente Código\n"
                                   "Ação & <Cia>    1\n"
                                   "Zé \"Boi\"        2\n");
            break;
        default: {
            const QString html = le(caminho);
            EXPECT_TRUE(html.contains("<tr><th>Nome do cliente</th><th>Código</th></tr>"));
            EXPECT_TRUE(html.contains("<tr><td>Ação &amp; &lt;Cia&gt;</td><td>1</td></tr>"));
            EXPECT_TRUE(html.contains("<tr><td>Zé &quot;Boi&quot;</td><td>2</td></tr>"));
            EXPECT_FALSE(html.contains("oculto"));
        }
        }
    }
}

TEST_F(ExportaConsultaTest, NovaExportacaoSubstituiAAnteriorETipoDesconhecidoNaoExporta)
{
    const QString caminho = ExportaConsulta(&grid, teTexto);
    query->close();
    // The grid and model stay the same and the reopened query supplies other rows, so the second
    // export must reuse the path and leave nothing of the first content.
    query->setSql("SELECT 9 AS COD, 'Outro' AS NOME, 'x' AS OBS");
    query->open();
    EXPECT_EQ(ExportaConsulta(&grid, teTexto), caminho);
    EXPECT_FALSE(le(caminho).contains("Ação"));
    EXPECT_TRUE(le(caminho).contains("Outro"));

    abertos.clear();
    EXPECT_EQ(ExportaConsulta(&grid, 3), QString());
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(ExportaConsultaTest, PaginaDeAjudaNoEnderecoConfigurado)
{
    // With no help address configured the call returns false and opens nothing. Once it is set,
    // the page name is appended to the address, which here ends in a slash.
    EXPECT_FALSE(AbreAjuda("cadcli.html"));
    EXPECT_TRUE(abertos.isEmpty());
    conexoes->DefineConfiguracao(ConfigSiteAjuda, dcInserir, "https://ajuda.example.com/corvane/");
    EXPECT_TRUE(AbreAjuda("cadcli.html"));
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos.first(), QUrl("https://ajuda.example.com/corvane/cadcli.html"));
}
