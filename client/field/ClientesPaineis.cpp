// The panels of the customer screen: visits, properties and crops, machines and purchase
// interests, bank accounts with projections and routes, photos, parts and services.

#include "Clientes.h"

#include "Abort.h"
#include "AcaoDataset.h"
#include "Cultura.h"
#include "DBNavegador.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "EscolheTpDoc.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "FuncoesQueryTela.h"
#include "GradeEditores.h"
#include "GradeFotos.h"
#include "MemTable.h"
#include "NovoApontamento.h"
#include "NovoWidget.h"
#include "PedidoDeVenda.h"
#include "PreencheCombos.h"
#include "Query.h"
#include "VarGlobais.h"
#include "VinculoCampos.h"
#include "Visualiza.h"
#include "dmConsGerais.h"
#include "fCadBancos.h"
#include "fCadModelos.h"
#include "fLancaInteresseCompra.h"
#include "fLancaProjecao.h"
#include "uPedidoInteresse.h"
#include "DisplayFormat.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

namespace {

// Starts with a space because it is appended to a subject: "O mapa das propriedades" plus this
// gives one full sentence for a tooltip or message.
const QString kNaoDisponivel = QStringLiteral(" ainda não está disponível nesta versão.");

// One row of an edit page. The caption is read as UTF-8 because it carries accents. The editor is
// normally created without a parent and handed over to paginaEdicao. An empty caption makes the
// row look like a continuation of the one above, as with the degree, minute and second boxes of a
// coordinate.
struct CampoEdicao {
    const char* legenda;
    const char* campo;
    QWidget* editor;
};

// An edit page: the editors bound to the dataset's fields, one row each.
QWidget* paginaEdicao(QWidget* pai, const char* nome, Dataset* dataset, const QList<CampoEdicao>& campos,
                      QObject* dono)
{
    auto* p = NovoWidget<QWidget>(pai, nome);
    auto* f = new QFormLayout(p);
    // One binder serves the whole page: it ties each editor to its field in the dataset, so the
    // screens below never copy values between widgets and rows by hand.
    auto* vinculo = new TVinculoCampos(dataset, dono);
    for (const CampoEdicao& c : campos) {
        // The editors have to exist before the page does, since they are built inside the argument
        // list. Reparenting puts them under the page, so Qt deletes them with it and findChild on
        // the page can reach them.
        if (c.editor->parentWidget() != p)
            c.editor->setParent(p);
        // An editor without a name gets one derived from its field, so MARCA becomes edtMARCA.
        // Other methods look editors up by these derived names, for example
        // edtMES_FIM_FINANCIAMENTO and edtDATACONCLUSAO. Those lookups skip a missing widget
        // silently, so after renaming a field here the related show, hide or read-only step would
        // simply stop happening.
        if (c.editor->objectName().isEmpty())
            c.editor->setObjectName(QStringLiteral("edt") + QString::fromLatin1(c.campo));
        if (c.campo)
            vinculo->vincula(c.editor, QString::fromLatin1(c.campo));
        f->addRow(QString::fromUtf8(c.legenda), c.editor);
    }
    return p;
}

// Builds an editor limited to tamanho characters. Callers pass false for maiusculas on numbers,
// e-mail addresses and values that are only displayed. The result has no parent until paginaEdicao
// adopts it.
QLineEdit* texto(int tamanho, bool maiusculas = true)
{
    auto* e = new QLineEdit;
    e->setMaxLength(tamanho);
    if (maiusculas)
        Maiusculas(e);
    return e;
}

// A null list is accepted and leaves the combo without a source. Callers rely on this when
// dmConsultasGerais does not exist, so the page can still be built.
TLookupCombo* lookup(const char* nome, Dataset* lista, const char* chave, const char* textoLista)
{
    auto* cb = new TLookupCombo;
    cb->setObjectName(QString::fromLatin1(nome));
    if (lista)
        cb->setLista(lista, QString::fromLatin1(chave), QString::fromLatin1(textoLista));
    return cb;
}

// A combo that shows a text and stores a short code, such as "Aberto" for A. The list may be
// empty: the acquisition and temperature combos start that way and are filled afterwards from
// shared item tables.
TComboCodigos* codigos(const char* nome, const QList<std::pair<const char*, const char*>>& itens)
{
    auto* cb = new TComboCodigos;
    cb->setObjectName(QString::fromLatin1(nome));
    for (const auto& [t, v] : itens)
        cb->adiciona(QString::fromUtf8(t), QString::fromLatin1(v));
    return cb;
}

// Keeps the place of a command in the layout while refusing clicks. The tooltip given in motivo is
// the explanation the user gets, so it should be a full sentence.
QPushButton* botaoIndisponivel(QWidget* pai, const char* nome, const char* legenda, const QString& motivo)
{
    auto* b = NovoWidget<QPushButton>(pai, nome);
    b->setText(QString::fromUtf8(legenda));
    b->setEnabled(false);
    b->setToolTip(motivo);
    return b;
}

// The mask asks for at least one integer digit and at most two decimals, so 12.5 is shown with one
// decimal and 0 as a plain zero. It is used for areas, counts and the crop thresholds, while money
// goes through its own mask further down.
QString numero(double v)
{
    return DisplayFormat::formatFloat(QStringLiteral("###,###,##0.##"), v);
}

} // namespace

// Stacks the visit history over a row of three detail panels and puts the result into the record
// splitter. The splitter splRegistro must already exist inside tsDadosCadastrais, and dmPrincipal
// must be set, because both are used here at once.
void TFrmClientes::montaPaineis()
{
    TdmPrincipal& d = *dmPrincipal;
    auto* corpo = tsDadosCadastrais->findChild<QSplitter*>(QStringLiteral("splRegistro"));
    auto* paineis = NovoWidget<QWidget>(corpo, "pnlPaineis");
    auto* lay = new QVBoxLayout(paineis);
    lay->setContentsMargins(0, 0, 0, 0);

    // visit history
    auto* historico = NovoWidget<QGroupBox>(paineis, "pnlHistorico");
    historico->setTitle(QStringLiteral("Histórico de Visitas / Contatos"));
    auto* lh = new QVBoxLayout(historico);
    grdHistorico = grade(historico, "grdHistorico", d.qryConsHistorico,
                         {{"FECHOUVENDA", "Vnd."}, {"STARESUMO", "Status"}, {"DATAHISTORICO", "Data"},
                          {"HORA_INI", "Início"}, {"HORA_FIM", "Fim"}, {"TIPOCONTATO", "Tipo de Contato"},
                          {"DESMOT", "Motivo"}, {"HISTORICO", "Descrição"}, {"OBSPOSVISITA", "Resultado"},
                          {"DESCREAGENDADO", "Reagendado"}, {"NOMEVENDEDOR", "Vendedor"}, {"DESDEP", "Departamento"}});
    // Without this policy a right click does not emit customContextMenuRequested, and the menu
    // connected at the end of this method would not open.
    grdHistorico->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* bh = new QHBoxLayout;
    btnMaximizarHistorico = NovoWidget<QPushButton>(historico, "btnMaximizarHistorico");
    btnMaximizarHistorico->setText(QStringLiteral("Maximizar Histórico"));
    btnMinimizarHistorico = NovoWidget<QPushButton>(historico, "btnMinimizarHistorico");
    btnMinimizarHistorico->setText(QStringLiteral("Minimizar Histórico"));
    auto* legenda = NovoWidget<QLabel>(historico, "lblLegendaVenda");
    legenda->setText(QStringLiteral("Vnd. S: Visitas com venda fechada"));
    bh->addWidget(legenda);
    bh->addStretch(1);
    bh->addWidget(btnMaximizarHistorico);
    bh->addWidget(btnMinimizarHistorico);
    lh->addWidget(grdHistorico, 1);
    lh->addLayout(bh);
    lay->addWidget(historico, 1);

    auto* linha = NovoWidget<QWidget>(paineis, "pnlDetalhes");
    // The row needs its layout before the three calls below, because each of those methods ends by
    // adding its panel to dono->layout(). The order of the calls is the order from left to right.
    auto* ll = new QHBoxLayout(linha);
    ll->setContentsMargins(0, 0, 0, 0);
    montaPropriedades(linha);
    montaEquipamentos(linha);
    montaBancos(linha);
    lay->addWidget(linha, 2);
    // What goes into the splitter is the widget returned by NovaRolagem, not paineis itself, so
    // later code that wants the splitter's child must look for sbPaineis.
    corpo->addWidget(NovaRolagem(paineis, "sbPaineis"));

    // Maximizing only hides the detail row, and the history takes the freed space through its
    // stretch factor. With both visible the height is shared in the ratio 1 to 2. Clicking the
    // same button twice changes nothing.
    connect(btnMaximizarHistorico, &QPushButton::clicked, this, [this, linha] { linha->setVisible(false); });
    connect(btnMinimizarHistorico, &QPushButton::clicked, this, [this, linha] { linha->setVisible(true); });
    connect(grdHistorico, &QWidget::customContextMenuRequested, this, [this] {
        // The menu is built anew for each right click, so its entries match the row that is
        // current at that moment. It lives on the stack because exec blocks until the user has
        // chosen or closed it.
        QMenu menu(this);
        QAction* nova = menu.addAction(QStringLiteral("Nova Visita"), this, &TFrmClientes::NovaVisitaClick);
        nova->setEnabled(dmPrincipal->QrCliente->active() && !dmPrincipal->QrCliente->isEmpty());
        menu.addAction(QStringLiteral("Visualizar Visita"), this, &TFrmClientes::VisualizarVisitaClick);
        Query* h = dmPrincipal->qryConsHistorico;
        // The active and isEmpty tests come first so that Aberto is read only when there is a
        // current row. The entry is listed for visits with a non-zero Aberto, and it stays
        // disabled.
        if (h->active() && !h->isEmpty() && h->field(QStringLiteral("Aberto")).asInt() != 0) {
            QAction* baixa = menu.addAction(QStringLiteral("Baixar visita"));
            baixa->setEnabled(false);
            baixa->setToolTip(QStringLiteral("O resultado da visita") + kNaoDisponivel);
        }
        menu.exec(QCursor::pos());
    });
}

