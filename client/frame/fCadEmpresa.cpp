/*
 * Edits the companies as master rows and their bank accounts as detail rows. The constructor opens
 * the lookup lists, builds both queries, declares the fields and then binds the editors to them by
 * field name. The logo has no bound editor: a double click leads through the file choice to
 * CarregaLogotipo, which writes the bytes into the current row, and mostraLogotipo draws them
 * again whenever the row or its data changes. After a save, the company list shared through
 * dmConsultasGerais is refreshed.
 */
#include "fCadEmpresa.h"

#include "NovoWidget.h"
#include "ConversaoImagem.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "MemTable.h"
#include "dmConsGerais.h"
#include "uDMConexoes.h"

#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmCadEmpresa::TfrmCadEmpresa(QWidget* AOwner) : TfrmCadastroMestreDetalheAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadEmpresa"));
    setWindowTitle(QStringLiteral("Empresas"));
    lblTituloDetalhe->setText(QStringLiteral("Informações bancárias"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryCidades = ListaCidades(this);
    qryBancos = ListaBancos(this);
    qryMarcas = new Query(db, this);
    qryMarcas->setObjectName(QStringLiteral("qryMarcas"));
    qryMarcas->setSql(QStringLiteral("SELECT ID, MARCA FROM TABMARCAS WHERE ATIVO = 1 ORDER BY MARCA"));
    // The segments are a fixed list in memory, not a table. The codes are what EMPRESA.SEGMENTO
    // stores, so changing the number of an entry would change the meaning of saved companies.
    mtSegmento = new MemTable(this);
    mtSegmento->setObjectName(QStringLiteral("mtSegmento"));
    mtSegmento->addField(QStringLiteral("CODIGO"), QMetaType::LongLong);
    mtSegmento->addField(QStringLiteral("DESCRICAO"), QMetaType::QString, 40);
    mtSegmento->appendRecord({1, QStringLiteral("Vendas em Geral")});
    mtSegmento->appendRecord({2, QStringLiteral("Concessionária de Veículos")});
    mtSegmento->appendRecord({3, QStringLiteral("Implementos Agrícolas")});
    ExecutaAcaoDataset([this] {
        qryCidades->open();
        qryBancos->open();
        qryMarcas->open();
    });

    qryEmpresa = new Query(db, this);
    qryEmpresa->setObjectName(QStringLiteral("qryEmpresa"));
    qryEmpresa->setSql(QStringLiteral(
        "SELECT CODEMP, NOME, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, ENDERECO, BAIRRO, CEP, CODCIDADE, TELEFONE1, "
        "TELEFONE2, CELULAR, EMAIL, SITE, SEGMENTO, MARCAVND, LATPOS, LATGRAU, LATMIN, LATSEC, LONGPOS, LONGGRAU, "
        "LONGMIN, LONGSEC, LOGOTIPOBMP FROM EMPRESA &MACROPESQUISA ORDER BY NOME"));
    qryEmpresaBancos = new Query(db, this);
    qryEmpresaBancos->setObjectName(QStringLiteral("qryEmpresaBancos"));
    // The detail rows are limited to the company in :MSC_CODEMP. The LEFT JOIN keeps an account in
    // the list even when its bank is not found in TABBANCOS; the bank's code and name are then
    // null.
    qryEmpresaBancos->setSql(QStringLiteral(
        "SELECT A.CODEMPBAN, A.CODEMP, A.CODBANCO, B.`código`, B.NOME, A.AGENCIA, A.CC FROM TABEMPRESABANCOS A "
        "LEFT JOIN TABBANCOS B ON B.id = A.CODBANCO WHERE A.CODEMP = :MSC_CODEMP ORDER BY A.CODEMPBAN"));

    // The query joins two tables, so the one to write and its key are named here; the bank's code
    // and name are there for display and belong to TABBANCOS.
    qryEmpresaBancos->setUpdateTable(QStringLiteral("TABEMPRESABANCOS"));
    qryEmpresaBancos->setKeyFields(QStringLiteral("CODEMPBAN"));

    setDataSetPrincipal(qryEmpresa);
    setTabelaPrincipal(QStringLiteral("EMPRESA"));
    setCampoChave(QStringLiteral("CODEMP"));
    setChaveOffline(false);
    setDataSetDetalhe(qryEmpresaBancos);
    setTabelaDetalhe(QStringLiteral("TABEMPRESABANCOS"));
    setCampoChaveDetalhe(QStringLiteral("CODEMPBAN"));
    setChaveOfflineDetalhe(false);
    setCampoPrincipalBusca(QStringLiteral("NOME_FANTASIA"));
    setCampoGridAfterInsert(QStringLiteral("CODBANCO"));

    abas->Modelo();
    QList<TCampoCadastro> campos{{.Nome = "CODEMP", .Rotulo = "Código", .Tag = 1}};
    campos << CamposEmpresa();
    campos << TCampoCadastro{.Nome = "SEGMENTO", .Rotulo = "Segmento", .Requerido = true, .Coluna = false}
           << TCampoCadastro{.Nome = "MARCAVND", .Rotulo = "Marca comercializada", .Coluna = false};
    // These fields get no column in the search grid. The coordinates are bound to the small
    // editors built below, while LOGOTIPOBMP is read and written by the logo methods.
    for (const char* c : {"LATPOS", "LATGRAU", "LATMIN", "LATSEC", "LONGPOS", "LONGGRAU", "LONGMIN", "LONGSEC",
                          "LOGOTIPOBMP"})
        campos << TCampoCadastro{.Nome = c, .Coluna = false};
    DeclaraCampos(qryEmpresa, campos, abas->grdLocalizacao);
    // A new company starts with segment 1, \"Vendas em Geral\" in mtSegmento, which also satisfies
    // the required field.
    qryEmpresa->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("SEGMENTO")).setValue(1); };

    ModeloDetalhe();
    // CODEMP ties the account to its company: it is required but has no column, so the user does
    // not see it in the grid.
    DeclaraContasBancarias(this, qryEmpresaBancos, grdDetalhe, qryBancos,
                           {{.Nome = "CODEMPBAN", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
                            {.Nome = "CODEMP", .Requerido = true, .Coluna = false}});

    TVinculoCampos* v = Vinculo();
    editores = MontaEditoresEmpresa(abas, v, QStringLiteral("CODEMP"), qryCidades);
    cmbSegmento = repLookupComboDef(abas->pnlCampos);
    cmbSegmento->setObjectName(QStringLiteral("cmbSegmento"));
    cmbSegmento->setLista(mtSegmento, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    cmbMarca = repLookupComboDef(abas->pnlCampos);
    cmbMarca->setObjectName(QStringLiteral("cmbMarca"));
    cmbMarca->setLista(qryMarcas, QStringLiteral("ID"), QStringLiteral("MARCA"));
    abas->AdicionaCampo(QStringLiteral("Segmento"), cmbSegmento);
    v->vincula(cmbSegmento, QStringLiteral("SEGMENTO"));
    abas->AdicionaCampo(QStringLiteral("Marca comercializada"), cmbMarca);
    v->vincula(cmbMarca, QStringLiteral("MARCAVND"));

    // Builds one row of four editors for a coordinate and returns them through the reference
    // parameters, which are the form's members. Names are joined from parts: for \"Lat\", \"LAT\"
    // and i = 1 the editor is edtLatGrau, bound to the field LATGRAU. The suffixes must therefore
    // match the column names and keep the same order as the targets.
    auto coordenada = [&](const char* rotulo, const char* prefixo, const char* campo, QLineEdit*& pos,
                          QLineEdit*& grau, QLineEdit*& min, QLineEdit*& seg) {
        auto* linha = new QWidget(abas->pnlCampos);
        linha->setObjectName(QStringLiteral("pnl") + QString::fromLatin1(campo));
        auto* lay = new QHBoxLayout(linha);
        lay->setContentsMargins(0, 0, 0, 0);
        const char* sufixos[] = {"POS", "GRAU", "MIN", "SEC"};
        QLineEdit** alvos[] = {&pos, &grau, &min, &seg};
        for (int i = 0; i < 4; ++i) {
            auto* e = new QLineEdit(linha);
            e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(prefixo) + QString::fromLatin1(sufixos[i]));
            // The first editor, POS, holds a single upper-case letter; the other three get no
            // limit here.
            if (i == 0) {
                e->setMaxLength(1);
                Maiusculas(e);
            }
            lay->addWidget(e);
            v->vincula(e, QString::fromLatin1(campo) + QString::fromLatin1(sufixos[i]));
            *alvos[i] = e;
        }
        abas->AdicionaCampo(QString::fromUtf8(rotulo), linha);
    };
    coordenada("Lat: ", "Lat", "LAT", edtLatPos, edtLatGrau, edtLatMin, edtLatSec);
    coordenada("Long: ", "Long", "LONG", edtLongPos, edtLongGrau, edtLongMin, edtLongSec);

    auto* grupo = new QGroupBox(QStringLiteral("Logotipo"), abas->pnlCampos);
    grupo->setObjectName(QStringLiteral("grpLogotipo"));
    auto* layLogo = new QVBoxLayout(grupo);
    imgLogotipo = NovoWidget<QLabel>(grupo, "imgLogotipo");
    imgLogotipo->setMinimumSize(120, 80);
    imgLogotipo->setAlignment(Qt::AlignCenter);
    imgLogotipo->setFrameShape(QFrame::Box);
    // QLabel has no double-click signal, so the form watches the label's events in eventFilter.
    imgLogotipo->installEventFilter(this);
    layLogo->addWidget(imgLogotipo);
    layLogo->addWidget(new QLabel(QStringLiteral("Duplo clique na imagem para localizar."), grupo));
    layLogo->addWidget(new QLabel(QStringLiteral("Tamanho máximo: 400x400px"), grupo));
    abas->layCampos->addRow(grupo);
    // Moving to another row, changing the current one and reloading the data set can each change
    // the picture, so all three signals redraw it.
    connect(qryEmpresa, &Dataset::currentChanged, this, &TfrmCadEmpresa::mostraLogotipo);
    connect(qryEmpresa, &Dataset::recordChanged, this, &TfrmCadEmpresa::mostraLogotipo);
    connect(qryEmpresa, &Dataset::resetDone, this, &TfrmCadEmpresa::mostraLogotipo);

    setComponentePrincipal(editores.edtNome);
}

