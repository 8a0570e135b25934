#include "client/frame/MenuFixture.h"

#include "Menu.h"
#include "fCadAcessorios.h"
#include "fCadBancos.h"
#include "fCadIndCategoria.h"
#include "fCadMotCrescimento.h"
#include "fCadMotivoVisita.h"
#include "fCadTipoDocumento.h"
#include "fCadTipoFinanciamento.h"
#include "fCadTopicoAprov.h"
#include "fCadVeiculosMarcas.h"
#include "fCadVeiculosModelos.h"
#include "fMotivoPerda.h"
#include "fTipoCliente.h"
#include "fTipoContato.h"
#include "DbError.h"
#include "dmConsGerais.h"
#include "fFormGenericoFixo.h"
#include "fFramePesquisaDataSet.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane::db;

namespace {

class RegistrosTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure())
            return;
        entra(1, "ADMIN", true, 10);
        consultas = std::make_unique<TdmConsultasGerais>();
        dmConsultasGerais = consultas.get();
        exec("INSERT INTO TABVEIMARCA VALUES (1, 'FIAT')");
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmConsultasGerais = nullptr;
        consultas.reset();
        MenuTest::TearDown();
    }
    static void clica(QWidget* form, const char* navegador, TDBNavegador::Botao botao)
    {
        auto* nav = form->findChild<TDBNavegador*>(navegador);
        ASSERT_NE(nav, nullptr) << navegador;
        QToolButton* b = nav->botao(botao);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << int(botao);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QStringList avisos() const
    {
        QStringList out;
        for (const Mensagem& m : mensagens.records())
            out << m.texto;
        return out;
    }
    std::unique_ptr<TdmConsultasGerais> consultas;
};

Query* principal(QDialog* f) { return static_cast<TfrmFormGenericoFixo*>(f)->DataSetPrincipal(); }

struct Valor {
    const char* campo;
    QVariant valor;
};

struct CasoRegistro {
    const char* nome;
    QDialog* (*cria)();
    Query* (*dados)(QDialog*);
    const char* navegador;
    const char* tabela;
    const char* chave;
    QList<Valor> digitados; // the first one identifies the row in the table
    QList<Valor> gravados;  // read back from the stored row (defaults of a new row)
};

void PrintTo(const CasoRegistro& c, std::ostream* os) { *os << c.nome; }

const char* const kGrade = "navCadastro";
const char* const kNavegador = "cxDBNavigator1";

const CasoRegistro kRegistros[] = {
    {"Bancos", []() -> QDialog* { return new TfrmCadBancos; }, principal, kGrade, "TABBANCOS", "id",
     {{"nome", "BANCO DO POVO"}, {"código", "001"}}, {{"ATIVO", 1}, {"`código`", "001"}}},
    {"VeiculosMarcas", []() -> QDialog* { return new TfrmCadVeiculosMarcas; }, principal, kGrade, "TABVEIMARCA",
     "CODVEIMARCA", {{"DESVEIMARCA", "FORD"}}, {}},
    {"VeiculosModelos", []() -> QDialog* { return new TfrmCadVeiculosModelos; }, principal, kGrade, "TABVEIMODELOS",
     "CODVEIMODELO", {{"DESVEIMODELO", "UNO"}, {"CODVEIMARCA", 1}}, {{"CODVEIMARCA", 1}}},
    {"TipoFinanciamento", []() -> QDialog* { return new TfrmCadTipoFinanciamento; }, principal, kGrade,
     "TABTIPOFINANCIAMENTO", "CODTIPOFIN", {{"DESTIPOFIM", "FINAME"}}, {{"ATIVO", 1}}},
    {"MotivoVisita", []() -> QDialog* { return new TfrmCadMotivoVisita; }, principal, kGrade, "TABMOTIVOVISITA",
     "CODMOT", {{"DESMOT", "PÓS-VENDA"}}, {{"ATIVO", 1}}},
    {"Acessorios", []() -> QDialog* { return new TfrmCadAcessorios; }, principal, kGrade, "TABACESSORIOS", "CODACE",
     {{"DESACE", "GPS"}}, {}},
    {"TipoDocumento", []() -> QDialog* { return new TfrmCadTipoDocumento; }, principal, kGrade, "TABTIPODOCUMENTO",
     "CODTIPDOC", {{"DESTIPDOC", "CNH"}}, {}},
    {"IndCategoria", []() -> QDialog* { return new TfrmCadIndCategoria; }, principal, kGrade,
     "TABCLIENTEINDICACATEGORIA", "CODCATEGORIA", {{"CATEGORIA", "Feira"}}, {}},
    {"MotCrescimento", []() -> QDialog* { return new TfrmCadMotCrescimento; }, principal, kGrade,
     "TABMOTIVOCRESCIMENTO", "CODIGO", {{"DESCRICAO", "Nova área"}}, {}},
    {"TipoCliente", []() -> QDialog* { return new TfrmTipoCliente; }, principal, kGrade, "TABTIPOCLIENTE",
     "CODTIPOCLIENTE", {{"DESCRICAO", "Revenda"}}, {{"AGRICULTOR", 0}, {"ATIVO", 1}}},
    {"TopicoAprov", []() -> QDialog* { return new TfrmCadTopicoAprov; }, principal, kGrade, "TABTOPICOAPROVACAO",
     "CODTOPICO", {{"NOMETOPICO", "Rota"}}, {{"PADRAO", 0}, {"ATIVO", 1}}},
    {"MotivoPerda", []() -> QDialog* { return new TfrmMotivoPerda; },
     [](QDialog*) { return dmConsultasGerais->qryMotivoPerda; }, kNavegador, "TABMOTPERDA", "CODMOTPERDA",
     {{"DESMOTPERDA", "PREÇO"}, {"TELEMARKETING", 1}}, {{"TELEMARKETING", 1}}},
    {"TipoContato", []() -> QDialog* { return new TfrmTipoContato; },
     [](QDialog*) { return dmConsultasGerais->qryTipoContato; }, kNavegador, "TABTIPOCONTATO", "CODIGO",
     {{"DESCRICAO", "LIGAÇÃO"}, {"CATEGORIA", "C"}}, {{"CATEGORIA", "C"}}},
};