// Builds the property editor, its list and photos, the area totals and, below them, the crop
// editor and list. The edit page and the list of each part share one dataset and one navigator, so
// moving in either view moves the other.
void TFrmClientes::montaPropriedades(QWidget* dono)
{
    TdmPrincipal& d = *dmPrincipal;
    // May be null, which is why each use below tests it first. The lookup combos then have no
    // list, but the panel still opens.
    TdmConsultasGerais* cg = dmConsultasGerais;
    pnlPropCultura = NovoWidget<QGroupBox>(dono, "pnlPropCultura");
    auto* lay = new QVBoxLayout(pnlPropCultura);
    auto* cab = new QLabel(QStringLiteral("Propriedades"), pnlPropCultura);
    lay->addWidget(cab);
    pgcPropriedade = NovoWidget<QTabWidget>(pnlPropCultura, "pgcPropriedade");
    const QString mapa = QStringLiteral("O mapa das propriedades") + kNaoDisponivel;
    auto* latPos = new QComboBox;
    latPos->setObjectName(QStringLiteral("cmbPropLATPOS"));
    latPos->addItems({QStringLiteral("N"), QStringLiteral("S")});
    auto* longPos = new QComboBox;
    longPos->setObjectName(QStringLiteral("cmbPropLONGPOS"));
    longPos->addItems({QStringLiteral("W"), QStringLiteral("E")});
    auto* padrao = new QCheckBox(QStringLiteral("Padrão"));
    padrao->setObjectName(QStringLiteral("chkPropENDERECOPADRAO"));
    QLineEdit* nomeProp = texto(100);
    nomeProp->setObjectName(QStringLiteral("edtNOMEPROP"));
    // The coordinates are stored in pieces: a hemisphere letter, then degrees, minutes and
    // seconds, each in its own field. Editors that carry a prefix other than edt were named
    // beforehand, because paginaEdicao only names the ones still without a name.
    QWidget* edicao = paginaEdicao(
        pgcPropriedade, "tsPropCadastro", d.qryPropriedade,
        {{"Nome:", "NOMEPROP", nomeProp}, {"End.:", "ENDPROP", texto(150)}, {"Bairro:", "BAIRROPROP", texto(50)},
         {"Cx. Postal:", "CXPOSTALPROP", texto(20)}, {"Área:", "TOTALAREA", texto(15, false)},
         {"Cidade:", "CODCIDADE", lookup("cmbPropCODCIDADE", cg ? cg->QCidade : nullptr, "CODIGO", "CIDADE")},
         {"CEP:", "CEPPROP", repMaskEditCEP(nullptr)}, {"CNPJ:", "CNPJ", new TEditMascara(QStringLiteral("00.000.000/0000-00;_"))},
         {"IE: ", "INSEST", texto(15)}, {"Fone :", "FONEPROP", repMaskEditTelefone(nullptr)},
         {"F. Com.:", "FONECOMPROP", repMaskEditTelefone(nullptr)},
         {"Cel.:", "CELPROP", new TEditMascara(QStringLiteral("(00)00000-0000;_"))}, {"Lat: ", "LATPOS", latPos},
         {"", "LATGRAU", texto(2, false)}, {"", "LATMIN", texto(2, false)}, {"", "LATSEC", texto(8, false)},
         {"Long: ", "LONGPOS", longPos}, {"", "LONGGRAU", texto(2, false)}, {"", "LONGMIN", texto(2, false)},
         {"", "LONGSEC", texto(8, false)}, {"", "ENDERECOPADRAO", padrao}},
        this);
    // The cast holds because paginaEdicao always gives its page a QFormLayout. Changing the layout
    // class there means changing this cast and the similar ones in the other panels.
    auto* fl = static_cast<QFormLayout*>(edicao->layout());
    fl->addRow(botaoIndisponivel(edicao, "btnMapaPropriedade", "Mostrar propriedade no mapa", mapa));
    fl->addRow(botaoIndisponivel(edicao, "btnRotaPropriedade", "Mostrar rota da empresa à propriedade", mapa));
    pgcPropriedade->addTab(edicao, QStringLiteral("Cadastro"));
    auto* lista = NovoWidget<QWidget>(pgcPropriedade, "tsPropLista");
    auto* lla = new QVBoxLayout(lista);
    QTableView* grdProp = grade(lista, "grdPropriedades", d.qryPropriedade,
                                {{"NOMEPROP", "Nome"}, {"MUNICPROP", "Cidade"}, {"ENDERECOPADRAO", "Padrão"}});
    lla->addWidget(grdProp);
    pgcPropriedade->addTab(lista, QStringLiteral("Lista"));
    auto* fotos = NovoWidget<QWidget>(pgcPropriedade, "tsPropFotos");
    // The key CODPROP is used both as a field of the property row and as a parameter of the photo
    // query. The same name is passed again when the tab is opened, and the two must stay equal.
    montaPaginaFotos(fotos, "Prop", d.QPropFoto, d.mtPropFotos, d.qryPropriedade, QStringLiteral("CODPROP"));
    pgcPropriedade->addTab(fotos, QStringLiteral("Fotos"));
    navPropriedade = new TDBNavegador(TDBNavegador::Todos(), pnlPropCultura);
    navPropriedade->setObjectName(QStringLiteral("navPropriedade"));
    navPropriedade->setDataset(d.qryPropriedade);
    lay->addWidget(pgcPropriedade, 1);
    lay->addWidget(navPropriedade);

    auto* totais = NovoWidget<QGroupBox>(pnlPropCultura, "grpTotalizadores");
    totais->setTitle(QStringLiteral("Totalizadores de Área e Culturas  "));
    auto* lt = new QFormLayout(totais);
    lblAreaPropriedades = NovoWidget<QLabel>(totais, "lblAreaPropriedades");
    lblAreaCultivada = NovoWidget<QLabel>(totais, "lblAreaCultivada");
    lblCabecas = NovoWidget<QLabel>(totais, "lblCabecas");
    lblLitros = NovoWidget<QLabel>(totais, "lblLitros");
    lblOutros = NovoWidget<QLabel>(totais, "lblOutros");
    lt->addRow(QStringLiteral("Área das Propriedades:"), lblAreaPropriedades);
    lt->addRow(QStringLiteral("Área Total Cultivada:"), lblAreaCultivada);
    lt->addRow(QStringLiteral("Cabeças:"), lblCabecas);
    lt->addRow(QStringLiteral("Litros/dia:"), lblLitros);
    lt->addRow(QStringLiteral("Outros:"), lblOutros);
    lay->addWidget(totais);

    lay->addWidget(new QLabel(QStringLiteral("Culturas"), pnlPropCultura));
    pgcCultura = NovoWidget<QTabWidget>(pnlPropCultura, "pgcCultura");
    auto* cultura = lookup("cmbCODCULTURA", cg ? cg->QCulturas : nullptr, "CODCULTURA", "NOMECULTURA");
    cultura->setMaxVisibleItems(10);
    // Code and name are two views of the same field CODCULTURA. This box only shows the code, and
    // the combo beside it is what changes it.
    auto* codigo = texto(10, false);
    codigo->setObjectName(QStringLiteral("edtCultCODCULTURA"));
    codigo->setReadOnly(true);
    auto* rotativa = new QCheckBox(QStringLiteral("Cultura Rotativa"));
    rotativa->setObjectName(QStringLiteral("chkROTATIVA"));
    QWidget* edCult = paginaEdicao(pgcCultura, "tsCultCadastro", d.qryCultura,
                                   {{"Código:", "CODCULTURA", codigo}, {"Cultura:", "CODCULTURA", cultura},
                                    {"", "AREAHE", texto(15, false)}, {"", "ROTATIVA", rotativa}},
                                   this);
    auto* fc = static_cast<QFormLayout*>(edCult->layout());
    auto* btnCultura = NovoWidget<QPushButton>(edCult, "btnCadCultura");
    btnCultura->setText(QStringLiteral("..."));
    fc->addRow(btnCultura);
    auto* parametros = NovoWidget<QGroupBox>(edCult, "grpPotencialCultura");
    parametros->setTitle(QStringLiteral(" Parâmetros para avaliação de potencial de compra "));
    auto* lp = new QVBoxLayout(parametros);
    // The order of creation matters: low, medium, high. The combo handler below and
    // MostraPotencialCultura address these labels by position, so another QLabel placed in this
    // group before them would shift the texts and colours.
    for (const char* nome : {"lblCultBaixo", "lblCultMedio", "lblCultAlto"})
        lp->addWidget(NovoWidget<QLabel>(parametros, nome));
    fc->addRow(parametros);
    pgcCultura->addTab(edCult, QStringLiteral("Cadastro"));
    auto* lc = NovoWidget<QWidget>(pgcCultura, "tsCultLista");
    (new QVBoxLayout(lc))->addWidget(grade(lc, "grdCulturas", d.qryCultura,
                                           {{"NOMECULTURA", "Cultura"}, {"QTDEUNID", "Qtde/Unid"}, {"ROTDESC", "Rotativa"}}));
    pgcCultura->addTab(lc, QStringLiteral("Lista"));
    navCultura = new TDBNavegador(TDBNavegador::Todos(), pnlPropCultura);
    navCultura->setObjectName(QStringLiteral("navCultura"));
    navCultura->setDataset(d.qryCultura);
    lay->addWidget(pgcCultura, 1);
    lay->addWidget(navCultura);
    dono->layout()->addWidget(pnlPropCultura);

    connect(btnCultura, &QPushButton::clicked, this, &TFrmClientes::btnCulturaClick);
    // Both tabs show qryPropriedade, and the first click of the double click has already moved the
    // current row, so switching to the first tab is enough to edit the chosen property.
    connect(grdProp, &QTableView::doubleClicked, this, [this] { pgcPropriedade->setCurrentIndex(0); });
    connect(pgcPropriedade, &QTabWidget::currentChanged, this, [this](int i) {
        PageControlChangeInc();
        // Tab 2 is the photo page, counted in the order of the addTab calls above. The pictures
        // are loaded on entry because a hidden photo page ignores changes of its owner, so what it
        // holds may belong to an earlier property.
        if (i == 2)
            reabreFotosDono(dmPrincipal->QPropFoto, dmPrincipal->qryPropriedade, QStringLiteral("CODPROP"));
    });
    connect(pgcCultura, &QTabWidget::currentChanged, this, [this] { PageControlChangeInc(); });
    // Rewrites the three threshold texts for the selected crop. With PARPOTMEDIO 50 and PARPOTALTO
    // 200 the labels read "abaixo de 50", "entre 50 e 200" and "acima de 200". Only the texts
    // change here; the highlighted band is set by MostraPotencialCultura.
    connect(cultura, &TLookupCombo::valorAlterado, this, [this, parametros](const QVariant& v) {
        const auto rotulos = parametros->findChildren<QLabel*>();
        if (!dmConsultasGerais || rotulos.size() < 3)
            return;
        Query* q = dmConsultasGerais->QCulturas;
        const QString medio = numero(q->lookup(QStringLiteral("CODCULTURA"), {v}, QStringLiteral("PARPOTMEDIO")).toDouble());
        const QString alto = numero(q->lookup(QStringLiteral("CODCULTURA"), {v}, QStringLiteral("PARPOTALTO")).toDouble());
        rotulos[0]->setText(QStringLiteral("Baixo: abaixo de ") + medio);
        rotulos[1]->setText(QStringLiteral("Médio: entre") + u' ' + medio + QStringLiteral(" e ") + alto);
        rotulos[2]->setText(QStringLiteral("Alto: acima de ") + alto);
    });
    // An insert may be started while the list or the photos are showing. Bringing the edit page
    // forward puts the new row in view, and the focus goes to the first field to be typed.
    connect(navPropriedade, &TDBNavegador::AcaoConcluida, this, [this, nomeProp](int b) {
        if (b == TDBNavegador::nbInsert) {
            pgcPropriedade->setCurrentIndex(0);
            nomeProp->setFocus();
        }
    });
    connect(navCultura, &TDBNavegador::AcaoConcluida, this, [this, cultura](int b) {
        if (b == TDBNavegador::nbInsert) {
            pgcCultura->setCurrentIndex(0);
            cultura->setFocus();
        }
    });
}