// The picture is drawn after the base has run, so it matches the row that the base leaves current.
void TfrmCadEmpresa::FormShow()
{
    TfrmCadastroMestreDetalheAbas::FormShow();
    mostraLogotipo();
}

// Other screens may read the shared company query, which would keep the old data after this save.
// Without that module there is nothing to refresh.
void TfrmCadEmpresa::AposGravarPrincipal()
{
    TfrmCadastroMestreDetalheAbas::AposGravarPrincipal();
    if (dmConsultasGerais)
        ExecutaAcaoDataset([] { dmConsultasGerais->qryEmpresa->refresh(); });
}

// Returning true ends the handling of the double click; other events go on to the base class,
// which may have filters of its own.
bool TfrmCadEmpresa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgLogotipo && event->type() == QEvent::MouseButtonDblClick) {
        imgLogotipoDblClick();
        return true;
    }
    return TfrmCadastroMestreDetalheAbas::eventFilter(watched, event);
}

void TfrmCadEmpresa::imgLogotipoDblClick()
{
    // Each extension is given in both cases because name filters can be case-sensitive. A
    // cancelled dialog returns an empty name, and the logo then stays as it is.
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QStringLiteral("Arquivos JPG (*.jpg *.JPG);;Arquivos JPEG (*.jpeg *.JPEG);;Arquivos BMP (*.bmp *.BMP);;"
                       "Todos os arquivos (*)"));
    if (!arquivo.isEmpty())
        CarregaLogotipo(arquivo);
}