class RegistroNovoTest : public RegistrosTest, public ::testing::WithParamInterface<CasoRegistro> {};

} // namespace

TEST_P(RegistroNovoTest, AppendedRowGetsItsKeyAndIsStored)
{
    const CasoRegistro& c = GetParam();
    std::unique_ptr<QDialog> f(c.cria());
    f->show();
    Query* q = c.dados(f.get());
    ASSERT_TRUE(q->active());
    clica(f.get(), c.navegador, TDBNavegador::nbInsert);
    ASSERT_EQ(q->state(), DatasetState::Insert);
    EXPECT_TRUE(q->field(c.chave).isNull()) << "the key is drawn only on save";
    for (const Valor& v : c.digitados)
        q->field(v.campo).setValue(v.valor);
    clica(f.get(), c.navegador, TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(q->state(), DatasetState::Browse);

    const QString onde = QStringLiteral(" FROM %1 WHERE %2 = '%3'")
                             .arg(c.tabela, c.digitados.first().campo, c.digitados.first().valor.toString());
    const QVariant chave = scalar(QStringLiteral("SELECT %1").arg(c.chave) + onde);
    ASSERT_TRUE(chave.isValid() && !chave.isNull()) << "row not stored";
    EXPECT_GT(chave.toLongLong(), 0);
    for (const Valor& v : c.gravados)
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1").arg(v.campo) + onde).toString(), v.valor.toString()) << v.campo;
}

INSTANTIATE_TEST_SUITE_P(Registros, RegistroNovoTest, ::testing::ValuesIn(kRegistros),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- rules of single registers ----------------------------------------------------------------------

TEST_F(RegistrosTest, ANewBankFromTheAddLineStartsActiveAndGetsItsKeyOnlyWhenSaved)
{
    TfrmCadBancos f;
    f.show();
    QTest::mouseClick(f.btnNovoItem, Qt::LeftButton);
    ASSERT_EQ(f.qryBancos->state(), DatasetState::Insert);
    EXPECT_EQ(f.qryBancos->field("ATIVO").asInt(), 1);
    EXPECT_TRUE(f.qryBancos->field("id").isNull());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABBANCOS").toInt(), 0);
    f.qryBancos->field("nome").setValue("SICREDI");
    clica(&f, kGrade, TDBNavegador::nbPost);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), "Campos obrigatórios não preenchidos:\nCódigo");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TABBANCOS").toInt(), 0);
}

TEST_F(RegistrosTest, AModelWithoutBrandListsTheBrandAsMissing)
{
    TfrmCadVeiculosModelos f;
    f.show();
    clica(&f, kGrade, TDBNavegador::nbInsert);
    f.qryModelos->field("DESVEIMODELO").setValue("KA");
    clica(&f, kGrade, TDBNavegador::nbPost);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), "Campos obrigatórios não preenchidos:\nMarca");
}

TEST_F(RegistrosTest, SearchFindsTheTypedTextBoundNotSpliced)
{
    exec("INSERT INTO TABACESSORIOS (CODACE, DESACE) VALUES (1, 'GPS'), (2, 'PILOTO O''AUTO')");
    TfrmCadAcessorios f;
    f.show();
    ASSERT_EQ(f.qryAcessorios->recordCount(), 2);
    ASSERT_EQ(f.fpdLocaliza->cmbCampos()->currentText(), "Descrição");
    // a quote in the text is just a character
    f.fpdLocaliza->edtPesquisa()->setText("O'AUTO");
    f.fpdLocaliza->Pesquisar();
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_EQ(f.qryAcessorios->recordCount(), 1);
    EXPECT_EQ(f.qryAcessorios->field("DESACE").asString(), "PILOTO O'AUTO");
}