// Holds two subjects in one tab widget: tabs 0 to 3 belong to the customer's machines
// (qryEquipamento) and tabs 4 and 5 to purchase interests (qrInteresseCli). Each subject has its
// own navigator, and only one of the two is visible at a time. Several handlers use these tab
// numbers directly, so a new tab belongs at the end unless they are all adjusted.
void TFrmClientes::montaEquipamentos(QWidget* dono)
{
    TdmPrincipal& d = *dmPrincipal;
    auto* painel = NovoWidget<QGroupBox>(dono, "pnlEquipamentos");
    painel->setTitle(QStringLiteral("Equipamentos"));
    auto* lay = new QVBoxLayout(painel);
    pgcEquipamento = NovoWidget<QTabWidget>(painel, "pgcEquipamento");

    auto* modelo = texto(100, false);
    modelo->setObjectName(QStringLiteral("edtModeloEquip"));
    modelo->setReadOnly(true);
    auto* financiado = new TCheckTexto(nullptr);
    financiado->setObjectName(QStringLiteral("chkFINANCIAMENTO"));
    financiado->setText(QStringLiteral("Financiado?"));
    auto* consorcio = new TCheckTexto(nullptr);
    consorcio->setObjectName(QStringLiteral("chkCONSORCO"));
    consorcio->setText(QStringLiteral("Consórcio?"));
    auto* adquirido = new QCheckBox(QStringLiteral("Adquirido em nossa empresa?"));
    adquirido->setObjectName(QStringLiteral("chkADQEMPRESA"));
    QWidget* edEquip = paginaEdicao(
        pgcEquipamento, "tsEquipCadastro", d.qryEquipamento,
        {{"Modelo: ", "MODELO", modelo}, {"Marca", "MARCA", texto(100, false)},
         {"Tipo", "NOMETIPOEQUIP", texto(100, false)}, {"Série", "SERIE", texto(50, false)},
         {"Potência(cv)", "POTENCIA", texto(10, false)}, {"Ano:", "ANO", texto(4, false)},
         {"Horímetro", "HORIMETRO", texto(10, false)}, {"", "ADQEMPRESA", adquirido}, {"", "FINANCIAMENTO", financiado},
         {"Mês/ano término: ", "MES_FIM_FINANCIAMENTO", texto(2, false)}, {"", "ANO_FIM_FINANCIAMENTO", texto(4, false)},
         {"", "CONSORCO", consorcio}, {"Mês/ano término: ", "MES_FIM_CONSORCIO", texto(2, false)},
         {"", "ANO_FIM_CONSORCIO", texto(4, false)}, {"Observações", "OBSEQUIP", texto(1000)}},
        this);
    // These editors were named by paginaEdicao from their fields, which is how they are found
    // here. They are made read-only after the page is built; year, hour meter and notes stay open
    // for typing.
    for (const char* c : {"edtMARCA", "edtNOMETIPOEQUIP", "edtSERIE", "edtPOTENCIA"})
        if (auto* e = edEquip->findChild<QLineEdit*>(QString::fromLatin1(c)))
            e->setReadOnly(true);
    auto* fe = static_cast<QFormLayout*>(edEquip->layout());
    auto* btnModelo = NovoWidget<QPushButton>(edEquip, "btnPesquisaModeloEquip");
    btnModelo->setText(QStringLiteral("Pesquisar modelo"));
    auto* btnCadModelo = NovoWidget<QPushButton>(edEquip, "btnCadModeloEquip");
    btnCadModelo->setText(QStringLiteral("..."));
    btnCadModelo->setToolTip(QStringLiteral("Cadastro de Modelos"));
    auto* botoesModelo = new QHBoxLayout;
    botoesModelo->addWidget(btnModelo, 1);
    botoesModelo->addWidget(btnCadModelo);
    // Row 0 is the model, so the search and register buttons land directly under it.
    fe->insertRow(1, botoesModelo);
    pgcEquipamento->addTab(edEquip, QStringLiteral("Cadastro Pq. Máquinas"));
    auto* le = NovoWidget<QWidget>(pgcEquipamento, "tsEquipLista");
    QTableView* grdEquip = grade(le, "grdEquipamentos", d.qryEquipamento,
                                 {{"NOMETIPOEQUIP", "Tipo"}, {"MARCA", "Marca"}, {"MODELO", "Modelo"},
                                  {"SERIE", "Série/Versão"}, {"POTENCIA", "Potência"}, {"ANO", "Ano"},
                                  {"HORIMETRO", "Horímetro"}, {"FINANCIAMENTO", "Financ."}, {"CONSORCO", "Cons."}});
    (new QVBoxLayout(le))->addWidget(grdEquip);
    pgcEquipamento->addTab(le, QStringLiteral("Lista Pq. Máquinas"));
    auto* fotos = NovoWidget<QWidget>(pgcEquipamento, "tsEquipFotos");
    montaPaginaFotos(fotos, "Equip", d.QEquipFoto, d.mtEquipFotos, d.qryEquipamento, QStringLiteral("CODIGO"));
    pgcEquipamento->addTab(fotos, QStringLiteral("Fotos"));
    auto* acessorios = NovoWidget<QWidget>(pgcEquipamento, "tsAcessorios");
    (new QVBoxLayout(acessorios))->addWidget(grade(acessorios, "grdAcessorios", d.qryEquipAcessorios, {{"DESACE", "Acessório"}}));
    pgcEquipamento->addTab(acessorios, QStringLiteral("Acessórios"));
    // A hidden tab keeps its index, so the interest pages remain 4 and 5. Removing the accessories
    // page instead would move them to 3 and 4 and break the tests on those numbers.
    pgcEquipamento->setTabVisible(3, false);

    // purchase interests
    auto* modeloInt = texto(100, false);
    modeloInt->setObjectName(QStringLiteral("edtDESCMODELO"));
    modeloInt->setReadOnly(true);
    // The codes stored here steer the rest of the panel: A allows an order or a loss to be
    // recorded, N shows the loss reason, and C, N and X show the conclusion date. The spelling
    // SATATUSNEGOCIACAO is the real field name, and the object name is compared literally in
    // mostraInteresseEditavel.
    auto* status = codigos("cmbSATATUSNEGOCIACAO",
                           {{"Aberto", "A"}, {"Concluido", "C"}, {"Não Concluido", "N"}, {"Concluido (Neutro)", "X"}});
    // The status is displayed but not chosen here. mostraInteresseEditavel skips this combo and
    // the loss reason when it enables editors, so both stay disabled.
    status->setEnabled(false);
    auto* aquisicao = codigos("cmbTIPOAQUISICAO", {});
    for (const TItemCombo& i : FormasAquisicao)
        aquisicao->adiciona(i.Descricao, i.Valor);
    auto* temperatura = codigos("cmbIntTEMPERATURA", {});
    for (const TItemCombo& i : Temperaturas)
        temperatura->adiciona(i.Descricao, i.Valor);
    auto* perda = lookup("cmbCODMOTPERDA", dmConsultasGerais ? dmConsultasGerais->qryMotivoPerda : nullptr,
                         "CODMOTPERDA", "DESMOTPERDA");
    perda->setEnabled(false);
    auto* valor = texto(15, false);
    valor->setObjectName(QStringLiteral("edtVALOR"));
    QWidget* edInt = paginaEdicao(pgcEquipamento, "tsInteresseCadastro", d.qrInteresseCli,
                                  {{"Modelo: ", "DESCMODELO", modeloInt}, {"Marca", "DESCMARCA", texto(100, false)},
                                   {"Tipo", "NOMETIPOEQUIP", texto(100, false)}, {"Ano:", "ANO", texto(4, false)},
                                   {"Valor Aproximado:", "VALOR", valor}, {"Aquisição:", "TIPOAQUISICAO", aquisicao},
                                   {"Temperatura:", "TEMPERATURA", temperatura},
                                   {"Status da Negociação:", "SATATUSNEGOCIACAO", status},
                                   {"Motivo da Perda:", "CODMOTPERDA", perda},
                                   {"Data Aproximada da Compra:", "DATACOMPRA", texto(10, false)},
                                   {"Data da Conclusão:", "DATACONCLUSAO", texto(10, false)},
                                   {"Obs:", "OBSERVACAO", texto(1000)}},
                                  this);
    // Created hidden and at the foot of the form. mostraInteresseEditavel decides for the current
    // row whether it appears.
    lblInteresseBloqueado = NovoWidget<QLabel>(edInt, "lblInteresseBloqueado");
    lblInteresseBloqueado->setText(QStringLiteral("Equipamento de interesse não pode ser alterado pois possui pedido "
                                                  "de venda relacionado ou foi definido como perdido ou finalizado."));
    lblInteresseBloqueado->setWordWrap(true);
    lblInteresseBloqueado->setStyleSheet(QStringLiteral("color: red;"));
    lblInteresseBloqueado->setVisible(false);
    static_cast<QFormLayout*>(edInt->layout())->addRow(lblInteresseBloqueado);
    pgcEquipamento->addTab(edInt, QStringLiteral("Equipamento de Interesse"));
    auto* li = NovoWidget<QWidget>(pgcEquipamento, "tsInteresseLista");
    auto* lil = new QVBoxLayout(li);
    auto* grupo = NovoWidget<QGroupBox>(li, "rgStatusInteresse");
    grupo->setTitle(QStringLiteral("Status da Negociação"));
    auto* lg = new QHBoxLayout(grupo);
    // The button ids run from 0 to 3 in the order of the captions and are used as an index into
    // the status table in recarregaInteresses. Reordering the captions requires reordering that
    // table too.
    rgStatusInteresse = new QButtonGroup(grupo);
    int id = 0;
    for (const char* t : {"Aberto", "Concluído", "Não concluído", "Todos"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), grupo);
        r->setObjectName(QStringLiteral("rbStatus%1").arg(id));
        rgStatusInteresse->addButton(r, id++);
        lg->addWidget(r);
    }
    // Checking a button from code does not emit idClicked, so no query runs while the screen is
    // still being built. The list is loaded when its tab is entered or a filter is clicked.
    rgStatusInteresse->button(0)->setChecked(true);
    lil->addWidget(grupo);
    QTableView* grdInt = grade(li, "grdInteresses", d.qrInteresseCli,
                               {{"CODIGO", "Seq."}, {"DESSTATUSNEG", "Status"}, {"CODPEDIDO", "Nº Pedido"},
                                {"DESCMARCA", "Marca"}, {"DESCMODELO", "Modelo"}, {"ANO", "Ano"}, {"VALOR", "Valor"},
                                {"DESTEMPERATURA", "Temperatura"}, {"DESAQUISICAO", "Aquisição"},
                                {"DESMOTPERDA", "Motivo da Perda"}});
    grdInt->setContextMenuPolicy(Qt::CustomContextMenu);
    lil->addWidget(grdInt, 1);
    pgcEquipamento->addTab(li, QStringLiteral("Lista de Interesses"));

    navEquipamento = new TDBNavegador(TDBNavegador::Todos(), painel);
    navEquipamento->setObjectName(QStringLiteral("navEquipamento"));
    navEquipamento->setDataset(d.qryEquipamento);
    // a new interest starts in the model search, which inserts the row itself
    navInteresse = new TDBNavegador({TDBNavegador::nbFirst, TDBNavegador::nbPrior, TDBNavegador::nbNext,
                                     TDBNavegador::nbLast, TDBNavegador::nbDelete, TDBNavegador::nbPost,
                                     TDBNavegador::nbCancel, TDBNavegador::nbRefresh},
                                    painel);
    navInteresse->setObjectName(QStringLiteral("navInteresse"));
    navInteresse->setDataset(d.qrInteresseCli);
    // Stands in for the insert button left out of this navigator and starts the model search
    // instead of a blank row.
    auto* insereInteresse = NovoWidget<QPushButton>(navInteresse, "btnInsereInteresse");
    insereInteresse->setText(QStringLiteral("+"));
    insereInteresse->setToolTip(QStringLiteral("Inserir"));
    // Placed before the last item of the navigator's layout. If the navigator used some other kind
    // of layout, the button would remain its child but would not be positioned by it.
    if (auto* l = qobject_cast<QHBoxLayout*>(navInteresse->layout()))
        l->insertWidget(l->count() - 1, insereInteresse);
    auto* btnModeloInt = NovoWidget<QPushButton>(edInt, "btnPesquisaModeloInt");
    btnModeloInt->setText(QStringLiteral("Pesquisar modelo"));
    auto* btnCadModeloInt = NovoWidget<QPushButton>(edInt, "btnCadModeloInt");
    btnCadModeloInt->setText(QStringLiteral("..."));
    btnCadModeloInt->setToolTip(QStringLiteral("Cadastro de Modelos"));
    auto* botoesModeloInt = new QHBoxLayout;
    botoesModeloInt->addWidget(btnModeloInt, 1);
    botoesModeloInt->addWidget(btnCadModeloInt);
    static_cast<QFormLayout*>(edInt->layout())->insertRow(1, botoesModeloInt);
    lay->addWidget(pgcEquipamento, 1);
    lay->addWidget(navEquipamento);
    lay->addWidget(navInteresse);
    // The tab widget starts on a machine page, and the handler that swaps the navigators is
    // connected only further down, so the first state has to be set by hand.
    navInteresse->setVisible(false);
    dono->layout()->addWidget(painel);

    // Shows the end month and year of the financing and of the consortium only while the matching
    // box is ticked. The pointers are captured by value because the lambda runs long after this
    // method has returned.
    auto financiamento = [edEquip, financiado, consorcio] {
        for (const char* c : {"edtMES_FIM_FINANCIAMENTO", "edtANO_FIM_FINANCIAMENTO"})
            if (auto* e = edEquip->findChild<QWidget*>(QString::fromLatin1(c)))
                e->setVisible(financiado->isChecked());
        for (const char* c : {"edtMES_FIM_CONSORCIO", "edtANO_FIM_CONSORCIO"})
            if (auto* e = edEquip->findChild<QWidget*>(QString::fromLatin1(c)))
                e->setVisible(consorcio->isChecked());
    };
    connect(financiado, &QCheckBox::toggled, this, financiamento);
    connect(consorcio, &QCheckBox::toggled, this, financiamento);
    connect(pgcEquipamento, &QTabWidget::currentChanged, this, [this, financiamento](int i) {
        // Index 4 is the interest form and 5 the interest list; everything below belongs to the
        // machines.
        const bool interesse = i >= 4;
        navEquipamento->setVisible(!interesse);
        navInteresse->setVisible(interesse);
        // toggled fires only when a box changes, so entering the tab applies the current state of
        // both boxes as well.
        if (i == 0)
            financiamento();
        // Reloading on each entry makes the list match the present customer and the chosen filter,
        // even if the customer changed while another tab was open.
        if (i == 5)
            recarregaInteresses();
        PageControlChangeInc();
        if (i == 2)
            reabreFotosDono(dmPrincipal->QEquipFoto, dmPrincipal->qryEquipamento, QStringLiteral("CODIGO"));
    });
    connect(grdEquip, &QTableView::doubleClicked, this, [this] { pgcEquipamento->setCurrentIndex(0); });
    connect(btnModelo, &QPushButton::clicked, this, [this] {
        ExecutaAcaoDataset([] { dmPrincipal->openPesquisaModelo(); });
    });
    // The same register is opened from both edit pages. The dataset passed tells it which row's
    // CODMODELO to open and which rows to refresh afterwards.
    connect(btnCadModelo, &QPushButton::clicked, this, [this] { abreCadastroModelo(dmPrincipal->qryEquipamento); });
    connect(btnCadModeloInt, &QPushButton::clicked, this, [this] { abreCadastroModelo(dmPrincipal->qrInteresseCli); });
    connect(rgStatusInteresse, &QButtonGroup::idClicked, this, [this] { recarregaInteresses(); });
    // The lock state is worked out for the clicked row before the form is shown, so the user does
    // not see the fields of the previously opened interest enabled or disabled.
    connect(grdInt, &QTableView::doubleClicked, this, [this] {
        mostraInteresseEditavel();
        pgcEquipamento->setCurrentIndex(4);
    });
    connect(insereInteresse, &QPushButton::clicked, this, [this, valor] {
        Query* c = dmPrincipal->QrCliente;
        // The click is ignored when there is no customer, or while the customer or an interest is
        // still being edited. A pending change must be saved or cancelled before a new interest
        // can start.
        if (!c->active() || c->isEmpty() || c->editing() || dmPrincipal->qrInteresseCli->editing())
            return;
        // Only the letter N counts as inactive; an empty or different value lets the insert go on.
        if (c->field(QStringLiteral("ATIVO")).asString() == u"N") {
            Aviso(QStringLiteral("Não é possível inserir interesse de compra a um cliente inativo.") + u'\r' +
                  QStringLiteral("Operação cancelada."));
            return;
        }
        // Starts as false so that an action which ends before the assignment, or a search closed
        // without a choice, leaves the screen on the tab where it was.
        bool escolheu = false;
        ExecutaAcaoDataset([&] { escolheu = dmPrincipal->openPesquisaModeloInt(DatasetState::Insert); });
        if (escolheu) {
            pgcEquipamento->setCurrentIndex(4);
            lblInteresseBloqueado->setVisible(false);
            valor->setFocus();
        }
    });
    // Changes the model of the current interest, unlike the + button, which opens the same search
    // in insert state. The button itself is not disabled by mostraInteresseEditavel, so this test
    // is what keeps a locked interest from getting another model; the click then has no effect.
    connect(btnModeloInt, &QPushButton::clicked, this, [this, valor] {
        if (!InteresseEditavel())
            return;
        Query* c = dmPrincipal->QrCliente;
        if (!c->active() || c->isEmpty())
            return;
        if (c->field(QStringLiteral("ATIVO")).asString() == u"N") {
            Aviso(QStringLiteral("Não é possível inserir interesse de compra a um cliente inativo.") + u'\r' +
                  QStringLiteral("Operação cancelada."));
            return;
        }
        bool escolheu = false;
        ExecutaAcaoDataset([&] { escolheu = dmPrincipal->openPesquisaModeloInt(DatasetState::Edit); });
        if (escolheu)
            valor->setFocus();
    });
    connect(grdInt, &QWidget::customContextMenuRequested, this, [this] {
        Query* q = dmPrincipal->qrInteresseCli;
        const bool comLinha = q->active() && !q->isEmpty();
        const bool comPedido = comLinha && !q->field(QStringLiteral("CODPEDIDO")).isNull();
        const int filtro = rgStatusInteresse->checkedId();
        const bool permite = comLinha && !comPedido && q->field(QStringLiteral("SATATUSNEGOCIACAO")).asString() == u"A" &&
                             (filtro == 0 || filtro == 3);
        QMenu menu(this);
        if (permite) {
            menu.addAction(QStringLiteral("Criar pedido de venda para este item"), this,
                           &TFrmClientes::PedidoDoInteresseClick);
            menu.addAction(QStringLiteral("Definir interesse de compra como perdido"), this,
                           &TFrmClientes::InteressePerdidoClick);
        }
        if (comPedido)
            menu.addAction(QStringLiteral("Visualizar pedido de venda"), this, [this] {
                TFrmPedidoDeVenda::Abre(nullptr, dmPrincipal->qrInteresseCli->field(QStringLiteral("CODPEDIDO")).asInt());
            });
        // A row may qualify for nothing, for instance a lost interest without an order, and then
        // no empty menu pops up.
        if (!menu.isEmpty())
            menu.exec(QCursor::pos());
    });
}

