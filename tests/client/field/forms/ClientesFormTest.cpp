// The customer screen driven through its widgets: the search, opening on a customer, a save and
// the close with the bank-account setting.

#include "Clientes.h"

#include "DBNavegador.h"
#include "EditoresPadrao.h"
#include "FuncoesOrv.h"
#include "Query.h"
#include "VarGlobais.h"
#include "VissualizaGrid.h"
#include "client/field/forms/ClientesFormFixture.h"
#include "dmConsGerais.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST_F(ClientesFormTest, PesquisaPelosControles)
{
    abreTela();
    EXPECT_EQ(form->windowTitle(), "Cadastro de Clientes");
    EXPECT_EQ(form->pgCliente->currentWidget(), form->tsLista);
    // the administrator holds no INATIVAR_CLIENTE: no box, no inactive customer, in the list or a search
    EXPECT_FALSE(form->chkInativos->isVisible());
    EXPECT_EQ(listados(), QList<int>({100, 101}));
    // criterio is the index in cmbCriterio. Case does not matter, as "agro" and "ALF" both find
    // customer 100, and CODCIDADE is searched by city name, not by code. The text with quotes must
    // be taken literally: read as SQL, its OR would be true for each customer, yet the result must
    // be empty and without a message.
    const struct {
        const char* coluna;
        int criterio;
        const char* texto;
        QList<int> clientes;
    } casos[] = {
        {"NOMECLI", 2, "agro", {100}},
        {"NOMECLI", 0, "ALF", {100}},
        {"CODCIDADE", 0, "passo", {100, 101}},
        {"NOMECLI", 0, "edro", {}},
        {"NOMECLI", 1, "x' OR '1'='1", {}},
    };
    for (const auto& c : casos) {
        // Cleared for each case, so the check for no messages concerns this search alone.
        mensagens.clear();
        pesquisa(c.coluna, c.criterio, QString::fromUtf8(c.texto));
        EXPECT_EQ(listados(), c.clientes) << c.coluna << " " << c.texto;
        EXPECT_TRUE(mensagens.records().isEmpty()) << c.texto << " " << mensagens.records().value(0).texto.toStdString();
    }
}

TEST_F(ClientesFormTest, PesquisaSemCampoOuCriterioAvisa)
{
    abreTela();
    pesquisa("", 2, "agro");
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso)[0].texto, "Defina o campo que deseja buscar.");
    mensagens.clear();
    // Index -1 leaves the combo without a selection. The field is valid this time, so the search
    // gets as far as the check of the criterion.
    pesquisa("NOMECLI", -1, "agro");
    ASSERT_EQ(mensagens.ofKind(TipoMensagem::Aviso).size(), 1);
    EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso)[0].texto, "Defina o critério da busca.");
}

TEST_F(ClientesFormTest, AbreNoClienteEGravaPeloRegistro)
{
    abreTela(101);
    EXPECT_EQ(form->pgCliente->currentWidget(), form->tsDadosCadastrais);
    // Opened on a customer, the list is narrowed to that one.
    EXPECT_EQ(listados(), QList<int>({101}));
    EXPECT_EQ(form->edtNOMECLI->text(), QString::fromUtf8("BETA GRÃOS"));
    form->edtNOMECLI->setFocus();
    // Selecting the text makes the typing replace the old name instead of adding to it. It is
    // typed in lower case and must be stored in upper case.
    form->edtNOMECLI->selectAll();
    QTest::keyClicks(form->edtNOMECLI, "beta sementes");
    // Typing alone has to put the dataset in Edit, otherwise the post below would have nothing to
    // save.
    EXPECT_EQ(principal->QrCliente->state(), corvane::db::DatasetState::Edit);
    form->navCliente->clica(TDBNavegador::nbPost);
    EXPECT_EQ(scalar("SELECT NOMECLI FROM TABCLIENTE WHERE CODCLI = 101").toString(), "BETA SEMENTES");
    // The save raises this flag, which the bank-account check on closing depends on.
    EXPECT_TRUE(principal->AtualizouCliente);
    // the list page lists everyone again
    form->pgCliente->setCurrentWidget(form->tsLista);
    EXPECT_EQ(listados(), QList<int>({100, 101}));
}