TEST_F(RegistrosTest, TheLostSaleReasonsAreReadAgainAfterASave)
{
    TfrmMotivoPerda f;
    f.show();
    exec("INSERT INTO TABMOTPERDA (CODMOTPERDA, DESMOTPERDA) VALUES (90, 'OUTRO TERMINAL')");
    clica(&f, kNavegador, TDBNavegador::nbInsert);
    dmConsultasGerais->qryMotivoPerda->field("DESMOTPERDA").setValue("PRAZO");
    clica(&f, kNavegador, TDBNavegador::nbPost);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
    EXPECT_TRUE(dmConsultasGerais->qryMotivoPerda->locate("CODMOTPERDA", 90));
    EXPECT_EQ(dmConsultasGerais->qryMotivoPerda->recordCount(), 2);
}

TEST_F(RegistrosTest, ContactCategoriesShowTheirDescription)
{
    exec("INSERT INTO TABTIPOCONTATO (CODIGO, DESCRICAO, CATEGORIA, ATIVO) VALUES (1, 'LIGAÇÃO', 'C', 1)");
    dmConsultasGerais->qryTipoContato->close();
    TfrmTipoContato f;
    f.show();
    QAbstractItemModel* m = f.grdTipoContato->model();
    int coluna = -1;
    for (int i = 0; i < m->columnCount(); ++i)
        if (m->headerData(i, Qt::Horizontal).toString() == "CATEGORIA")
            coluna = i;
    ASSERT_GE(coluna, 0);
    TEditoresGrade* editores = EditoresDe(f.grdTipoContato);
    ASSERT_NE(editores, nullptr);
    EXPECT_EQ(editores->texto("CATEGORIA", m->index(0, coluna).data(Qt::EditRole)), "CONTATO TELEFÔNICO");
    EXPECT_EQ(editores->texto("CATEGORIA", QString("L")), "LEMBRETE DE INTERESSE DE COMPRA");
}

// The offline terminal 3 draws its own range for every register but the customer types, which take
// the central sequence.
TEST_F(RegistrosTest, OnATerminalCustomerTypesTakeTheCentralSequence)
{
    exec("UPDATE TABCFGOFFLINE SET UTILOFFLINE = 'S', TERMINAL = 'S'");
    exec("INSERT INTO TABTERMINAL (CODTERM, SERIALHD) VALUES (3, '00000003')");
    dmConsultasGerais = nullptr;
    consultas.reset();
    conecta("00000003");
    ASSERT_EQ(dmConexoes->CodTerminal(), 3);
    struct Caso {
        QDialog* (*cria)();
        const char* campo;
        const char* valor;
        const char* consulta;
        bool faixaDoTerminal;
    };
    const Caso casos[] = {
        {[]() -> QDialog* { return new TfrmTipoCliente; }, "DESCRICAO", "Produtor",
         "SELECT CODTIPOCLIENTE FROM TABTIPOCLIENTE WHERE DESCRICAO = 'Produtor'", false},
        {[]() -> QDialog* { return new TfrmCadAcessorios; }, "DESACE", "PLAINA",
         "SELECT CODACE FROM TABACESSORIOS WHERE DESACE = 'PLAINA'", true},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<QDialog> f(c.cria());
        f->show();
        clica(f.get(), kGrade, TDBNavegador::nbInsert);
        principal(f.get())->field(c.campo).setValue(c.valor);
        clica(f.get(), kGrade, TDBNavegador::nbPost);
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join("|").toStdString();
        const qlonglong chave = scalar(c.consulta).toLongLong();
        if (c.faixaDoTerminal) {
            EXPECT_GE(chave, 300000) << c.valor;
            EXPECT_LT(chave, 400000) << c.valor;
        } else {
            EXPECT_GT(chave, 0) << c.valor;
            EXPECT_LT(chave, 100000) << c.valor;
        }
    }
}

// ---- a row in use cannot be deleted -----------------------------------------------------------------

struct CasoExclusao {
    const char* nome;
    QDialog* (*cria)();
    QStringList preparo; // rows that use key 1
    const char* chave;
    const char* contagem;
};

void PrintTo(const CasoExclusao& c, std::ostream* os) { *os << c.nome; }

class ExclusaoTest : public RegistrosTest, public ::testing::WithParamInterface<CasoExclusao> {};