// Builds four tabs: bank form, bank list, growth projection and routes. The navigator below them
// drives qrBanco alone, also while the projection or the routes are in front, since these two have
// datasets of their own.
void TFrmClientes::montaBancos(QWidget* dono)
{
    TdmPrincipal& d = *dmPrincipal;
    TdmConsultasGerais* cg = dmConsultasGerais;
    auto* painel = NovoWidget<QGroupBox>(dono, "pnlBancos");
    auto* lay = new QVBoxLayout(painel);
    pgcBanco = NovoWidget<QTabWidget>(painel, "pgcBanco");
    auto* codigo = texto(5, false);
    codigo->setObjectName(QStringLiteral("edtCodigoBanco"));
    codigo->setReadOnly(true);
    auto* banco = lookup("cmbBANCO", cg ? cg->qryBancos : nullptr, "id", "nome");
    auto* ativo = new QCheckBox(QStringLiteral("Ativo"));
    ativo->setObjectName(QStringLiteral("chkBancoATIVO"));
    QWidget* ed = paginaEdicao(pgcBanco, "tsBancoCadastro", d.qrBanco,
                               {{"Banco:", "código", codigo}, {"", "banco", banco}, {"Agência:", "AGENCIA", texto(5)},
                                {"Município:", "CODCIDADE",
                                 lookup("cmbBancoCODCIDADE", cg ? cg->QCidade : nullptr, "CODIGO", "CIDADE")},
                                {"Nome do Gerente:", "GERENTE", texto(50)}, {"Fone:", "FONE", repMaskEditTelefone(nullptr)},
                                {"E-mail:", "EMAIL", texto(150, false)}, {"Obs:", "OBS", texto(1500)}, {"", "ATIVO", ativo}},
                               this);
    auto* btnCadBanco = NovoWidget<QPushButton>(ed, "btnCadBanco");
    btnCadBanco->setText(QStringLiteral("..."));
    static_cast<QFormLayout*>(ed->layout())->addRow(btnCadBanco);
    pgcBanco->addTab(ed, QStringLiteral("Dados Banco"));
    auto* lista = NovoWidget<QWidget>(pgcBanco, "tsBancoLista");
    QTableView* grdBanco = grade(lista, "grdBancos", d.qrBanco,
                                 {{"código", "Código"}, {"nome", "Nome do Banco"}, {"DESCATIVO", "Ativo"}});
    (new QVBoxLayout(lista))->addWidget(grdBanco);
    pgcBanco->addTab(lista, QStringLiteral("Bancos Cadastrados"));
    auto* proj = NovoWidget<QWidget>(pgcBanco, "tsProjecao");
    QTableView* grdProj = grade(proj, "grdProjecao", d.qryClienteProj,
                                {{"STATUS_CRESCIMENTO", "Projeção"}, {"PERC_CRESCIMENTO", "Percentual"}, {"ANO", "Ano"},
                                 {"DESCRICAO", "Motivo"}});
    (new QVBoxLayout(proj))->addWidget(grdProj);
    pgcBanco->addTab(proj, QStringLiteral("Projeção de Crescimento"));
    auto* rotas = NovoWidget<QWidget>(pgcBanco, "tsRotas");
    auto* lr = new QVBoxLayout(rotas);
    // The button is created disabled and has no click handler. The grid below it still lists the
    // routes already linked to the customer.
    lr->addWidget(botaoIndisponivel(rotas, "btnVincularRota", "    Vincular Rota", QStringLiteral("As rotas") + kNaoDisponivel));
    lr->addWidget(grade(rotas, "grdRotas", d.qryRotasCli,
                        {{"NOMEROTA", "Nome da Rota"}, {"DTVISITA", "Último Agendamento da Rota"}, {"ATIVO", "Ativo"}}));
    pgcBanco->addTab(rotas, QStringLiteral("Rotas Vinculadas"));
    navBanco = new TDBNavegador(TDBNavegador::Todos(), painel);
    navBanco->setObjectName(QStringLiteral("navBanco"));
    navBanco->setDataset(d.qrBanco);
    lay->addWidget(pgcBanco, 1);
    lay->addWidget(navBanco);
    dono->layout()->addWidget(painel);

    connect(pgcBanco, &QTabWidget::currentChanged, this, [this] { PageControlChangeInc(); });
    connect(grdBanco, &QTableView::doubleClicked, this, [this] {
        pgcBanco->setCurrentIndex(0);
        PageControlChangeInc();
    });
    // A double click here does not lead to an edit tab as in the other lists: projections are
    // changed in a separate dialog.
    connect(grdProj, &QTableView::doubleClicked, this, &TFrmClientes::grdProjecaoDblClick);
    connect(btnCadBanco, &QPushButton::clicked, this, &TFrmClientes::btnBancoCadastroClick);
    // Copies the bank's name and code from the bank list into the account row when another bank is
    // picked.
    connect(banco, &TLookupCombo::valorAlterado, this, [](const QVariant& v) {
        Query* b = dmPrincipal->qrBanco;
        // The combo can also change value because the current row changed. Writing fields is right
        // only while the row is being inserted or edited, so in any other state nothing is copied.
        // A cleared combo leaves the earlier name and code in the row.
        if (!b->editing() || !dmConsultasGerais || v.isNull())
            return;
        Query* lista = dmConsultasGerais->qryBancos;
        b->field(QStringLiteral("nome")).setValue(lista->lookup(QStringLiteral("id"), {v}, QStringLiteral("nome")));
        b->field(QStringLiteral("código")).setValue(lista->lookup(QStringLiteral("id"), {v}, QStringLiteral("código")));
    });
    // After an insert the bank list drops down at once, since the bank is the first thing to
    // choose. InsereDetalhe repeats this behaviour for inserts started from elsewhere.
    connect(navBanco, &TDBNavegador::AcaoConcluida, this, [this, banco](int b) {
        if (b == TDBNavegador::nbInsert) {
            pgcBanco->setCurrentIndex(0);
            banco->setFocus();
            banco->showPopup();
        }
    });
}