// Puts the picture into the current company without posting it, so the user still has to save. An
// image that is too large or unreadable is refused with a message before the data set is touched.
bool TfrmCadEmpresa::CarregaLogotipo(const QString& Arquivo)
{
    // the picture is read by its content, so the extension's case or a wrong extension does not matter
    const TLogotipo logo = LeLogotipo(Arquivo);
    if (logo.resultado == TLogotipo::Grande) {
        Aviso(QStringLiteral("A imagem selecionada é grande demais. Por favor, selecione uma imagem de até 400x400 "
                             "pixels"));
        return false;
    }
    if (logo.resultado != TLogotipo::Ok) {
        Aviso(QStringLiteral("O arquivo selecionado não é uma imagem válida."));
        return false;
    }
    return ExecutaAcaoDataset([&] {
        if (!qryEmpresa->active())
            qryEmpresa->open();
        // A row already being edited is kept, with what was typed in it. Otherwise the current row
        // goes into edit, or a new one is started when there are no companies, since a field can
        // be set only in one of these states.
        if (!qryEmpresa->editing()) {
            if (qryEmpresa->isEmpty())
                qryEmpresa->append();
            else
                qryEmpresa->edit();
        }
        qryEmpresa->field(QStringLiteral("LOGOTIPOBMP")).setValue(logo.bmp);
        mostraLogotipo();
    });
}

// A closed or empty query, an empty field and bytes that do not decode all leave the pixmap null,
// and the label then shows its text. Setting the text also drops the previous pixmap, so the logo
// of the company shown before does not remain.
void TfrmCadEmpresa::mostraLogotipo()
{
    QPixmap imagem;
    if (qryEmpresa->active() && !qryEmpresa->isEmpty())
        imagem.loadFromData(qryEmpresa->field(QStringLiteral("LOGOTIPOBMP")).value().toByteArray());
    if (imagem.isNull())
        imgLogotipo->setText(QStringLiteral("Logotipo"));
    else
        imgLogotipo->setPixmap(imagem);
}
