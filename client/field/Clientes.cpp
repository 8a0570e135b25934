/*
 * Builds the customer register dialog and runs it over the customer queries of dmPrincipal. The
 * constructor registers the dialog with the data module, creates the pages and leaves the list
 * page current. showEvent then opens the data through ativaQueries, which decides what to load
 * from the customer code filter, the inactive box and whether the details are held back. Page
 * changes release or hold those details, and done closes the shared queries again once podeFechar
 * agrees. RegistraCadastroClientes hands the entry points to the rest of the program as callbacks.
 */
#include "Clientes.h"

#include "AcaoDataset.h"
#include "DBNavegador.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "EnviaSMS.h"
#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "FuncoesQueryTela.h"
#include "GradeEditores.h"
#include "MemTable.h"
#include "NovoEmail.h"
#include "NovoWidget.h"
#include "PesquisaClientes.h"
#include "PreencheCombos.h"
#include "Query.h"
#include "VarGlobais.h"
#include "VinculoCampos.h"
#include "VissualizaGrid.h"
#include "dmConsGerais.h"
#include "fCadStatusVisita.h"
#include "fLancaIndice.h"
#include "fLancaProjecao.h"
#include "fPesquisaModelos.h"
#include "uDMConexoes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

// A QPointer turns null by itself when the dialog is destroyed, so testing it tells whether the
// form exists, even after its owner has deleted it.
QPointer<TFrmClientes> FrmClientes;

namespace {

const QString kSemPermissao =
    QStringLiteral("Você não possui permissão para executar essa operação. Contate o administrador do sistema");

// The field a bound editor edits.
QString campoDe(const QObject* editor)
{
    // An object without the property gives an empty string, which eventFilter takes to mean that
    // the widget edits no field.
    return editor->property(PropriedadeCampo).toString();
}

} // namespace

// ---- small editors ----

TComboCodigos::TComboCodigos(QWidget* parent) : QComboBox(parent)
{
    // The signal follows the index, so it is emitted for a change made by setValor as well as for
    // a choice by the user. Receivers that must react to the user alone need their own check, such
    // as whether the dataset is editing.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit valorAlterado(valor()); });
}

QVariant TComboCodigos::valor() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

// Selects the first item whose code matches, ignoring case and outer blanks, so "s " selects the
// item with code "S". A null value or an unknown code clears the selection, and valor() then
// returns null rather than the value that was passed in.
void TComboCodigos::setValor(const QVariant& v)
{
    int i = -1;
    if (!v.isNull())
        for (int k = 0; k < count() && i < 0; ++k)
            if (itemData(k).toString().trimmed().compare(v.toString().trimmed(), Qt::CaseInsensitive) == 0)
                i = k;
    if (i != currentIndex())
        setCurrentIndex(i);
}

TCheckTexto::TCheckTexto(QWidget* parent, QString ligado, QString desligado)
    : QCheckBox(parent), fLigado(std::move(ligado)), fDesligado(std::move(desligado))
{
    // toggled also fires when code changes the box, so loading a record with another value emits
    // valorAlterado just as a click does.
    connect(this, &QCheckBox::toggled, this, [this] { emit valorAlterado(valor()); });
}

// ---- the screen ----

TFrmClientes::TFrmClientes(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FrmClientes"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1280, 860);

    fCaminhoIni = ArquivoIni();
    // The chooser is held as a callable member taking the owner window. Cancelling the dialog
    // gives an empty list.
    EscolheFotos = [](QWidget* dono) {
        return QFileDialog::getOpenFileNames(dono, {}, {}, QStringLiteral("Arquivos JPG (*.jpg);;Arquivos BMP (*.bmp)"));
    };

    // FormCreate
    gNewProp = false;
    // podeFechar looks at this flag, so it is cleared before the user can change anything; a value
    // left from an earlier use would make closing ask for a bank. DefineTela makes this form the
    // one the data module talks to, and the destructor compares against it.
    dmPrincipal->AtualizouCliente = false;
    dmPrincipal->DefineTela(this);

    auto* lay = new QVBoxLayout(this);
    pgCliente = NovoWidget<QTabWidget>(this, "pgCliente");
    lay->addWidget(pgCliente, 1);
    StatusBar1 = NovoWidget<QStatusBar>(this, "StatusBar1");
    StatusBar1->addWidget(NovoWidget<QLabel>(StatusBar1, "StatusBar1Painel0"), 1);
    StatusBar1->addWidget(NovoWidget<QLabel>(StatusBar1, "StatusBar1Painel1"));
    lay->addWidget(StatusBar1);

    tsDadosCadastrais = NovoWidget<QWidget>(pgCliente, "tsDadosCadastrais");
    tsLista = NovoWidget<QWidget>(pgCliente, "tsLista");
    tsFotos = NovoWidget<QWidget>(pgCliente, "tsFotos");
    tsPecas = NovoWidget<QWidget>(pgCliente, "tsPecas");
    tsServicos = NovoWidget<QWidget>(pgCliente, "tsServicos");
    pgCliente->addTab(tsDadosCadastrais, QStringLiteral("Dados Cadastrais"));
    pgCliente->addTab(tsLista, QStringLiteral("Lista"));
    pgCliente->addTab(tsFotos, QStringLiteral("Fotos"));
    pgCliente->addTab(tsPecas, QStringLiteral("Peças Adquiridas"));
    pgCliente->addTab(tsServicos, QStringLiteral("Serviços Executados"));

    montaLista();
    montaRegistro();
    montaPaineis();
    montaFotosPecasServicos();

    // the resource switches
    const bool inativa = ValorRecursoUsuario(QStringLiteral("INATIVAR_CLIENTE")) == u"S";
    // Hiding chkInativos does more than tidy the screen: ativaQueries and btnPesquisaClick ignore
    // its tick while it is hidden, so a user without the resource gets inactive customers in
    // neither list nor search.
    chkATIVO->setVisible(inativa);
    chkInativos->setVisible(inativa);
    cmbCODVENDEDOR->setEnabled(ValorRecursoUsuario(QStringLiteral("ALTERAVNDCADCLIENTE")) == u"S");

    pgCliente->setCurrentWidget(tsLista);
    // While the details are held, ativaQueries opens the customer list without equipment,
    // properties, cultures, banks and interests. pgClienteChange releases them when another page
    // is shown.
    dmPrincipal->AdiaDetalhesCliente(true);
    ExecutaAcaoDataset([] {
        dmPrincipal->qryStatusCliente->close();
        dmPrincipal->qryStatusCliente->open();
        if (dmConsultasGerais)
            dmConsultasGerais->CarregaDataSetStatus(QStringLiteral("C"));
    });
    SetPGCsInclusao(false);
    // Needs cmbCampos and cmbCriterio, so it must come after montaLista.
    configurarFramePesquisa();
    // Connected last so that choosing the list page above does not run pgClienteChange. Its list
    // branch calls ativaQueries(true), which would open the customers here and once more in
    // showEvent.
    connect(pgCliente, &QTabWidget::currentChanged, this, &TFrmClientes::pgClienteChange);
}

TFrmClientes::~TFrmClientes()
{
    // A form that is no longer the registered one must not close queries another form is using,
    // hence the comparison. When the form is deleted without passing through done, this is where
    // its queries are closed. The exceptions are caught because one leaving a destructor ends the
    // program.
    if (dmPrincipal && dmPrincipal->Tela() == this) {
        try {
            ativaQueries(false);
            dmPrincipal->AdiaDetalhesCliente(false);
        } catch (const std::exception&) {
            // closing: the data module keeps what it could not close
        }
        dmPrincipal->DefineTela(nullptr);
    }
}