// With the list alone shown, a search reads the list and nothing else; the record page, once
// shown, holds the current customer in its editors and its details.
TEST_F(ClientesFormTest, ListaSoAbreDetalhesAoMostrarORegistro)
{
    abreTela();
    QStringList comandos;
    const auto consultas = principal->findChildren<corvane::db::Query*>();
    // Each query of the module reports its SQL to comandos, so statements sent by detail queries
    // are counted too.
    for (corvane::db::Query* q : consultas)
        q->setStatementHook([&comandos](const QString& sql, const QVariantList&) { comandos << sql; });
    pesquisa("NOMECLI", 0, "BETA");
    EXPECT_EQ(listados(), QList<int>({101}));
    // Exactly one statement: the search itself, with no detail read for the customer found.
    EXPECT_EQ(comandos.size(), 1) << comandos.join(u'\n').toStdString();
    form->pgCliente->setCurrentWidget(form->tsDadosCadastrais);
    EXPECT_EQ(form->edtNOMECLI->text(), QString::fromUtf8("BETA GRÃOS"));
    EXPECT_GT(comandos.size(), 1);
    // The parameter is named per query, because the interests use CODCLIENTE where the others use
    // CODCLI.
    const std::pair<corvane::db::Query*, const char*> detalhes[] = {
        {principal->qryConsHistorico, "CODCLI"}, {principal->qrBanco, "CODCLI"}, {principal->qrInteresseCli, "CODCLIENTE"}};
    for (const auto& [q, parametro] : detalhes) {
        EXPECT_TRUE(q->active()) << q->objectName().toStdString();
        EXPECT_EQ(q->param(QString::fromLatin1(parametro)).value().toInt(), 101) << q->objectName().toStdString();
    }
    // The hooks refer to the local comandos while the queries live on in the module, so they are
    // removed before the test returns.
    for (corvane::db::Query* q : consultas)
        q->setStatementHook({});
}

// After a save of a customer without a bank account the close is stopped only when the setting is
// really on; a stored "S" is read as off.
TEST_F(ClientesFormTest, FechamentoSegueBancoObrigatorio)
{
    for (const char* valor : {"S", "True"}) {
        // Removes the value of the previous round, so configura() leaves a single setting.
        exec(QStringLiteral("DELETE FROM TABCONFIGURACAO WHERE CONNOME = 'BANCOOBRIGATORIO'"));
        configura("BANCOOBRIGATORIO", valor);
        abreTela(100);
        // Stands in for a save, without which the bank account would not be checked on closing.
        principal->AtualizouCliente = true;
        mensagens.clear();
        // close() returns false when the screen refuses to close.
        const bool fechou = form->close();
        EXPECT_EQ(fechou, QString(valor) == "S") << valor;
        if (!fechou) {
            EXPECT_EQ(mensagens.ofKind(TipoMensagem::Aviso).value(0).texto, "Cliente deve possuir ao menos um banco cadastrado.");
            // The refused close leads the user on: a new bank row is already started and the first
            // page of the bank tabs is shown.
            EXPECT_EQ(principal->qrBanco->state(), corvane::db::DatasetState::Insert);
            EXPECT_EQ(form->pgcBanco->currentIndex(), 0);
            // The started row is cancelled and the flag cleared, so the second close passes even
            // though the customer still has no bank.
            principal->qrBanco->cancel();
            principal->AtualizouCliente = false;
            EXPECT_TRUE(form->close());
        }
        form.reset();
    }
}

