/*
 * Keeps resellers as master rows with their bank accounts as detail rows, and can fill a reseller
 * from a registered company. The constructor opens the city and bank lists, builds both queries,
 * hands them to the master-detail base and then declares fields and editors. An import goes from
 * the button to the popup menu to ImportaDadosEmpresa, which takes the company from a picker
 * window, asks for confirmation, writes through ImportaEmpresaNaRevenda and reloads the screen.
 * The state of qryRevenda decides when the button and the replace action are enabled.
 */
#include "fCadRevenda.h"

#include "NovoWidget.h"
#include "FuncoesMensagem.h"
#include "dmRevenda.h"
#include "fCadEmpresa.h"
#include "uDMConexoes.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmCadRevenda::TfrmCadRevenda(QWidget* AOwner) : TfrmCadastroMestreDetalheAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadRevenda"));
    setWindowTitle(QStringLiteral("Cadastro de Revendas"));
    lblTituloDetalhe->setText(QStringLiteral("Informações bancárias"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryCidades = ListaCidades(this);
    qryBancos = ListaBancos(this);
    // Opened before the declarations below, which take the banks as the source for the account
    // grid and the cities for the editors.
    ExecutaAcaoDataset([this] {
        qryCidades->open();
        qryBancos->open();
    });

    qryRevenda = new Query(db, this);
    qryRevenda->setObjectName(QStringLiteral("qryRevenda"));
    qryRevenda->setSql(QStringLiteral(
        "SELECT CODREVENDA, NOME, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, ENDERECO, BAIRRO, CEP, CODCIDADE, "
        "TELEFONE1, TELEFONE2, CELULAR, EMAIL, SITE FROM TABREVENDA &MACROPESQUISA ORDER BY NOME"));
    qryRevendaBancos = new Query(db, this);
    qryRevendaBancos->setObjectName(QStringLiteral("qryRevendaBancos"));
    qryRevendaBancos->setSql(QStringLiteral(
        "SELECT A.CODREVBAN, A.CODREVENDA, A.CODBANCO, B.`código`, B.NOME, A.AGENCIA, A.CC FROM TABREVENDABANCOS A "
        "LEFT JOIN TABBANCOS B ON B.id = A.CODBANCO WHERE A.CODREVENDA = :MSC_CODREVENDA ORDER BY A.CODREVBAN"));

    // The select also brings columns of TABBANCOS through the join, so the table to write to and
    // its key are named outright.
    qryRevendaBancos->setUpdateTable(QStringLiteral("TABREVENDABANCOS"));
    qryRevendaBancos->setKeyFields(QStringLiteral("CODREVBAN"));

    setDataSetPrincipal(qryRevenda);
    setTabelaPrincipal(QStringLiteral("TABREVENDA"));
    setCampoChave(QStringLiteral("CODREVENDA"));
    setChaveOffline(false);
    setDataSetDetalhe(qryRevendaBancos);
    setTabelaDetalhe(QStringLiteral("TABREVENDABANCOS"));
    setCampoChaveDetalhe(QStringLiteral("CODREVBAN"));
    setChaveOfflineDetalhe(false);
    setCampoPrincipalBusca(QStringLiteral("NOME_FANTASIA"));
    setCampoGridAfterInsert(QStringLiteral("CODBANCO"));

    abas->Modelo();
    QList<TCampoCadastro> campos{{.Nome = "CODREVENDA", .Rotulo = "Código", .Tag = 1}};
    campos << CamposEmpresa();
    DeclaraCampos(qryRevenda, campos, abas->grdLocalizacao);
    ModeloDetalhe();
    DeclaraContasBancarias(this, qryRevendaBancos, grdDetalhe, qryBancos,
                           {{.Nome = "CODREVBAN", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
                            {.Nome = "CODREVENDA", .Rotulo = "Cód. Revenda", .Requerido = true, .Coluna = false}});
    editores = MontaEditoresEmpresa(abas, Vinculo(), QStringLiteral("CODREVENDA"), qryCidades);
    setComponentePrincipal(editores.edtNome);

    btnImportarEmpresa = new QPushButton(QStringLiteral("Importar dados do cadastro de empresas"), abas->tbsCadastro);
    btnImportarEmpresa->setObjectName(QStringLiteral("btnImportarEmpresa"));
    btnImportarEmpresa->setAutoDefault(false);
    // Index 0 puts the button above the rest of the tab. The cast is unchecked and needs
    // tbsCadastro to have a QVBoxLayout.
    static_cast<QVBoxLayout*>(abas->tbsCadastro->layout())->insertWidget(0, btnImportarEmpresa, 0, Qt::AlignLeft);
    pmImportar = NovoWidget<QMenu>(this, "pmImportar");
    QAction* novo = pmImportar->addAction(QStringLiteral("Criar nova revenda à partir da importação"));
    novo->setObjectName(QStringLiteral("Criarnovarevendapartirdaimportao1"));
    QAction* substitui = pmImportar->addAction(QStringLiteral("Substituir dados da revenda selecionada"));
    // dsRevendaStateChange finds the action by this exact name; if the two differ, findChild
    // returns null and the action is no longer switched on and off.
    substitui->setObjectName(QStringLiteral("Substituirdadosdarevendaselecionada1"));
    connect(novo, &QAction::triggered, this, &TfrmCadRevenda::Criarnovarevendapartirdaimportao1Click);
    connect(substitui, &QAction::triggered, this, &TfrmCadRevenda::Substituirdadosdarevendaselecionada1Click);
    connect(btnImportarEmpresa, &QPushButton::clicked, this, &TfrmCadRevenda::btnImportarEmpresaClick);
    connect(qryRevenda, &Dataset::stateChanged, this, &TfrmCadRevenda::dsRevendaStateChange);
    // The signal reports only later changes, so the first state is set by hand, once the button
    // and the menu exist.
    dsRevendaStateChange();
}

void TfrmCadRevenda::dsRevendaStateChange()
{
    btnImportarEmpresa->setEnabled(!qryRevenda->editing());
    if (QAction* a = pmImportar->findChild<QAction*>(QStringLiteral("Substituirdadosdarevendaselecionada1")))
        a->setEnabled(qryRevenda->active() && !qryRevenda->isEmpty());
}

void TfrmCadRevenda::btnImportarEmpresaClick()
{
    if (qryRevenda->editing())
        return;
    // Recomputed at the click, so the menu follows the rows present now and not those at the last
    // state change.
    dsRevendaStateChange();
    pmImportar->popup(QCursor::pos());
}

void TfrmCadRevenda::ImportaDadosEmpresa(int Modo)
{
    if (qryRevenda->editing())
        return;
    // Replacing needs a selected reseller; creating (Modo 0) also works on an empty or closed
    // list.
    if (Modo == 1 && (!qryRevenda->active() || qryRevenda->isEmpty()))
        return;
    qint64 empresa = 0;
    {
        // The picker lives only in this block, so the company code is copied out before the window
        // and its query are destroyed. Cancelling it, or accepting with no row, ends the import
        // with nothing written.
        TfrmCadEmpresa picker(this);
        picker.setLocalizando(true);
        if (picker.exec() != QDialog::Accepted)
            return;
        Query* e = picker.qryEmpresa;
        if (!e->active() || e->isEmpty())
            return;
        empresa = e->field(QStringLiteral("CODEMP")).asLongLong();
    }
    // asked before anything is written
    if (!Confirma(QStringLiteral("Deseja importar todas as informações, inclusive bancárias da empresa selecionada?")))
        return;
    // Code 0 stands for "no reseller yet": with reseller 7 selected, Modo 1 passes 7 and Modo 0
    // passes 0.
    const qint64 atual = Modo == 1 ? qryRevenda->field(QStringLiteral("CODREVENDA")).asLongLong() : 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qint64 revenda = 0;
    const bool ok = ExecutaAcaoDataset([&] { revenda = ImportaEmpresaNaRevenda(qryRevenda->database(), empresa, atual); });
    if (ok)
        ExecutaAcaoDataset([&] {
            // The import does not go through this dataset's own edit, so the list is read again,
            // the returned code is located and the accounts of that row are loaded. Locating must
            // come before the detail load, which would otherwise follow another reseller.
            qryRevenda->refresh();
            qryRevenda->locate(QStringLiteral("CODREVENDA"), QVariant(revenda));
            carregaDataSetDetalhe();
        });
    QApplication::restoreOverrideCursor();
    // only once the import is committed
    if (ok)
        Informa(QStringLiteral("Informações importadas com sucesso"));
}