// Creates a read-only grid whose columns follow the order of the list. A caption is stored in the
// dataset's field and not in the grid; a null caption, as for NOMECLI, leaves the label the field
// already has. Captions are read as UTF-8 because they carry accents, field names as Latin-1.
QTableView* TFrmClientes::grade(QWidget* pai, const char* nome, Dataset* dataset,
                                const QList<std::pair<const char*, const char*>>& colunas)
{
    auto* g = NovoWidget<QTableView>(pai, nome);
    DatasetModel* modelo = PreparaGrade(g, dataset, false);
    QStringList campos;
    for (const auto& [campo, legenda] : colunas) {
        campos << QString::fromLatin1(campo);
        if (legenda)
            dataset->declareField(QString::fromLatin1(campo)).setDisplayLabel(QString::fromUtf8(legenda));
    }
    modelo->setColumns(campos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

void TFrmClientes::montaLista()
{
    auto* lay = new QVBoxLayout(tsLista);
    auto* topo = new QHBoxLayout;
    auto* legenda = NovoWidget<QLabel>(tsLista, "lblDigitePesquisa");
    legenda->setText(QStringLiteral("Digite o valor que deseja pesquisar e pressione ENTER para filtrar"));
    lay->addWidget(legenda);
    cmbCampos = NovoWidget<TLookupCombo>(tsLista, "cmbCampos");
    if (dmConsultasGerais)
        cmbCampos->setLista(dmConsultasGerais->qCamposPesquisaCliente, QStringLiteral("COLUMN_NAME"),
                            QStringLiteral("DESCCAMPO"));
    cmbCriterio = NovoWidget<QComboBox>(tsLista, "cmbCriterio");
    edtPesquisa = NovoWidget<QLineEdit>(tsLista, "edtPesquisa");
    // The filter lets Enter in this box start the search; see eventFilter.
    edtPesquisa->installEventFilter(this);
    btnPesquisa = NovoWidget<QPushButton>(tsLista, "btnPesquisa");
    btnPesquisa->setText(QStringLiteral("Pesquisar"));
    // In a QDialog a push button is auto-default and may be pressed by Enter typed in another
    // widget, so this is switched off here and for the buttons made by botao.
    btnPesquisa->setAutoDefault(false);
    chkInativos = NovoWidget<QCheckBox>(tsLista, "chkInativos");
    chkInativos->setText(QStringLiteral("Incluir clientes inativos"));
    topo->addWidget(cmbCampos);
    topo->addWidget(cmbCriterio);
    topo->addWidget(edtPesquisa, 1);
    topo->addWidget(btnPesquisa);
    topo->addWidget(chkInativos);
    lay->addLayout(topo);
    grdClientes = grade(tsLista, "grdClientes", dmPrincipal->QrCliente,
                        {{"CODCLI", "Código"}, {"NOMECLI", nullptr}, {"EMAILCOBCLI", nullptr}, {"NOMEVENDEDOR", "Vendedor"},
                         {"DESREGIAO", "Região"}, {"MUNICCOBCLI", "Cidade"}, {"FONECOBCLI", nullptr},
                         {"CELCOBCLI", nullptr}});
    lay->addWidget(grdClientes, 1);
    // the phones through their masks
    for (const auto& [campo, tipo] : {std::pair{"FONECOBCLI", 0}, std::pair{"CELCOBCLI", 4}})
        dmPrincipal->QrCliente->declareField(QString::fromLatin1(campo))
            .setGetText([tipo = tipo](const Field& f, bool display) {
                // The mask is applied for display alone: a request for the raw text gets the
                // stored value, and so does a blank phone. FONECOBCLI passes 0 to FormataCampo and
                // CELCOBCLI passes 4.
                const QString v = f.asString();
                return display && !v.trimmed().isEmpty() ? FormataCampo(v.trimmed(), tipo) : v;
            });
    connect(btnPesquisa, &QPushButton::clicked, this, &TFrmClientes::btnPesquisaClick);
    // Changing the page is enough to show the record, because pgClienteChange then releases the
    // held details of the current customer.
    connect(grdClientes, &QTableView::doubleClicked, this, [this] { pgCliente->setCurrentWidget(tsDadosCadastrais); });
}

void TFrmClientes::montaRegistro()
{
    // The local helpers below create an editor, bind it to its field and register it in one call.
    // They capture one another by reference and are used within this method alone; a slot
    // connected here must not capture them, as they are gone when it runs.
    auto* lay = new QVBoxLayout(tsDadosCadastrais);
    Query* c = dmPrincipal->QrCliente;
    vinculoCliente = new TVinculoCampos(c, this);
    vinculoCliente->adiaEnquantoOculta(tsDadosCadastrais);

    // The label is filed under the field name in upper case, so "idStatus" is found as "IDSTATUS".
    // PintaRotulos and aoMarcarEmail look labels up this way; a label created without this helper
    // is never coloured by them.
    auto rotulo = [this](QWidget* pai, const QString& campo, const char* texto, QWidget* editor) {
        auto* l = new QLabel(QString::fromUtf8(texto), pai);
        l->setObjectName(QStringLiteral("lbl") + campo);
        l->setBuddy(editor);
        fRotulosCliente.insert(campo.toUpper(), l);
        return l;
    };
    // The one path for bound editors: it names the editor if needed, binds it, files it for
    // FocaCampo and installs the event filter that shows hints and restricts phone keys. The map
    // keeps one editor for a field, so binding a second one to the same field would replace the
    // first in it.
    auto liga = [this](QWidget* editor, const QString& campo) {
        if (editor->objectName().isEmpty())
            editor->setObjectName(QStringLiteral("edt") + campo);
        vinculoCliente->vincula(editor, campo);
        fEditoresCliente.insert(campo.toUpper(), editor);
        editor->installEventFilter(this);
    };
    auto texto = [&](QWidget* pai, const char* campo, int tamanho, bool maiusculas = true) {
        auto* e = new QLineEdit(pai);
        e->setMaxLength(tamanho);
        if (maiusculas)
            Maiusculas(e);
        liga(e, QString::fromLatin1(campo));
        return e;
    };
    auto mascara = [&](QWidget* pai, const char* campo, const char* m) {
        auto* e = new TEditMascara(QString::fromLatin1(m), pai);
        liga(e, QString::fromLatin1(campo));
        return e;
    };
    // With a null list the combo is still created and bound, just without rows to choose from.
    auto lookup = [&](QWidget* pai, const char* nome, const char* campo, Dataset* lista, const char* chave,
                      const char* textoLista) {
        auto* cb = NovoWidget<TLookupCombo>(pai, nome);
        if (lista)
            cb->setLista(lista, QString::fromLatin1(chave), QString::fromLatin1(textoLista));
        liga(cb, QString::fromLatin1(campo));
        return cb;
    };
    auto codigos = [&](QWidget* pai, const char* nome, const char* campo,
                       const QList<std::pair<const char*, const char*>>& itens) {
        auto* cb = NovoWidget<TComboCodigos>(pai, nome);
        for (const auto& [t, v] : itens)
            cb->adiciona(QString::fromUtf8(t), QString::fromLatin1(v));
        liga(cb, QString::fromLatin1(campo));
        return cb;
    };
    // May be null. The lookups below then receive null lists, so the page can be built without
    // this data module.
    TdmConsultasGerais* cg = dmConsultasGerais;

    // header
    auto* cab = new QGridLayout;
    edtCODCLI = texto(tsDadosCadastrais, "CODCLI", 20, false);
    edtCODCLI->setEnabled(false);
    cmbTIPO = lookup(tsDadosCadastrais, "cmbTIPO", "TIPO", cg ? cg->qryTipoCliente : nullptr, "CODTIPOCLIENTE", "DESCRICAO");
    cmbidStatus = lookup(tsDadosCadastrais, "cmbidStatus", "idStatus", dmPrincipal->qryStatusCliente, "ID", "DESCRICAO");
    btnStatus = NovoWidget<QPushButton>(tsDadosCadastrais, "btnStatus");
    btnStatus->setText(QStringLiteral("..."));
    auto* proxima = texto(tsDadosCadastrais, "proximaVisita", 6, false);
    cmbCODEMP = lookup(tsDadosCadastrais, "cmbCODEMP", "CODEMP", cg ? cg->qryEmpresa : nullptr, "CODEMP", "NOME");
    cmbCLIENTEEFET = codigos(tsDadosCadastrais, "cmbCLIENTEEFET", "CLIENTEEFET", {{"Sim", "S"}, {"Não", "N"}});
    cmbPOTENCIAL = codigos(tsDadosCadastrais, "cmbPOTENCIAL", "POTENCIAL", {});
    for (const TItemCombo& i : PotenciaisCompra)
        cmbPOTENCIAL->adiciona(i.Descricao, i.Valor);
    cmbPOTENCIAL->setEnabled(false); // computed by the database
    cmbTEMPERATURA = codigos(tsDadosCadastrais, "cmbTEMPERATURA", "TEMPERATURA", {});
    for (const TItemCombo& i : Temperaturas)
        cmbTEMPERATURA->adiciona(i.Descricao, i.Valor);
    chkATIVO = NovoWidget<TCheckTexto>(tsDadosCadastrais, "chkATIVO");
    chkATIVO->setText(QStringLiteral("Ativo"));
    liga(chkATIVO, QStringLiteral("ATIVO"));
    cmbFISJUR = lookup(tsDadosCadastrais, "cmbFISJUR", "FISJUR", dmPrincipal->memPessoa, "KEY", "DESCRICAO");
    // poe puts caption and editor in the next free columns and advances col. In row 0 "Código:"
    // takes column 0 and its edit 1, the status combo ends at 5, btnStatus takes 6, and "Dias"
    // lands in 9 after the visit interval in 7 and 8. col must return to 0 before the next row.
    int col = 0;
    auto poe = [&](int linha, const char* legenda, const QString& campo, QWidget* editor) {
        if (legenda)
            cab->addWidget(rotulo(tsDadosCadastrais, campo, legenda, editor), linha, col++);
        cab->addWidget(editor, linha, col++);
    };
    poe(0, "Código:", "CODCLI", edtCODCLI);
    poe(0, "Tipo:", "TIPO", cmbTIPO);
    poe(0, "Status:", "idStatus", cmbidStatus);
    cab->addWidget(btnStatus, 0, col++);
    poe(0, "Reagendar Visita a cada:", "proximaVisita", proxima);
    cab->addWidget(new QLabel(QStringLiteral("Dias"), tsDadosCadastrais), 0, col++);
    col = 0;
    poe(1, "Empresa:", "CODEMP", cmbCODEMP);
    poe(1, "Já é Cliente?", "CLIENTEEFET", cmbCLIENTEEFET);
    poe(1, "Potencial:", "POTENCIAL", cmbPOTENCIAL);
    poe(1, "Temperatura:", "TEMPERATURA", cmbTEMPERATURA);
    poe(1, "Pessoa:", "FISJUR", cmbFISJUR);
    cab->addWidget(chkATIVO, 1, col++);
    lay->addLayout(cab);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](QPushButton*& b, const char* nome, const char* legenda) {
        b = NovoWidget<QPushButton>(tsDadosCadastrais, nome);
        b->setText(QString::fromUtf8(legenda));
        b->setAutoDefault(false);
        botoes->addWidget(b);
    };
    botao(btnDocumentos, "btnDocumentos", "Documentos Diversos");
    botao(btnImprFicha, "btnImprFicha", "Impr. Ficha\nCadastral");
    botao(btnIndiceSatisfacao, "btnIndiceSatisfacao", "Índice Satisfação");
    botao(btnEnviarSMS, "btnEnviarSMS", "Enviar SMS");
    botao(btnEnviarEmail, "btnEnviarEmail", "Enviar E-Mail");
    botao(btnAjuda, "btnAjuda", "Ajuda");
    btnImprFicha->setEnabled(false);
    btnImprFicha->setToolTip(QStringLiteral("A ficha cadastral ainda não está disponível nesta versão."));
    navCliente = new TDBNavegador(TDBNavegador::Todos(), tsDadosCadastrais);
    navCliente->setObjectName(QStringLiteral("navCliente"));
    navCliente->setDataset(c);
    botoes->addStretch(1);
    botoes->addWidget(navCliente);
    lay->addLayout(botoes);

    // inner pages
    pgDados = NovoWidget<QTabWidget>(tsDadosCadastrais, "pgDados");
    auto* dados = NovoWidget<QWidget>(pgDados, "tsDados");
    auto* adicionais = NovoWidget<QWidget>(pgDados, "tsInformacoesAdicionais");
    pgDados->addTab(dados, QStringLiteral("Dados Cadastrais"));
    pgDados->addTab(adicionais, QStringLiteral("Informações Adicionais"));

    auto* g = new QGridLayout(dados);
    cmbCODVENDEDOR = lookup(dados, "cmbCODVENDEDOR", "CODVENDEDOR", cg ? cg->QVendedores : nullptr, "CODVENDEDOR",
                            "NOMEVENDEDOR");
    btnVendedor = NovoWidget<QPushButton>(dados, "btnVendedor");
    btnVendedor->setText(QStringLiteral("..."));
    btnVendedor->setEnabled(false); // the seller register is not part of this program yet
    btnVendedor->setToolTip(QStringLiteral("O cadastro de vendedores ainda não está disponível nesta versão."));
    cmbCODREGIAO = lookup(dados, "cmbCODREGIAO", "CODREGIAO", cg ? cg->qRegiao : nullptr, "CODREGIAO", "DESREGIAO");
    cmbCODCIDADE = lookup(dados, "cmbCODCIDADE", "CODCIDADE", cg ? cg->QCidade : nullptr, "CODIGO", "CIDADE");
    edtNOMECLI = texto(dados, "NOMECLI", 100);
    edtEMAILCOBCLI = texto(dados, "EMAILCOBCLI", 50, false);
    edtemailalt = texto(dados, "emailalt", 50, false);
    // textEdited fires for typing and not for setText, so the rewrite does not call itself, and an
    // address loaded from the record keeps its case until the user edits it.
    for (QLineEdit* e : {edtEMAILCOBCLI, edtemailalt})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toLower())
                e->setText(t.toLower());
        });
    chkPOSSUIEMAIL = NovoWidget<QCheckBox>(dados, "chkPOSSUIEMAIL");
    chkPOSSUIEMAIL->setText(QStringLiteral("Possui e-mail"));
    liga(chkPOSSUIEMAIL, QStringLiteral("POSSUIEMAIL"));
    auto* obsFicha = NovoWidget<QPlainTextEdit>(dados, "memOBSFICHALIMPA");
    obsFicha->setMaximumHeight(44);
    // Set by hand because the memos do not go through liga. The loop further down ties them to the
    // record, and as they are not in fEditoresCliente, FocaCampo does not find them.
    obsFicha->setProperty(PropriedadeCampo, QStringLiteral("OBSFICHALIMPA"));
    auto* fichaLimpa = NovoWidget<TCheckTexto>(dados, "chkFICHALIMPA");
    fichaLimpa->setText(QStringLiteral("Ficha Limpa"));
    liga(fichaLimpa, QStringLiteral("FICHALIMPA"));
    auto* latPos = NovoWidget<QComboBox>(dados, "cmbLATPOS");
    latPos->addItems({QStringLiteral("N"), QStringLiteral("S")});
    auto* longPos = NovoWidget<QComboBox>(dados, "cmbLONGPOS");
    longPos->addItems({QStringLiteral("W"), QStringLiteral("E")});
    liga(latPos, QStringLiteral("LATPOS"));
    liga(longPos, QStringLiteral("LONGPOS"));
    auto* padrao = NovoWidget<QCheckBox>(dados, "chkENDERECOPADRAO");
    padrao->setText(QStringLiteral("Padrão"));
    liga(padrao, QStringLiteral("ENDERECOPADRAO"));
    auto* recSms = NovoWidget<TCheckTexto>(dados, "chkRECSMS");
    recSms->setText(QStringLiteral("Permite enviar SMS"));
    liga(recSms, QStringLiteral("RECSMS"));
    auto* migracao = NovoWidget<TCheckTexto>(dados, "chkPERMMIGRACAO");
    migracao->setText(QStringLiteral("Permite alterar vendedor na migração"));
    liga(migracao, QStringLiteral("PERMMIGRACAO"));
    QWidget* fone = mascara(dados, "FONECOBCLI", "(00)0000-0000;_");
    QWidget* fone2 = mascara(dados, "FONECOMCOBCLI", "(00)0000-0000;_");
    QWidget* celular = mascara(dados, "CELCOBCLI", "(00)00000-0000;_");
    QWidget* cpf = mascara(dados, "CPF", "000.000.000-00;_");
    QWidget* cnpj = mascara(dados, "CNPJ", "00.000.000/0000-00;_");
    // aplicaEdicaoAutomatica switches these editors between typing and read-only. The connection
    // below repeats that whenever the binding changes its automatic editing, so a new editor with
    // the same rule only has to join this list.
    fEditoresSomenteLeitura = {cmbTIPO, fone, fone2, celular, cpf, cnpj};
    connect(vinculoCliente, &TVinculoCampos::edicaoAutomaticaAlterada, this, &TFrmClientes::aplicaEdicaoAutomatica);
    for (QWidget* e : {fone, fone2, celular})
        e->installEventFilter(this);

    // One cell of the form. A null legenda means no label, and then campo is not used either,
    // since the editor was already bound when it was created.
    struct Linha {
        const char* legenda;
        const char* campo;
        QWidget* editor;
    };
    const QList<QList<Linha>> linhas = {
        {{"Vendedor:", "CODVENDEDOR", cmbCODVENDEDOR}, {nullptr, nullptr, btnVendedor}, {"Região:", "CODREGIAO", cmbCODREGIAO}},
        {{"Nome:", "NOMECLI", edtNOMECLI}},
        {{"End.:", "ENDCOBCLI", texto(dados, "ENDCOBCLI", 150)}, {"Bairro:", "BAIRROCOBCLI", texto(dados, "BAIRROCOBCLI", 50)}},
        {{"Fone:", "FONECOBCLI", fone}, {"Fone2:", "FONECOMCOBCLI", fone2}, {"Celular:", "CELCOBCLI", celular}},
        {{"CPF:", "CPF", cpf}, {"RG:", "RG", texto(dados, "RG", 15)}, {"CNPJ:", "CNPJ", cnpj}, {"IE:", "IE", texto(dados, "IE", 20)}},
        {{"E-mail:", "EMAILCOBCLI", edtEMAILCOBCLI}, {nullptr, nullptr, edtemailalt}, {nullptr, nullptr, chkPOSSUIEMAIL}},
        {{"Data Cad:", "DATACADASTRO", texto(dados, "DATACADASTRO", 10, false)},
         {"CEP:", "CEPCOBCLI", mascara(dados, "CEPCOBCLI", "00000-000;_")},
         {"Município:", "CODCIDADE", cmbCODCIDADE},
         {"Cx. Postal:", "CXPOSTALCOBCLI", texto(dados, "CXPOSTALCOBCLI", 20)}},
        {{"Dt. Nasc:", "DATANASC", texto(dados, "DATANASC", 10, false)},
         {"Fidelizado à Marca:", "IDMARCAFID",
          lookup(dados, "cmbIDMARCAFID", "IDMARCAFID", cg ? cg->QMarcas : nullptr, "ID", "MARCA")},
         {nullptr, nullptr, fichaLimpa}, {nullptr, nullptr, obsFicha}},
        {{"Contato:", "CONTATOCLI", texto(dados, "CONTATOCLI", 50)},
         {"Cargo:", "CARGOCONTATOCLI", texto(dados, "CARGOCONTATOCLI", 50)},
         {"Celular:", "CELCONTATOCLI", mascara(dados, "CELCONTATOCLI", "(00)00000-0000;_")},
         {"Fone:", "FONECONTATOCLI", mascara(dados, "FONECONTATOCLI", "(00)0000-0000;_")}},
        {{"Cód. Cli. ERP:", "CODCLIERP", texto(dados, "CODCLIERP", 10, false)},
         {"Lat:", "LATPOS", latPos}, {nullptr, nullptr, texto(dados, "LATGRAU", 2, false)},
         {nullptr, nullptr, texto(dados, "LATMIN", 2, false)}, {nullptr, nullptr, texto(dados, "LATSEC", 8, false)},
         {"Long: ", "LONGPOS", longPos}, {nullptr, nullptr, texto(dados, "LONGGRAU", 2, false)},
         {nullptr, nullptr, texto(dados, "LONGMIN", 2, false)}, {nullptr, nullptr, texto(dados, "LONGSEC", 8, false)}},
        {{nullptr, nullptr, padrao}, {nullptr, nullptr, recSms}, {nullptr, nullptr, migracao}},
    };
    // Each entry takes two grid columns, label then editor, and the label column stays empty when
    // there is no caption. In row 0 "Vendedor:" is at 0 and its combo at 1, column 2 is empty,
    // btnVendedor is at 3, "Região:" at 4 and its combo at 5. A row with a single entry, such as
    // the name, stretches its editor over 12 columns.
    for (int l = 0; l < linhas.size(); ++l) {
        int coluna = 0;
        for (const Linha& e : linhas[l]) {
            if (e.legenda)
                g->addWidget(rotulo(dados, QString::fromLatin1(e.campo), e.legenda, e.editor), l, coluna);
            ++coluna;
            const bool largo = linhas[l].size() == 1;
            g->addWidget(e.editor, l, coluna, 1, largo ? 12 : 1);
            ++coluna;
        }
    }
    // memos edit their field through a plain binding of their text
    auto* ga = new QFormLayout(adicionais);
    // An empty caption still creates a label, so REFCOM2 and REFCOM3 are filed in fRotulosCliente
    // like the other fields.
    for (const auto& [legenda, campo] : QList<std::pair<const char*, const char*>>{
             {"Referências Comerciais:", "REFCOM1"}, {"", "REFCOM2"}, {"", "REFCOM3"}, {"Hobby:", "HOBBY"},
             {"Incentivado por:", "NOMEINCENTIVADO"}}) {
        QLineEdit* e = texto(adicionais, campo, 100);
        ga->addRow(rotulo(adicionais, QString::fromLatin1(campo), legenda, e), e);
    }
    auto* obs = NovoWidget<QPlainTextEdit>(adicionais, "memObservacoes");
    obs->setProperty(PropriedadeCampo, QStringLiteral("Observacoes"));
    ga->addRow(rotulo(adicionais, QStringLiteral("Observacoes"), "Observações diversas:", obs), obs);
    auto* categoria = lookup(adicionais, "cmbCODCATEGORIA", "CODCATEGORIA", cg ? cg->qryCliIndicaCategoria : nullptr,
                             "CODCATEGORIA", "CATEGORIA");
    ga->addRow(rotulo(adicionais, QStringLiteral("CODCATEGORIA"), "Cat.:", categoria), categoria);
    // the two memos: the field follows the text, the text the record
    for (QPlainTextEdit* memo : {obs, obsFicha}) {
        memo->installEventFilter(this);
        // Writes towards the record. textChanged also fires when carrega fills the memo, and the
        // focus test tells the two apart; without it, moving to another customer would put that
        // record in edit mode.
        connect(memo, &QPlainTextEdit::textChanged, this, [memo, c] {
            if (!memo->hasFocus() || !c->active())
                return;
            const QString campo = campoDe(memo);
            ExecutaAcaoDataset([&] {
                // Equal text must not start an edit, or the record would count as changed although
                // nothing differs.
                if (c->field(campo).asString() == memo->toPlainText())
                    return;
                // A field can be set only while the dataset is editing. With no customer at all
                // the first character starts a new record; otherwise it edits the current one.
                if (!c->editing())
                    c->isEmpty() ? c->insert() : c->edit();
                c->field(campo).setValue(memo->toPlainText());
            });
        });
        // Writes towards the memo. It stands back while the memo has focus, because the user's own
        // typing changes the dataset state, and setPlainText would then move the cursor and drop
        // the undo history. A closed or empty dataset gives a blank memo.
        auto carrega = [memo, c] {
            if (memo->hasFocus())
                return;
            const QString t = c->active() && !c->isEmpty() ? c->field(campoDe(memo)).asString() : QString();
            if (memo->toPlainText() != t)
                memo->setPlainText(t);
        };
        // The memo is the context object, so these connections end with it, although the dataset
        // belongs to the data module and stays.
        connect(c, &Dataset::currentChanged, memo, carrega);
        connect(c, &Dataset::stateChanged, memo, carrega);
        connect(c, &Dataset::resetDone, memo, carrega);
    }

    auto* corpo = NovoWidget<QSplitter>(tsDadosCadastrais, "splRegistro");
    corpo->setOrientation(Qt::Vertical);
    corpo->addWidget(NovaRolagem(pgDados, "sbDados"));
    lay->addWidget(corpo, 1);

    connect(btnStatus, &QPushButton::clicked, this, &TFrmClientes::btnStatusClick);
    connect(btnVendedor, &QPushButton::clicked, this, &TFrmClientes::btnVendedorClick);
    connect(btnEnviarSMS, &QPushButton::clicked, this, &TFrmClientes::btnEnviarSMSClick);
    connect(btnDocumentos, &QPushButton::clicked, this, [this] {
        Query* c = dmPrincipal->QrCliente;
        if (c->active() && !c->isEmpty())
            MostraDocumentosCliente(this, c->field(QStringLiteral("CODCLI")).asInt());
    });
    connect(btnEnviarEmail, &QPushButton::clicked, this, &TFrmClientes::btnEnviarEmailClick);
    connect(btnAjuda, &QPushButton::clicked, this, &TFrmClientes::btnAjudaClick);
    connect(btnIndiceSatisfacao, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Adicionar Pesquisa Avulsa"), this, [this] {
            if (!dmPrincipal->QrCliente->active() || dmPrincipal->QrCliente->isEmpty()) {
                Aviso(QStringLiteral("Não há registros para gerar Pesquisa."));
                return;
            }
            ExecutaAcaoDataset([this] { MostraLancaIndice(this, dmPrincipal->QrCliente, 1); });
        });
        QAction* porCliente = menu.addAction(QStringLiteral("Índice de Satisfação por Cliente"));
        porCliente->setEnabled(false);
        porCliente->setToolTip(QStringLiteral("A consulta do índice de satisfação ainda não está disponível nesta versão."));
        menu.exec(QCursor::pos());
    });
    // The combo also changes when another record is loaded, so nothing is done unless the user is
    // editing. During an edit the person type affects the field levels and the required labels,
    // which are redone in the same order as in showEvent.
    connect(cmbFISJUR, &TLookupCombo::valorAlterado, this, [this] {
        if (!dmPrincipal->QrCliente->editing())
            return;
        dmPrincipal->AplicaNiveisCamposCliente();
        dmPrincipal->LabelsCamposObrigatoriosCliente();
    });
    connect(chkPOSSUIEMAIL, &QCheckBox::toggled, this, &TFrmClientes::aoMarcarEmail);
    connect(cmbCODREGIAO, &TLookupCombo::valorAlterado, this, &TFrmClientes::aoEscolherRegiao);
    // Inserting closes the detail queries, so that the previous customer's equipment, properties,
    // banks and interests do not stay on screen under the new record.
    connect(navCliente, &TDBNavegador::ButtonClick, this, [this](int botao) {
        if (botao == TDBNavegador::nbInsert)
            for (Query* q : {dmPrincipal->qryEquipamento, dmPrincipal->qryCultura, dmPrincipal->qryPropriedade,
                             dmPrincipal->qrBanco, dmPrincipal->qryEquipAcessorios, dmPrincipal->qrInteresseCli})
                q->close();
    });
    // After an insert the detail pages go to index 1 without a notice, and the type list opens as
    // the first thing to fill in.
    connect(navCliente, &TDBNavegador::AcaoConcluida, this, [this](int botao) {
        if (botao == TDBNavegador::nbInsert) {
            SetPGCsInclusao(false);
            cmbTIPO->setFocus();
            cmbTIPO->showPopup();
            return;
        }
        // The record is read again after it is saved, cancelled or refreshed. If it is still being
        // edited, for instance because the post did not go through, it is left alone so the typed
        // values are kept.
        if (botao == TDBNavegador::nbPost || botao == TDBNavegador::nbCancel || botao == TDBNavegador::nbRefresh)
            ExecutaAcaoDataset([] {
                if (!dmPrincipal->QrCliente->editing() && dmPrincipal->QrCliente->active())
                    dmPrincipal->QrCliente->refresh();
            });
    });
}