TEST_P(ExclusaoTest, DeletingARowInUseIsRefusedWithTheMessage)
{
    const CasoExclusao& c = GetParam();
    for (const QString& sql : c.preparo)
        exec(sql);
    std::unique_ptr<QDialog> f(c.cria());
    f->show();
    ASSERT_TRUE(principal(f.get())->locate(c.chave, 1));
    mensagens.answer(true); // "Confirma exclusão?"
    clica(f.get(), kGrade, TDBNavegador::nbDelete);
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().last(), rowIsReferencedMessage());
    EXPECT_EQ(scalar(c.contagem).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ExclusaoTest,
    ::testing::Values(
        CasoExclusao{"MarcaComModelo", []() -> QDialog* { return new TfrmCadVeiculosMarcas; },
                     {"INSERT INTO TABVEIMODELOS VALUES (10, 'UNO', 1)"}, "CODVEIMARCA",
                     "SELECT COUNT(*) FROM TABVEIMARCA WHERE CODVEIMARCA = 1"},
        CasoExclusao{"BancoDeEmpresa", []() -> QDialog* { return new TfrmCadBancos; },
                     {"INSERT INTO TABBANCOS (id, `código`, nome) VALUES (1, '001', 'BB')",
                      "INSERT INTO TABEMPRESABANCOS VALUES (1, 10, 1, '1', '1')"},
                     "id", "SELECT COUNT(*) FROM TABBANCOS WHERE id = 1"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- the main form's actions ------------------------------------------------------------------------

struct CasoAcao {
    const char* acao;
    int direito;
    const char* titulo;
    bool modal;
};

void PrintTo(const CasoAcao& c, std::ostream* os) { *os << c.acao; }

class AcaoRegistroTest : public RegistrosTest, public ::testing::WithParamInterface<CasoAcao> {};

TEST_P(AcaoRegistroTest, TheRightCodeEnablesTheActionAndItOpensItsWindow)
{
    const CasoAcao& c = GetParam();
    exec(QStringLiteral("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) VALUES (3, %1)").arg(c.direito));
    entra(3, "NINGUEM", false, 20);
    TFrmMenu menu;
    menu.show();
    QAction* acao = menu.Acao(c.acao);
    ASSERT_NE(acao, nullptr);
    ASSERT_TRUE(acao->isEnabled());

    const auto abertas = [&c] {
        QList<QWidget*> l;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString::fromUtf8(c.titulo))
                l << w;
        return l;
    };
    if (c.modal) {
        QString visto;
        quandoModal<QDialog>([&visto](QDialog* d) {
            visto = d->windowTitle();
            d->reject();
        });
        acao->trigger();
        EXPECT_EQ(visto, QString::fromUtf8(c.titulo));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(abertas().isEmpty());
        return;
    }
    acao->trigger();
    const QList<QWidget*> primeira = abertas();
    ASSERT_EQ(primeira.size(), 1);
    QPointer<QWidget> janela = primeira.first();
    acao->trigger();
    EXPECT_EQ(abertas(), QList<QWidget*>{janela.data()}) << "opened once, shown again";
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela) << "a closed register releases itself";
    acao->trigger();
    EXPECT_EQ(abertas().size(), 1) << "the next click makes a new one";
}

INSTANTIATE_TEST_SUITE_P(
    Acoes, AcaoRegistroTest,
    ::testing::Values(CasoAcao{"actOpenVeiMarcas", 39, "Veículos - Marcas", false},
                      CasoAcao{"actOpenVeiModelos", 40, "Veículos - Modelos", false},
                      CasoAcao{"actOpenVeiculos", 41, "Cadastro de Veículos", false},
                      CasoAcao{"actOpenRegioes", 36, "Regiões", false},
                      CasoAcao{"actOpenCidade", 3, "Cidades", false},
                      CasoAcao{"actOpenBancos", 32, "Bancos", false},
                      CasoAcao{"actOpenTipoFinanciamento", 56, "Tipos de financiamento", false},
                      CasoAcao{"actCategoriaIndicacao", 72, "Cadastro de Categoria de Indicação", false},
                      CasoAcao{"actOpenMotivoPerda", 60, "Cadastro de Motivos de Perda de Venda", false},
                      CasoAcao{"actMotivoVisita", 12, "Motivos de visita", true},
                      CasoAcao{"actOpenAcessorios", 19, "Cadastro de Acessórios", true},
                      CasoAcao{"actTiposDeDocumento", 18, "Cadastro de Tipos de Documento", true},
                      CasoAcao{"actMotCres", 67, "Cadastro de Motivo de Crescimento", true},
                      CasoAcao{"actTipoCliente", 79, "Tipo de Cliente", true},
                      CasoAcao{"actTopAprov", 83, "Tópicos de Aprovação de Visitas", true},
                      CasoAcao{"actTipoContato", 66, "Cadastro de Tipo de Contato", true}),
    [](const auto& info) { return std::string(info.param.acao); });