void TFrmClientes::montaFotosPecasServicos()
{
    TdmPrincipal& d = *dmPrincipal;
    // The empty suffix marks the photos of the customer itself, as opposed to "Prop" and "Equip"
    // on the detail panels.
    montaPaginaFotos(tsFotos, "", d.QClienteFoto, d.mtCliente, d.QrCliente, QStringLiteral("CODCLI"));

    // Parts and services have the same page, so one lambda builds both. The date editors and total
    // labels are reference parameters: the lambda creates the widgets and stores them straight
    // into the form's members, which the code after the two calls already uses. The captured this
    // is needed for the connection.
    auto pagina = [this](QWidget* p, const char* prefixo, QDateEdit*& ini, QDateEdit*& fim, Query* q,
                         const QList<std::pair<const char*, const char*>>& colunas, const char* rotulo,
                         QLabel*& total, QLabel*& telemkt, QLabel*& geral) {
        auto* l = new QVBoxLayout(p);
        auto* topo = new QHBoxLayout;
        // Widget names are put together from the prefix, so "Pecas" gives PecasNomeCliente,
        // PecasIni, btnAtualizaPecas and grdPecas. The temporary QByteArray lives until the end of
        // the full statement, so constData() stays valid during the call; kept in a pointer for a
        // later line it would not.
        auto* nome = NovoWidget<QLabel>(p, (QByteArray(prefixo) + "NomeCliente").constData());
        ini = NovoWidget<QDateEdit>(p, (QByteArray(prefixo) + "Ini").constData());
        fim = NovoWidget<QDateEdit>(p, (QByteArray(prefixo) + "Fim").constData());
        for (QDateEdit* e : {ini, fim}) {
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        }
        auto* atualiza = NovoWidget<QPushButton>(p, (QByteArray("btnAtualiza") + prefixo).constData());
        atualiza->setText(QStringLiteral("Atualizar"));
        topo->addWidget(nome, 1);
        topo->addWidget(ini);
        topo->addWidget(new QLabel(QStringLiteral("e"), p));
        topo->addWidget(fim);
        topo->addWidget(atualiza);
        l->addLayout(topo);
        l->addWidget(grade(p, (QByteArray("grd") + prefixo).constData(), q, colunas), 1);
        auto* totais = new QFormLayout;
        total = NovoWidget<QLabel>(p, (QByteArray("lblTotal") + prefixo).constData());
        telemkt = NovoWidget<QLabel>(p, (QByteArray("lblTelemkt") + prefixo).constData());
        geral = NovoWidget<QLabel>(p, (QByteArray("lblGeral") + prefixo).constData());
        totais->addRow(QString::fromUtf8(rotulo), total);
        totais->addRow(QStringLiteral("Valor Telemarketing:"), telemkt);
        totais->addRow(QStringLiteral("Valor Total:"), geral);
        l->addLayout(totais);
        // Repeats the customer's name on the page and empties it when there is no customer. The
        // label is the context object, so the connection ends when the label is destroyed. The
        // rows below it are not reloaded by this; that takes the refresh button.
        connect(dmPrincipal->QrCliente, &Dataset::currentChanged, nome, [nome] {
            Query* c = dmPrincipal->QrCliente;
            nome->setText(c->active() && !c->isEmpty() ? c->field(QStringLiteral("NOMECLI")).asString() : QString());
        });
        // Returned so that the caller can connect it, since each page has its own refresh method.
        return atualiza;
    };
    QPushButton* atualizaPecas =
        pagina(tsPecas, "Pecas", dtPecaIni, dtPecaFim, d.qryClientePeca,
               {{"CODPECAERP", "Cód. Pç."}, {"DESCPECA", "Descrição"}, {"DATAPECA", "Data"}, {"QTDEPECA", "Qtde."},
                {"VALORPECA", "Valor"}, {"TELEMARKETING", "Telemkt."}},
               "Valor Peças:", lblTotalPecas, lblTotalPecasTelemkt, lblTotalPecasGeral);
    QPushButton* atualizaServicos =
        pagina(tsServicos, "Servicos", dtServicoIni, dtServicoFim, d.qryClienteServico,
               {{"CODSERVICOERP", "Cód. Serv."}, {"DESCSERVICO", "Descrição"}, {"DATASERVICO", "Data"},
                {"QTDESERVICO", "Qtde."}, {"VALORSERVICO", "Valor"}, {"EQUIPAMENTO", "Equipamento"},
                {"TELEMARKETING", "Telemkt"}, {"AEXECUTAR", "À executar"}, {"EXECUTADO", "Executado"}},
               "Valor Serviços:", lblTotalServicos, lblTotalServicosTelemkt, lblTotalServicosGeral);
    // Default periods: the last 30 days for parts and the last year for services. On 31 March the
    // parts start at 1 March; on 29 February the services start at 28 February of the year before,
    // because Qt moves to the last valid day. Setting the dates runs no query.
    const QDate hoje = QDate::currentDate();
    dtPecaIni->setDate(hoje.addDays(-30));
    dtPecaFim->setDate(hoje);
    dtServicoIni->setDate(hoje.addYears(-1));
    dtServicoFim->setDate(hoje);
    connect(atualizaPecas, &QPushButton::clicked, this, &TFrmClientes::AtualizaPecasClick);
    connect(atualizaServicos, &QPushButton::clicked, this, &TFrmClientes::AtualizaServicosClick);
}