void TFrmClientes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when the window is restored
    // after being minimised. Carrying on would reopen the queries and reset the focus and dates in
    // the middle of work.
    if (event->spontaneous())
        return;
    // Fits the constructor's 1280 by 860 into the usable screen: with 1366 by 728 available, the
    // width stays 1280 and the height becomes 728.
    if (const QScreen* tela = screen()) {
        const QRect area = tela->availableGeometry();
        if (width() > area.width() || height() > area.height())
            resize(std::min(width(), area.width()), std::min(height(), area.height()));
    }
    ExecutaAcaoDataset([this] {
        if (dmConsultasGerais)
            dmConsultasGerais->CarregaComboCampoCliente(this);
        // The customer query is opened before the field levels and labels are applied to it.
        ativaQueries(true);
        dmPrincipal->AplicaNiveisCamposCliente();
        dmPrincipal->LabelsCamposObrigatoriosCliente();
        AplicaCamposObrigatorios(*dmPrincipal->qrBanco, QStringLiteral("TABCLIENTEBANCO"));
        if (dmConsultasGerais) {
            Query* bancos = dmConsultasGerais->qryBancos;
            // The query is closed before its macro is changed and reopened afterwards, so the new
            // condition takes effect and the bank list holds rows with ATIVO = 1.
            bancos->close();
            bancos->macro(QStringLiteral("MACROPESQUISA")).setValue(QStringLiteral(" AND ATIVO = 1"));
            bancos->open();
            dmConsultasGerais->qryTipoCliente->close();
            dmConsultasGerais->qryTipoCliente->open();
        }
    });
    if (pgCliente->currentWidget() == tsLista)
        edtPesquisa->setFocus();
    else
        edtNOMECLI->setFocus();
    aplicaEdicaoAutomatica();
    // The service period starts as the last year. Opening the services page narrows it to the last
    // 30 days.
    const QDate hoje = QDate::currentDate();
    dtServicoIni->setDate(hoje.addYears(-1));
    dtServicoFim->setDate(hoje);
}