// From a visit's add-property button: on a farm-implements company a new property is started on
// the customer; on another company the panel stays hidden and nothing starts.
TEST_F(ClientesFormTest, NovaPropriedadeSoNoSegmentoDeImplementos)
{
    exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (1, 10)");
    for (const int segmento : {3, 1}) {
        exec(QStringLiteral("UPDATE EMPRESA SET SEGMENTO = %1 WHERE CODEMP = 10").arg(segmento));
        // An open dataset keeps the values it has read, so it is reopened to see the segment just
        // updated.
        consultas->qryEmpresa->close();
        consultas->qryEmpresa->open();
        // Built here instead of through abreTela(), because gNewProp has to be set before the
        // screen is shown.
        form = std::make_unique<TFrmClientes>();
        form->fCodCliFiltro = 100;
        form->gNewProp = true;
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(form->pnlPropCultura->isVisible(), segmento == 3) << segmento;
        EXPECT_EQ(principal->qryPropriedade->state() == corvane::db::DatasetState::Insert, segmento == 3) << segmento;
        EXPECT_EQ(principal->qryPropriedade->active(), segmento == 3) << segmento;
        // The request is used up when the property is started, and stays set where nothing starts.
        EXPECT_EQ(form->gNewProp, segmento != 3) << segmento;
        if (segmento == 3) {
            EXPECT_EQ(form->pgcPropriedade->currentIndex(), 0);
            principal->qryPropriedade->field("NOMEPROP").setValue("Sítio Novo");
            principal->qryPropriedade->field("CODCIDADE").setValue(1);
            // The test never sets CODCLI, so finding the row under customer 100 shows that the
            // module links it to the current customer.
            principal->qryPropriedade->post();
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABPROP WHERE CODCLI = 100 AND NOMEPROP = 'Sítio Novo'").toInt(), 1);
        }
        form.reset();
    }
}

// AbreCadastroCliente opens the registered screen modally on the customer and frees it afterwards.
TEST_F(ClientesFormTest, AbreCadastroClienteModalNoCliente)
{
    // Registering the screen changes a process-wide set of forms, so the earlier set is kept and
    // restored at the end.
    const TFormulariosOrv antes = FormulariosOrv();
    RegistraCadastroClientes();
    int mostrado = 0;
    bool modal = false;
    // The call below blocks while the screen is open, so the inspection is queued first and runs
    // in the modal loop. The results go into locals because the form is gone when the call
    // returns.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(FrmClientes);
        modal = FrmClientes->isModal();
        mostrado = principal->QrCliente->field("CODCLI").asInt();
        // Ends the modal loop; without it AbreCadastroCliente() would not return.
        FrmClientes->reject();
    });
    EXPECT_TRUE(AbreCadastroCliente(nullptr, 101));
    EXPECT_TRUE(modal);
    EXPECT_EQ(mostrado, 101);
    EXPECT_TRUE(FrmClientes.isNull());
    // Closing the screen closes the customer dataset too, so no open list is left in the shared
    // module.
    EXPECT_FALSE(principal->QrCliente->active());
    DefineFormulariosOrv(antes);
}

} // namespace

TEST_F(ClientesFormTest, DocumentosDiversosAbreOsDocumentosDoClienteAtual)
{
    abreTela(101);
    ASSERT_TRUE(form->btnDocumentos->isEnabled());
    QTest::mouseClick(form->btnDocumentos, Qt::LeftButton);
    // The click returns with the window still open, so unlike the customer screen above it is not
    // run modally.
    ASSERT_FALSE(FrmVisualizaGrid.isNull());
    EXPECT_EQ(FrmVisualizaGrid->CodCli, 101);
    EXPECT_EQ(FrmVisualizaGrid->pgDocumentos->currentIndex(), 0);
    EXPECT_TRUE(FrmVisualizaGrid->isVisible());
    // The window stays open after the click, so the test frees it before the fixture takes the
    // modules down.
    delete FrmVisualizaGrid.data();
}