// ---- photos ----

void TFrmClientes::montaPaginaFotos(QWidget* pagina, const char* sufixo, Query* fotos, MemTable* lista, Dataset* dono,
                                    const QString& chave)
{
    // Builds one photo page, used for customers, properties and machines. The grid shows the
    // MemTable lista, while fotos is the query through which photos are added and removed. The
    // datasets are captured as plain pointers, so they must outlive the page.
    const QString s = QString::fromLatin1(sufixo);
    auto* l = new QVBoxLayout(pagina);
    auto* grade = new TGradeFotos(lista, pagina);
    // An empty suffix gives grdClienteFotos, and "Prop" gives grdPropFotos. The buttons append the
    // suffix at the end instead, as in btnAdicionarFotosProp.
    grade->setObjectName(s.isEmpty() ? QStringLiteral("grdClienteFotos") : QStringLiteral("grd%1Fotos").arg(s));
    l->addWidget(grade, 1);
    auto* botoes = new QHBoxLayout;
    auto* adicionar = NovoWidget<QPushButton>(pagina, (QStringLiteral("btnAdicionarFotos") + s).toLatin1().constData());
    adicionar->setText(QStringLiteral("Adicionar Fotos"));
    auto* excluir = NovoWidget<QPushButton>(pagina, (QStringLiteral("btnExcluirFoto") + s).toLatin1().constData());
    excluir->setText(QStringLiteral("Excluir Foto"));
    botoes->addWidget(adicionar);
    botoes->addWidget(excluir);
    botoes->addStretch(1);
    l->addLayout(botoes);

    connect(adicionar, &QPushButton::clicked, this, [this, fotos, dono, chave] {
        // A row still being inserted is not yet saved, so a photo could point to an owner that is
        // never stored. In that case an empty key is passed, and SalvarFotos answers with a
        // message instead of opening the file choice.
        const bool temDono = dono->active() && !dono->isEmpty() && dono->state() != DatasetState::Insert;
        SalvarFotos(*fotos, chave, temDono ? dono->field(chave).asString() : QString());
    });
    connect(excluir, &QPushButton::clicked, this, [this, fotos, lista] { ExcluirFotos(*fotos, *lista); });
    connect(grade, &TGradeFotos::FotoEscolhida, this, [](const QString& caminho) { VisualizaFoto(caminho); });
    // the pictures follow their owner while the page is shown
    if (dono != dmPrincipal->QrCliente)
        connect(dono, &Dataset::currentChanged, pagina, [this, pagina, fotos, dono, chave] {
            // A query for each step through the list would be wasted while the page is hidden. The
            // tab handlers of the two panels call reabreFotosDono on entry and so make up for the
            // skipped changes.
            if (pagina->isVisible())
                reabreFotosDono(fotos, dono, chave);
        });
}

// Reloads the photos for the owner's current row. chave names both the owner's field and the
// query's parameter. Without an owner row the parameter becomes null, so the key of the previous
// owner is not used again.
void TFrmClientes::reabreFotosDono(Query* fotos, Dataset* dono, const QString& chave)
{
    ExecutaAcaoDataset([&] {
        // Closed first so that open runs the query again with the new key.
        fotos->close();
        fotos->param(chave).setValue(dono->active() && !dono->isEmpty() ? dono->field(chave).value() : QVariant());
        fotos->open();
    });
}