// Opens or closes the customer query and its details together. It runs when the form is shown, on
// each return to the list page, and with false on closing. The customer query is prepared first,
// since the later steps depend on its page, its rows and the hold on the details.
void TFrmClientes::ativaQueries(bool state)
{
    TdmPrincipal& d = *dmPrincipal;
    Query* c = d.QrCliente;
    if (state) {
        c->close();
        // A code above zero limits the query to that customer; zero binds null, meaning no
        // customer was asked for.
        c->param(QStringLiteral("CODCLI")).setValue(fCodCliFiltro > 0 ? QVariant(fCodCliFiltro) : QVariant());
        // When this changes the page, pgClienteChange runs at once and releases the details. It
        // therefore has to come before the hold is read below, or the requested customer would
        // open without them.
        if (fCodCliFiltro > 0)
            pgCliente->setCurrentWidget(tsDadosCadastrais);
    }
    // One rule for the opening and the search: inactive customers only for a user who may see the
    // box and ticks it; a customer asked for by code is shown as it is.
    Macro& macro = c->macro(QStringLiteral("MACROPESQUISA"));
    if (fCodCliFiltro > 0 || (chkInativos->isVisibleTo(this) && chkInativos->isChecked())) {
        macro.setActive(false);
    } else {
        // The macro keeps its last value, which may be the condition of a search, so it is set
        // again before being switched on.
        macro.setValue(CondicaoClientesAtivos());
        macro.setActive(true);
    }
    c->setActive(state);
    // held details open when a record page is shown
    const bool detalhes = !state || !d.DetalhesClienteAdiados();
    // This query follows the state even while the details are held. qryEquipAcessorios is closed
    // here but not opened.
    d.qryAcessorios->setActive(state);
    if (!state)
        d.qryEquipAcessorios->close();
    // detalhes is true on every closing, so details opened earlier are closed even if they are
    // held now. On opening it is true only when they are not held.
    if (detalhes)
        d.qryEquipamento->setActive(state);
    // The company's SEGMENTO decides whether properties and cultures exist on this screen. If the
    // company query is closed or the company is not found, the lookup counts as no match: the
    // panel is hidden and both queries are closed.
    const bool segmento3 = dmConsultasGerais && dmConsultasGerais->qryEmpresa->active() &&
        dmConsultasGerais->qryEmpresa->lookup(QStringLiteral("CODEMP"), {gCodEmpresa}, QStringLiteral("SEGMENTO")).toInt() == 3;
    pnlPropCultura->setEnabled(segmento3);
    pnlPropCultura->setVisible(segmento3);
    if (segmento3) {
        if (detalhes) {
            d.qryPropriedade->setActive(state);
            d.qryCultura->setActive(state);
        }
        // The request for a new property counts once. The flag is cleared before the append, so a
        // later call, such as a return to the list page, does not add another row. With no
        // customer found it is dropped without adding anything.
        if (state && gNewProp) {
            gNewProp = false;
            if (!c->isEmpty()) {
                pgcPropriedade->setCurrentIndex(0);
                d.qryPropriedade->append();
            }
        }
    } else {
        d.qryPropriedade->close();
        d.qryCultura->close();
    }
    // Set even while the details are held, so the parameter is in place when the query opens
    // later.
    if (state)
        d.qrInteresseCli->param(QStringLiteral("STATUS")).setValue(QStringLiteral("A"));
    if (detalhes) {
        d.qrBanco->setActive(state);
        d.qrInteresseCli->setActive(state);
    }
    if (state && !c->isEmpty())
        c->first();
}

// Restores the user's last search field and criterion. Both lists are filled before their value is
// set, because a combo without rows cannot keep a selection.
void TFrmClientes::configurarFramePesquisa()
{
    if (dmConsultasGerais)
        ExecutaAcaoDataset([] { dmConsultasGerais->CarregaComboCampoCliente(nullptr); });
    cmbCampos->setValor(dmConexoes->DefineConfiguracao(Configuracoes::BUSCACLI_CMP, gCodUsuario));
    PreencheComboOpcoesPesquisa(cmbCriterio);
    // The fallback of -1 leaves the criterion unselected when the stored text is not a number, and
    // btnPesquisaClick then asks the user to choose one.
    cmbCriterio->setCurrentIndex(
        TextoParaInteiro(dmConexoes->DefineConfiguracao(Configuracoes::BUSCACLI_CRI, gCodUsuario), -1));
}

// Runs the search on the list page. Field and criterion must both be chosen; otherwise the user is
// told, the missing combo opens and the current list stays as it is.
void TFrmClientes::btnPesquisaClick()
{
    if (cmbCampos->valor().isNull()) {
        Aviso(QStringLiteral("Defina o campo que deseja buscar."));
        cmbCampos->setFocus();
        cmbCampos->showPopup();
        return;
    }
    if (cmbCriterio->currentIndex() < 0) {
        Aviso(QStringLiteral("Defina o critério da busca."));
        cmbCriterio->setFocus();
        cmbCriterio->showPopup();
        return;
    }
    Query* c = dmPrincipal->QrCliente;
    try {
        // the columns the field list offers, and only those
        QStringList campos;
        // With no data module or a closed field list, campos stays empty and is passed on like
        // that.
        if (Query* lista = dmConsultasGerais ? dmConsultasGerais->qCamposPesquisaCliente : nullptr; lista && lista->active())
            for (int i = 0; i < lista->recordCount(); ++i)
                campos << lista->valueAt(i, lista->field(QStringLiteral("COLUMN_NAME")).index()).toString();
        const bool inativos = chkInativos->isVisibleTo(this) && chkInativos->isChecked();
        // The condition is built before the query is closed, so an exception raised while building
        // it leaves the current list on screen.
        const TPesquisaCliente p = MontaPesquisaCliente(campos, cmbCampos->valor().toString(),
                                                        cmbCriterio->currentIndex(), edtPesquisa->text(), inativos);
        c->close();
        // A search replaces a request for one customer. If the code stayed bound, the result would
        // be limited to that customer, and a later ativaQueries would go back to it.
        fCodCliFiltro = 0;
        c->param(QStringLiteral("CODCLI")).setValue(QVariant());
        Macro& macro = c->macro(QStringLiteral("MACROPESQUISA"));
        macro.setValue(p.condicao);
        macro.setActive(true);
        for (auto it = p.parametros.cbegin(); it != p.parametros.cend(); ++it)
            c->param(it.key()).setValue(it.value());
        c->open();
    } catch (const RIZAVADOVuveduduz& e) {
        // This exception type brings a message fit for the user and is shown as a notice; any
        // other is reported as an error during the search.
        Aviso(e.Message());
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Erro durante a pesquisa"), e);
    }
}