// Stores each chosen image as a file and then writes its row. GravaArquivoImagem returns in nome
// the name under which the image was kept, and that name, not the chosen path, goes into the row.
// Inside this body, Query means the parameter and hides the class of the same name.
void TFrmClientes::SalvarFotos(Query& Query, const QString& Chave, const QString& ValorChave)
{
    if (ValorChave.trimmed().isEmpty()) {
        Aviso(QStringLiteral("Não Permitido. Registro chave não definido"));
        return;
    }
    // EscolheFotos is a replaceable function and may be unset. Then, as when the user picks
    // nothing, the list is empty and the method ends without a message.
    const QStringList arquivos = EscolheFotos ? EscolheFotos(this) : QStringList();
    for (const QString& arquivo : arquivos) {
        QString nome;
        // A file that could not be stored is skipped, and the next one is still tried. A failed
        // row, in contrast, ends the whole run.
        if (!GravaArquivoImagem(arquivo, true, nome, this, fCaminhoIni) || nome.isEmpty())
            continue;
        try {
            dmPrincipal->InsereFoto(Query, Chave, ValorChave, nome);
        } catch (const std::exception& e) {
            QString naoExcluido;
            ExcluiArquivoImagem(nome, true, naoExcluido, fCaminhoIni); // no file without its row
            ErroExcecao(QStringLiteral("Erro ao gravar a foto."), e);
            // The photos already done are kept. If the third of five files fails on its row, the
            // first two remain, the file of the third is removed, and the last two are not
            // attempted.
            return;
        }
    }
}

void TFrmClientes::ExcluirFotos(Query& Query, MemTable& MemTable)
{
    // The question comes last in the condition, so the user is asked only when there is a photo to
    // delete.
    if (!MemTable.active() || MemTable.isEmpty() || !Confirma(QStringLiteral("Confirma exclusão?")))
        return;
    QString motivo;
    try {
        // The deletion of the file is passed in as a callback, which leaves it to ExcluiFoto to
        // combine it with the removal of the row. A refusal comes back as false with its reason in
        // motivo, while an exception is reported separately below.
        if (!dmPrincipal->ExcluiFoto(
                Query, MemTable, [this](const QString& foto, QString& erro) { return ExcluiArquivoImagem(foto, true, erro, fCaminhoIni); },
                motivo))
            Aviso(motivo);
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Erro ao excluir a foto."), e);
    }
}

// ---- what the data module shows ----