// Serves all widgets that installed this form as filter: the bound editors, the memos and the
// search box. Returning true swallows the event; whatever is not handled goes on to QDialog.
bool TFrmClientes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The hint is the tooltip or, without one, the status tip. Entering a widget that has no
        // field, such as the search box, clears the panel.
        const QString campo = campoDe(watched);
        QString dica;
        if (!campo.isEmpty())
            if (auto* w = qobject_cast<QWidget*>(watched))
                dica = w->toolTip().isEmpty() ? w->statusTip() : w->toolTip();
        if (auto* l = StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Painel0")))
            l->setText(dica);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Both Enter keys start the search, and the event ends here so the dialog does not act on
        // it as well.
        if (watched == edtPesquisa && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            btnPesquisaClick();
            return true;
        }
        const QString campo = campoDe(watched).toUpper();
        // Phone editors take digits and a few control keys. "7" passes, "a" is swallowed, and F2
        // passes because it carries no text, as do keys such as Shift.
        if (campo == u"FONECOBCLI" || campo == u"FONECOMCOBCLI" || campo == u"CELCOBCLI") {
            const bool digito = k->text().size() == 1 && k->text()[0].isDigit();
            const bool controle = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Escape ||
                                  k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
                                  k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->text().isEmpty();
            if (!digito && !controle)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmClientes::pgClienteChange(int)
{
    QWidget* pagina = pgCliente->currentWidget();
    // The hold is updated before the page's own work, because ativaQueries reads it in the list
    // branch: leaving the list releases the details, returning to it holds them.
    ExecutaAcaoDataset([this, pagina] { dmPrincipal->AdiaDetalhesCliente(pagina == tsLista); });
    if (pagina == tsDadosCadastrais) {
        aplicaEdicaoAutomatica();
    } else if (pagina == tsLista) {
        // Going back to the list drops the request for one customer, and ativaQueries puts its own
        // condition in place of the last search. Without the reset it would also switch straight
        // back to the record page.
        fCodCliFiltro = 0;
        ExecutaAcaoDataset([this] { ativaQueries(true); });
        edtPesquisa->setFocus();
    } else if (pagina == tsPecas) {
        const QDate hoje = QDate::currentDate();
        // Each visit to this page resets the period to the last 30 days before loading, and the
        // services page does the same with its own dates.
        dtPecaIni->setDate(hoje.addDays(-30));
        dtPecaFim->setDate(hoje);
        AtualizaPecasClick();
    } else if (pagina == tsServicos) {
        const QDate hoje = QDate::currentDate();
        dtServicoIni->setDate(hoje.addDays(-30));
        dtServicoFim->setDate(hoje);
        AtualizaServicosClick();
    }
}

// The type combo and the phone, CPF and CNPJ edits take typing only while the record edits
// automatically.
void TFrmClientes::aplicaEdicaoAutomatica()
{
    const bool somenteLeitura = !vinculoCliente->edicaoAutomatica();
    for (QWidget* e : std::as_const(fEditoresSomenteLeitura)) {
        // The list mixes line edits and lookup combos, and each has its own setReadOnly. Read-only
        // is used instead of disabling, so the text can still be selected and the editor still
        // gets focus.
        if (auto* l = qobject_cast<QLineEdit*>(e))
            l->setReadOnly(somenteLeitura);
        else if (auto* c = qobject_cast<TLookupCombo*>(e))
            c->setReadOnly(somenteLeitura);
    }
}

// Runs on every change of the box, including one made by loading a record. It changes how the two
// address editors look and respond, but leaves the stored addresses as they are.
void TFrmClientes::aoMarcarEmail()
{
    const bool tem = chkPOSSUIEMAIL->isChecked();
    for (QLineEdit* e : {edtEMAILCOBCLI, edtemailalt}) {
        e->setEnabled(tem);
        e->setStyleSheet(tem ? QString() : QStringLiteral("QLineEdit { background: #d4d0c8; }"));
    }
    if (QLabel* l = fRotulosCliente.value(QStringLiteral("EMAILCOBCLI"))) {
        // Without e-mail the label returns to black, since an address that cannot be typed should
        // not be marked as required. With e-mail the usual rule for required fields decides the
        // colour.
        if (tem)
            DestacaRotuloObrigatorio(*dmPrincipal->QrCliente, QStringLiteral("EMAILCOBCLI"), l);
        else
            l->setStyleSheet(QStringLiteral("color: black;"));
    }
}

// Proposes the region's seller for the customer. The combo also changes while records are being
// browsed, so nothing happens unless the customer is being edited; otherwise moving through the
// list would try to write the seller.
void TFrmClientes::aoEscolherRegiao()
{
    Query* c = dmPrincipal->QrCliente;
    if (!c->editing() || !dmConsultasGerais || cmbCODREGIAO->valor().isNull())
        return;
    Field& vendedor = c->field(QStringLiteral("CODVENDEDOR"));
    if (vendedor.readOnly()) {
        Aviso(QStringLiteral("Vendedor não pode ser alterado pois a informação está definida como somente leitura"));
        return;
    }
    const QVariant v = dmConsultasGerais->qRegiao->lookup(QStringLiteral("CODREGIAO"), {cmbCODREGIAO->valor()},
                                                          QStringLiteral("CODVENDEDOR"));
    // A region without a seller leaves the customer's present seller in place.
    if (!v.isNull())
        vendedor.setValue(v);
}

// Sends the four detail page controls to index 1, with or without a notice. Their signals are
// blocked because PageControlChangeInc calls this method in reaction to a page change and must not
// be started again by the correction.
void TFrmClientes::SetPGCsInclusao(bool Avisar)
{
    if (Avisar)
        Aviso(QStringLiteral("O cliente está em modo inclusão/edição. Para incluir informações adicionais é "
                             "necessário primeiro gravar o cliente."));
    for (QTabWidget* p : {pgcPropriedade, pgcCultura, pgcEquipamento, pgcBanco}) {
        const QSignalBlocker b(p);
        p->setCurrentIndex(1);
    }
}

// Checks all four page controls whichever one changed. While the customer is being edited, index 0
// of each is refused, and indexes 3 and 4 of the equipment pages too: equipment page 2 is
// accepted, while page 3 shows the notice and returns all four to index 1. Details depend on a
// customer already saved.
void TFrmClientes::PageControlChangeInc()
{
    if (dmPrincipal->QrCliente->editing()) {
        const int eq = pgcEquipamento->currentIndex();
        if (pgcPropriedade->currentIndex() == 0 || pgcCultura->currentIndex() == 0 || eq == 0 || eq == 3 ||
            eq == 4 || pgcBanco->currentIndex() == 0) {
            SetPGCsInclusao(true);
            return;
        }
    }
    // Reached when the page is allowed. These two pages show data that is brought up to date when
    // they are opened.
    if (pgcBanco->currentIndex() == 2)
        ExecutaAcaoDataset([] { dmPrincipal->qryClienteProj->refresh(); });
    if (pgcEquipamento->currentIndex() == 4)
        mostraInteresseEditavel();
}

// The query is reopened on each call, so a person registered since the last one is counted.
// btnEnviarEmailClick uses the answer to decide whether to offer a menu.
bool TFrmClientes::ExisteResponsavelEmailCadPend()
{
    if (!dmConsultasGerais)
        return false;
    Query* q = dmConsultasGerais->qryRespCadastro;
    q->close();
    q->open();
    return !q->isEmpty();
}

// ---- commands of the record ----

QAction* AcaoMenuPrincipal(const char* nome)
{
    // Searches the top-level windows for an action by object name and returns the first found, or
    // null when there is no application object or no such action.
    if (!qApp)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = w->findChild<QAction*>(QString::fromLatin1(nome)))
            return a;
    return nullptr;
}

bool AcaoPermitida(const char* nome)
{
    // Permission is read from the state of the menu action: it must exist, be visible and be
    // enabled. An unknown name therefore counts as not permitted.
    const QAction* a = AcaoMenuPrincipal(nome);
    return a && a->isVisible() && a->isEnabled();
}

void TFrmClientes::btnStatusClick()
{
    if (!AcaoPermitida("actOpenStatusCliente")) {
        Informa(kSemPermissao);
        return;
    }
    {
        // The inner block destroys the dialog before the lists are refreshed. Both status queries
        // are then read again so the combos show what was changed in it.
        TfrmCadStatusVisita cadastro(this);
        cadastro.exec();
    }
    ExecutaAcaoDataset([] {
        dmPrincipal->qryStatusCliente->refresh();
        if (dmConsultasGerais)
            dmConsultasGerais->qStatus->refresh();
    });
}

void TFrmClientes::btnVendedorClick()
{
    if (!AcaoPermitida("actOpenVendedor"))
        Informa(kSemPermissao);
}

void TFrmClientes::btnEnviarSMSClick()
{
    Query* c = dmPrincipal->QrCliente;
    if (!c->active() || c->isEmpty())
        return;
    // The customer must have agreed to messages: anything but "S", an empty value included, stops
    // here.
    if (c->field(QStringLiteral("RECSMS")).asString() != u"S") {
        Informa(QStringLiteral("Este cliente não está autorizado a receber SMS"));
        return;
    }
    ExecutaAcaoDataset([c] {
        // The window has no owner and is shown without blocking. Criticas is set to zero first, so
        // a value above zero after the insertion concerns this customer's number; the window opens
        // even then, and another number can be entered.
        TFrmEnviaSMS* sms = TFrmEnviaSMS::Cria(nullptr);
        sms->Criticas = 0;
        sms->InsereClienteTelefone(c->field(QStringLiteral("CODCLI")).asInt(),
                                   c->field(QStringLiteral("NOMECLI")).asString(),
                                   c->field(QStringLiteral("CELCOBCLI")).asString());
        if (sms->Criticas > 0)
            Aviso(QStringLiteral("Alguns números de telefones são inválidos e não foram adicionados a lista"));
        sms->show();
        sms->raise();
    });
}

// With nobody responsible for the register there is a single choice, so the message to the
// customer opens directly without a menu.
void TFrmClientes::btnEnviarEmailClick()
{
    if (!ExisteResponsavelEmailCadPend()) {
        EnviaEmailCliente();
        return;
    }
    QMenu menu(this);
    menu.addAction(QStringLiteral("Enviar e-mail para o cliente"), this, &TFrmClientes::EnviaEmailCliente);
    menu.addAction(QStringLiteral("Enviar e-mail para um responsável solicitando alteração de cadastro"), this,
                   &TFrmClientes::EnviaEmailResponsavel);
    menu.exec(QCursor::pos());
}

void TFrmClientes::EnviaEmailCliente()
{
    Query* c = dmPrincipal->QrCliente;
    if (!c->active() || c->isEmpty())
        return;
    ExecutaAcaoDataset([this, c] {
        TfrmNovoEmail email(this, false, false);
        email.AdicionarDestinatario(c->field(QStringLiteral("CODCLI")).asInt(), false, QStringLiteral("P"));
        email.exec();
    });
}

void TFrmClientes::EnviaEmailResponsavel()
{
    Query* c = dmPrincipal->QrCliente;
    if (!c->active() || c->isEmpty() || !dmConsultasGerais)
        return;
    Query* r = dmConsultasGerais->qryRespCadastro;
    ExecutaAcaoDataset([&] {
        // Read again although the menu was offered on the same query, as the list may have changed
        // in between. If it is empty now, the user gets a notice and no message opens.
        r->close();
        r->open();
        if (r->isEmpty()) {
            Aviso(QStringLiteral("Não há usuários responsáveis pela alteração de informações do cadastro do cliente.") +
                  u'\r' + QStringLiteral("Favor contatar o administrador do sistema"));
            return;
        }
        TfrmNovoEmail email(this, true, false);
        for (r->first(); !r->eof(); r->next())
            email.AdicionarDestinatarioManual(r->field(QStringLiteral("NOMECOMPUSU")).asString(),
                                              r->field(QStringLiteral("EMAIL")).asString(), true, QStringLiteral("P"));
        email.setAssunto(QStringLiteral("[Corvane] Solicitação de alteração de cadastro de cliente!"));
        // The sender label is split at "<": "Nome <endereco>" gives "Nome" and "endereco" once the
        // ">" and the blanks are removed. Without a "<" the address stays empty, and an empty name
        // is replaced by gNomeUsuario.
        const QStringList remetente = email.lblRemetente->text().split(u'<');
        const QString nome = remetente.value(0).trimmed().isEmpty() ? gNomeUsuario : remetente.value(0).trimmed();
        const QString endereco = remetente.value(1).remove(u'>').trimmed();
        // The text ends with the heading for the requested changes, so the user can write them
        // below it in the dialog opened next.
        email.setMensagem({QStringLiteral("<<< Esta é uma mensagem automática, favor não responder >>>"), QString(),
                           QStringLiteral("Prezado (a)(s),"),
                           QStringLiteral("Um usuário do Corvane solicita uma ou mais alterações no cadastro de um cliente."),
                           QString(), QStringLiteral("Nome do usuário: ") + nome,
                           QStringLiteral("E-mail para contato: ") + endereco, QString(),
                           QStringLiteral("O cliente a ter suas informações alteradas é:"),
                           c->field(QStringLiteral("CODCLI")).asString() + QStringLiteral(" - ") +
                               c->field(QStringLiteral("NOMECLI")).asString() + u'.',
                           QString(), QStringLiteral("As seguintes alterações são necessárias:")});
        email.exec();
    });
}

void TFrmClientes::btnAjudaClick()
{
    AbreAjuda(QStringLiteral("cadcli.html"));
}

// ---- closing ----

bool TFrmClientes::podeFechar()
{
    // Closing is held back only when a bank is mandatory, the customer was updated and there is a
    // current record. Someone who just looked around can leave freely.
    TdmPrincipal& d = *dmPrincipal;
    Query* c = d.QrCliente;
    if (!d.BancoObrigatorio() || !d.AtualizouCliente || !c->active() || c->isEmpty())
        return true;
    // Starts as false, so if the check ends before the assignment the user is not kept in the
    // form. A bank row being inserted counts as a bank, while a closed bank query counts as none.
    bool semBanco = false;
    ExecutaAcaoDataset([&] {
        semBanco = !d.qrBanco->active() || (d.qrBanco->isEmpty() && d.qrBanco->state() != DatasetState::Insert);
    });
    if (!semBanco)
        return true;
    Aviso(QStringLiteral("Cliente deve possuir ao menos um banco cadastrado."));
    InsereDetalhe(TDetalheCliente::Banco);
    return false;
}

// Every way out (the window's close, Esc, a caller's accept) passes here.
void TFrmClientes::done(int r)
{
    // Returning without calling QDialog::done keeps the dialog open, whichever way the user tried
    // to leave it.
    if (!podeFechar())
        return;
    // ativaQueries sets and may switch on the search macro even when closing, so the macro is
    // switched off after it and not before.
    ExecutaAcaoDataset([this] {
        ativaQueries(false);
        dmPrincipal->QrCliente->macro(QStringLiteral("MACROPESQUISA")).setActive(false);
        dmPrincipal->QrCliente->clearFilter();
        dmPrincipal->QrCliente->close();
        dmPrincipal->AdiaDetalhesCliente(false);
    });
    QDialog::done(r);
}

// ---- what the data module asks of the screen ----

void TFrmClientes::FocaCampo(const QString& Campo)
{
    // Names are matched without regard to case, and an unknown field is ignored. The page is
    // changed first because an editor on a hidden page cannot take the focus.
    if (QWidget* e = fEditoresCliente.value(Campo.toUpper())) {
        pgCliente->setCurrentWidget(tsDadosCadastrais);
        e->setFocus();
    }
}

void TFrmClientes::AbreListaPessoa()
{
    cmbFISJUR->showPopup();
}

QDate TFrmClientes::InicioServicos() const
{
    return dtServicoIni->date();
}

QDate TFrmClientes::FimServicos() const
{
    return dtServicoFim->date();
}

void TFrmClientes::PintaRotulos(const Dataset& Cliente, const QStringList& Campos)
{
    // Fields without a label on this screen are skipped, so the caller may pass the full list of
    // names.
    for (const QString& campo : Campos)
        if (QLabel* l = fRotulosCliente.value(campo.toUpper()))
            DestacaRotuloObrigatorio(Cliente, campo, l);
}

// ---- registration ----

QWidget* CriaFrmClientes(QWidget* dono)
{
    // An existing form is returned as it is, and dono is then not used. The form is created here
    // but not shown.
    if (FrmClientes)
        return FrmClientes;
    FrmClientes = new TFrmClientes(dono);
    return FrmClientes;
}

void MostraCadastroClientes(int CodCli, bool NovaPropriedade)
{
    // The old form goes before the new one is built, because both work on the same queries and the
    // old destructor closes them. Deleting null has no effect.
    delete FrmClientes.data();
    auto* form = new TFrmClientes(QApplication::activeWindow());
    // These must be set before exec: showing the form runs ativaQueries, which reads both. A code
    // of zero opens the form on the list.
    form->fCodCliFiltro = CodCli;
    form->gNewProp = NovaPropriedade;
    if (NovaPropriedade)
        form->pgcPropriedade->setCurrentIndex(0);
    // Assigned before exec blocks, so ClientesAberto answers true while the form is up. The
    // pointer becomes null with the delete below.
    FrmClientes = form;
    form->exec();
    delete form;
}

void RegistraCadastroClientes()
{
    // Takes the current set of callbacks, changes its own entries and stores it back, so entries
    // registered by other screens are kept.
    TFormulariosOrv f = FormulariosOrv();
    f.ClientesAberto = [] { return !FrmClientes.isNull(); };
    f.MostraClientes = [](int CodCli) { MostraCadastroClientes(CodCli); };
    f.MostraClientesNovaPropriedade = [](int CodCli) { MostraCadastroClientes(CodCli, true); };
    // Filled in only when nobody has registered one yet.
    if (!f.ChamadorModal)
        f.ChamadorModal = [](QObject* chamador) {
            // Climbs from the caller through its parents, so a button inside a visible modal
            // dialog answers true even when nested several widgets deep. A null caller answers
            // false.
            for (QObject* o = chamador; o; o = o->parent())
                if (auto* d = qobject_cast<QDialog*>(o); d && d->isModal() && d->isVisible())
                    return true;
            return false;
        };
    DefineFormulariosOrv(f);
    // These two callbacks live in the data module, so it must already exist when this function is
    // called; otherwise they stay unset.
    if (dmPrincipal) {
        dmPrincipal->FormularioProjecao = [](int CodCli) { TfrmLancaProjecao::Lanca(CodCli, 0, QApplication::activeWindow()); };
        dmPrincipal->PesquisaModelo = [] { return PesquisaModelo(QApplication::activeWindow()); };
    }
}