void TFrmClientes::MostraPotencialCultura(TFaixaPotencial f)
{
    // The labels come back in the order in which montaPropriedades created them, and the array
    // below repeats that order: low, medium, high. The matching band turns red and the other two
    // black, which also clears the previous highlight.
    const QList<QLabel*> r = findChild<QGroupBox*>(QStringLiteral("grpPotencialCultura"))->findChildren<QLabel*>();
    const TFaixaPotencial faixas[] = {TFaixaPotencial::Baixo, TFaixaPotencial::Medio, TFaixaPotencial::Alto};
    for (int i = 0; i < r.size() && i < 3; ++i)
        r[i]->setStyleSheet(faixas[i] == f ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
}

// The machine panel has no labels for a potential band, so there is nothing to paint here.
void TFrmClientes::MostraPotencialEquipamento(TFaixaPotencial) {}

// The two areas are shown in hectares; heads, litres per day and the rest are plain figures whose
// captions already say what they count. The sums arrive finished in t, and nothing is added up
// here.
void TFrmClientes::MostraTotaisCulturas(const TTotaisCulturas& t)
{
    lblAreaPropriedades->setText(numero(t.AreaPropriedades) + QStringLiteral(" Ha"));
    lblAreaCultivada->setText(numero(t.AreaCultivada) + QStringLiteral(" Ha"));
    lblCabecas->setText(numero(t.Cabecas));
    lblLitros->setText(numero(t.Litros));
    lblOutros->setText(numero(t.Outros));
}

// Starts a new detail row from outside the panel: it brings the customer's data page forward,
// selects the right tab and puts the dataset into insert state.
void TFrmClientes::InsereDetalhe(TDetalheCliente d)
{
    pgCliente->setCurrentWidget(tsDadosCadastrais);
    ExecutaAcaoDataset([&] {
        switch (d) {
        case TDetalheCliente::Propriedade:
            pgcPropriedade->setCurrentIndex(0);
            dmPrincipal->qryPropriedade->append();
            break;
        case TDetalheCliente::Cultura:
            pgcCultura->setCurrentIndex(0);
            dmPrincipal->qryCultura->append();
            break;
        case TDetalheCliente::Equipamento:
            // If an interest page was open, moving to tab 1 also brings navEquipamento back
            // through the tab handler. The insert goes through the navigator's own button action
            // rather than a direct append, so it takes the same path as a click.
            pgcEquipamento->setCurrentIndex(1);
            navEquipamento->clica(TDBNavegador::nbInsert);
            break;
        case TDetalheCliente::Banco: {
            // Keeps the tab change from emitting currentChanged, so PageControlChangeInc is not
            // run in the middle of this insert. The blocker lasts until the end of the case, which
            // is why the case has its own braces.
            const QSignalBlocker b(pgcBanco);
            pgcBanco->setCurrentIndex(0);
            // The bank dataset may not have been opened yet, and a row can be appended only to an
            // open one.
            if (!dmPrincipal->qrBanco->active())
                dmPrincipal->qrBanco->open();
            // If a new row is already pending it is reused, so asking twice does not start a
            // second one.
            if (dmPrincipal->qrBanco->state() != DatasetState::Insert)
                dmPrincipal->qrBanco->append();
            if (auto* cb = findChild<TLookupCombo*>(QStringLiteral("cmbBANCO"))) {
                cb->setFocus();
                // The list drops down only when the form is on screen, as a popup needs a visible
                // widget to attach to.
                if (isVisible())
                    cb->showPopup();
            }
            break;
        }
        }
    });
}

// ---- panel commands ----

void TFrmClientes::NovaVisitaClick()
{
    Query* c = dmPrincipal->QrCliente;
    if (!c->active() || c->isEmpty())
        return;
    if (AbreNovoApontamento(this, QDate::currentDate(), c->field(QStringLiteral("CODCLI")).asInt()))
        ExecutaAcaoDataset([] { dmPrincipal->qryConsHistorico->refresh(); });
}

void TFrmClientes::VisualizarVisitaClick()
{
    Query* h = dmPrincipal->qryConsHistorico;
    // A row without CODHIST is treated like no row at all, because the viewer is opened by that
    // code alone.
    if (!h->active() || h->isEmpty() || h->field(QStringLiteral("CODHIST")).isNull()) {
        Aviso(QStringLiteral("Nenhum registro selecionado"));
        return;
    }
    AbreVisualizacaoAgendamento(h->field(QStringLiteral("CODHIST")).asLongLong());
}

// Gives the same text as the tooltip of the disabled route button and changes nothing.
void TFrmClientes::VinculaRotaClick()
{
    Aviso(QStringLiteral("As rotas") + kNaoDisponivel);
}

// Opens the crop register if the user's permissions include actOpenCultura, then brings this
// screen up to date with whatever was changed there.
void TFrmClientes::btnCulturaClick()
{
    if (!AcaoPermitida("actOpenCultura")) {
        Informa(QStringLiteral("Você não possui permissão para executar essa operação. Contate o administrador do sistema"));
        return;
    }
    {
        // The inner block destroys the form before the refreshes below start.
        TFrmCultura cadastro(this);
        cadastro.exec();
    }
    ExecutaAcaoDataset([] {
        // Two datasets can show the change: the customer's crop rows, which display the crop name,
        // and the general list behind the combo and the thresholds.
        if (dmPrincipal->qryCultura->active())
            dmPrincipal->qryCultura->refresh();
        if (dmConsultasGerais)
            dmConsultasGerais->QCulturas->refresh();
    });
}

// Follows the same steps as btnCulturaClick with its own permission, but refreshes only the bank
// list. Names already copied into the customer's account rows stay as they were.
void TFrmClientes::btnBancoCadastroClick()
{
    if (!AcaoPermitida("actOpenBancos")) {
        Informa(QStringLiteral("Você não possui permissão para executar essa operação. Contate o administrador do sistema"));
        return;
    }
    {
        TfrmCadBancos cadastro(this);
        cadastro.exec();
    }
    ExecutaAcaoDataset([] {
        if (dmConsultasGerais)
            dmConsultasGerais->qryBancos->refresh();
    });
}

// Serves both machines and interests: detalhe is the dataset whose current model should be shown.
// It must have a CODMODELO field.
void TFrmClientes::abreCadastroModelo(Query* detalhe)
{
    if (!AcaoPermitida("actOpenModelo")) {
        Informa(QStringLiteral("Acesso não permitido. Entre em contato com o administrador do sistema"));
        return;
    }
    // A null value stands for no row or a row without a model, and the register then opens without
    // searching for one.
    const QVariant modelo =
        detalhe->active() && !detalhe->isEmpty() ? detalhe->field(QStringLiteral("CODMODELO")).value() : QVariant();
    {
        TfrmCadModelos cadastro(this);
        // Has to happen before exec, which does not return until the form is closed.
        if (!modelo.isNull())
            ExecutaAcaoDataset([&] { cadastro.LocalizarEditarRegistro(modelo); });
        cadastro.exec();
    }
    ExecutaAcaoDataset([detalhe] {
        if (detalhe->active())
            detalhe->refresh();
    });
}

void TFrmClientes::grdProjecaoDblClick()
{
    Query* p = dmPrincipal->qryClienteProj;
    if (!p->active() || p->isEmpty())
        return;
    // The projection is identified by customer and code together. The dialog's outcome is not
    // examined, so the grid is refreshed even when nothing was saved.
    TfrmLancaProjecao::Lanca(p->field(QStringLiteral("CODCLI")).asInt(), p->field(QStringLiteral("CODIGO")).asLongLong(),
                             this);
    ExecutaAcaoDataset([p] { p->refresh(); });
}

void TFrmClientes::InteressePerdidoClick()
{
    Query* q = dmPrincipal->qrInteresseCli;
    if (!q->active() || q->isEmpty())
        return;
    // Read before the dialog opens, so the form works on the interest that was current when the
    // command was chosen.
    const int codigo = q->field(QStringLiteral("CODIGO")).asInt();
    ExecutaAcaoDataset([&] {
        TfrmLancaInteresseCompra form(this);
        form.setWindowTitle(QStringLiteral("Definir interesse de compra como perdido"));
        form.SetCodCli(dmPrincipal->QrCliente->field(QStringLiteral("CODCLI")).asInt());
        form.editarInteresseLancado(codigo);
        // These two settings turn the general interest form into the "lost" variant, with "not
        // concluded" as the preset status. The list is read again only when the form is accepted.
        form.SetDefPerdido(true);
        form.SetStatusPadrao(spnNaoConcluido);
        if (form.exec() == QDialog::Accepted)
            q->refresh();
    });
}

void TFrmClientes::PedidoDoInteresseClick()
{
    Query* c = dmPrincipal->QrCliente;
    Query* q = dmPrincipal->qrInteresseCli;
    if (!c->active() || c->isEmpty() || !q->active() || q->isEmpty())
        return;
    // The menu that leads here looks only at the interest, so the state of the customer is checked
    // at this point.
    if (c->field(QStringLiteral("ATIVO")).asString() == u"N") {
        Aviso(QStringLiteral("Não é possível gerar o pedido de venda pois o cliente está inativo."));
        return;
    }
    // The data is copied out of both datasets first. From here on the order does not depend on
    // which row is current, and the code kept in it serves to find the row again after the
    // refresh. The value is taken as Decimal to avoid binary rounding of money.
    TInteressePedido i;
    i.Codigo = q->field(QStringLiteral("CODIGO")).asInt();
    i.CodCli = c->field(QStringLiteral("CODCLI")).asInt();
    i.CodVendedor = c->field(QStringLiteral("CODVENDEDOR")).asInt();
    i.CodModelo = q->field(QStringLiteral("CODMODELO")).asLongLong();
    i.Ano = q->field(QStringLiteral("ANO")).value();
    i.Valor = q->field(QStringLiteral("VALOR")).asDecimal();
    i.TipoAquisicao = q->field(QStringLiteral("TIPOAQUISICAO")).asString();
    i.Observacao = q->field(QStringLiteral("OBSERVACAO")).asString();
    const int pedido = CriaPedidoDeInteresse(i);
    ExecutaAcaoDataset([&] {
        // Run whether or not an order was created. A refresh may leave another row current, so the
        // interest is located again by its code.
        q->refresh();
        q->locate(QStringLiteral("CODIGO"), QVariant(i.Codigo));
    });
    // Zero or a negative number means no order was made, and then no order window opens.
    if (pedido > 0)
        TFrmPedidoDeVenda::Abre(nullptr, pedido, true);
}

// Runs the interest query again for the chosen status filter and the current customer. It is
// called on entering the list tab and on each click on a filter.
void TFrmClientes::recarregaInteresses()
{
    static const char* const status[] = {"A", "C", "N", "T"};
    const int id = std::clamp(rgStatusInteresse->checkedId(), 0, 3);
    Query* q = dmPrincipal->qrInteresseCli;
    ExecutaAcaoDataset([&] {
        q->close();
        q->param(QStringLiteral("STATUS")).setValue(QString::fromLatin1(status[id]));
        q->param(QStringLiteral("CODCLIENTE")).setValue(dmPrincipal->QrCliente->active() && !dmPrincipal->QrCliente->isEmpty()
                                                            ? dmPrincipal->QrCliente->field(QStringLiteral("CODCLI")).value()
                                                            : QVariant());
        q->open();
    });
}

// Tells whether the current interest may still be changed. An order or a loss reason locks it. No
// row at all counts as editable, so an empty form is not shown with the lock notice.
bool TFrmClientes::InteresseEditavel()
{
    Query* q = dmPrincipal->qrInteresseCli;
    if (!q->active() || q->isEmpty())
        return true;
    if (!q->field(QStringLiteral("CODPEDIDO")).isNull())
        return false;
    const Field& perda = q->field(QStringLiteral("CODMOTPERDA"));
    // A loss reason of 0 means the same as none, so the row stays open.
    return perda.isNull() || perda.asInt() == 0;
}

// Brings the interest form into line with the current row: the lock notice, the enabled editors,
// the navigator and the two fields that depend on the status. It reads the row once and does not
// follow later moves by itself, so it has to be called whenever the form is shown for another row.
void TFrmClientes::mostraInteresseEditavel()
{
    const bool editavel = InteresseEditavel();
    lblInteresseBloqueado->setVisible(!editavel);
    // Editors are recognised by the property that holds their field name, so labels, buttons and
    // the inner parts of combos are left alone. The two combos excluded by name must stay disabled
    // even for an editable interest.
    if (QWidget* p = pgcEquipamento->widget(4))
        for (QWidget* e : p->findChildren<QWidget*>())
            if (!e->property(PropriedadeCampo).toString().isEmpty() &&
                e->objectName() != u"cmbSATATUSNEGOCIACAO" && e->objectName() != u"cmbCODMOTPERDA")
                e->setEnabled(editavel);
    // On a locked row the navigator still works for moving through the list. It is switched off
    // only when such a row is already in edit state, where it could be used to save.
    navInteresse->setEnabled(editavel || !dmPrincipal->qrInteresseCli->editing());
    Query* q = dmPrincipal->qrInteresseCli;
    const QString s = q->active() && !q->isEmpty() ? q->field(QStringLiteral("SATATUSNEGOCIACAO")).asString() : QString();
    if (QWidget* p = pgcEquipamento->widget(4)) {
        // The loss reason matters only for N, and the conclusion date for the three closed codes
        // C, N and X. An open interest, or no row at all, shows neither.
        if (auto* perda = p->findChild<QWidget*>(QStringLiteral("cmbCODMOTPERDA")))
            perda->setVisible(s == u"N");
        if (auto* conclusao = p->findChild<QWidget*>(QStringLiteral("edtDATACONCLUSAO")))
            conclusao->setVisible(s == u"C" || s == u"N" || s == u"X");
    }
}

// The parts or services list of the customer in the period, and its three totals: rows whose code
// is below 1 came from telemarketing.
void TFrmClientes::atualizaPecasServicos(Query& q, const QDateEdit* ini, const QDateEdit* fim, const QString& paramIni,
                                         const QString& paramFim, const QString& campoCodigo, const QString& campoValor,
                                         QLabel* total, QLabel* telemkt, QLabel* geral)
{
    // Qt keeps override cursors on a stack, so this call must be matched by exactly one restore at
    // the end of the method.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExecutaAcaoDataset([&] {
        Query* c = dmPrincipal->QrCliente;
        // Closed before the parameters change, so that open runs the query for the new customer
        // and period. Without a customer the code is bound as null.
        q.close();
        q.param(QStringLiteral("CODCLI")).setValue(c->active() && !c->isEmpty() ? c->field(QStringLiteral("CODCLI")).value() : QVariant());
        q.param(paramIni).setValue(ini->date());
        q.param(paramFim).setValue(fim->date());
        q.open();
        // The totals are added up from the rows just read, so they always describe the same period
        // as the grid. Decimal keeps the cents exact. For example, a row with code 7 worth 100 and
        // one with code 0 worth 50 give 100, 50 and 150.
        Decimal pecas, tele, todos;
        for (q.first(); !q.eof(); q.next()) {
            const Decimal v = q.field(campoValor).asDecimal();
            if (q.field(campoCodigo).asInt() < 1)
                tele += v;
            else
                pecas += v;
            todos += v;
        }
        // The loop leaves the dataset at its end; going back makes the grid start at the first
        // row.
        q.first();
        for (auto [rotulo, valor] : {std::pair{total, pecas}, std::pair{telemkt, tele}, std::pair{geral, todos}})
            rotulo->setText(DisplayFormat::formatDecimal(QStringLiteral("R$ ###,###,##0.00"), valor));
    });
    QApplication::restoreOverrideCursor();
}

void TFrmClientes::AtualizaPecasClick()
{
    // The parameter names DTINI and DTFIN belong to the parts query. The services query calls its
    // own DATAINI and DATAFIM, so the two calls cannot swap names.
    atualizaPecasServicos(*dmPrincipal->qryClientePeca, dtPecaIni, dtPecaFim, QStringLiteral("DTINI"), QStringLiteral("DTFIN"),
                          QStringLiteral("CODPECAERP"), QStringLiteral("VALORPECA"), lblTotalPecas, lblTotalPecasTelemkt,
                          lblTotalPecasGeral);
}

void TFrmClientes::AtualizaServicosClick()
{
    // The date range and the labels are those of the services page, so refreshing here leaves the
    // parts list and its totals untouched.
    atualizaPecasServicos(*dmPrincipal->qryClienteServico, dtServicoIni, dtServicoFim, QStringLiteral("DATAINI"),
                          QStringLiteral("DATAFIM"), QStringLiteral("CODSERVICOERP"), QStringLiteral("VALORSERVICO"),
                          lblTotalServicos, lblTotalServicosTelemkt, lblTotalServicosGeral);
}
