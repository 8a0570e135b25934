#include "fCadVeiculos.h"

#include "DatasetModel.h"
#include "fFramePesquisaDataSet.h"
#include "uDMConexoes.h"

#include <QComboBox>
#include <QLineEdit>

using namespace corvane::db;

TfrmCadVeiculos* frmCadVeiculos = nullptr;

TfrmCadVeiculos::TfrmCadVeiculos(QWidget* AOwner) : TfrmCadastroPadraoAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadVeiculos"));
    setWindowTitle(QStringLiteral("Cadastro de Veículos"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryVeiculos = new Query(db, this);
    qryVeiculos->setObjectName(QStringLiteral("qryVeiculos"));
    qryVeiculos->setSql(QStringLiteral(
        "SELECT V.CODVEI, V.CODVEIMODELO, V.PLACA, V.COR, V.KMRODADO, V.TROCA_OLEO, V.TANQUELITROS, V.MEDIACONSUMO, "
        "M.CODVEIMARCA, MA.DESVEIMARCA, M.DESVEIMODELO FROM TABVEICULOS V "
        "INNER JOIN TABVEIMODELOS M ON M.CODVEIMODELO = V.CODVEIMODELO "
        "INNER JOIN TABVEIMARCA MA ON MA.CODVEIMARCA = M.CODVEIMARCA WHERE 1 = 1 &MACROPESQUISA ORDER BY V.PLACA"));
    qryVeiculos->setUpdateTable(QStringLiteral("TABVEICULOS"));
    qryVeiculos->setKeyFields(QStringLiteral("CODVEI"));
    struct Campo {
        const char* nome;
        const char* rotulo;
        bool requerido;
        int tag;
        const char* origem;
    };
    const Campo campos[] = {
        {"CODVEI", "Código", false, 1, "V.CODVEI"},
        {"CODVEIMODELO", "Cód Modelo", true, 0, nullptr},
        {"PLACA", "Placa", true, 1, "V.PLACA"},
        {"COR", "Cor", true, 1, "V.COR"},
        {"KMRODADO", "KM Rodado", true, 1, "V.KMRODADO"},
        {"TROCA_OLEO", "Próx. Troca de Óleo", false, 0, nullptr},
        {"TANQUELITROS", "Capacidade do Tanque de Combustível (Lts.)", true, 0, nullptr},
        {"MEDIACONSUMO", "Média de Consumo", false, 0, nullptr},
        {"CODVEIMARCA", "Cód Marca", false, 0, nullptr},
        {"DESVEIMARCA", "Marca", false, 1, "MA.DESVEIMARCA"},
        {"DESVEIMODELO", "Modelo", false, 1, "M.DESVEIMODELO"},
    };
    for (const Campo& c : campos) {
        Field& f = qryVeiculos->declareField(QString::fromUtf8(c.nome));
        f.setDisplayLabel(QString::fromUtf8(c.rotulo)).setRequired(c.requerido).setTag(c.tag);
        if (c.origem)
            abas->fpdLocaliza->DefineOrigemCampo(f.name(), QString::fromLatin1(c.origem));
    }
    for (const char* f : {"CODVEIMARCA", "DESVEIMARCA", "DESVEIMODELO"})
        qryVeiculos->declareField(QString::fromLatin1(f)).setInUpdate(false);
    qryVeiculos->declareField(QStringLiteral("MEDIACONSUMO")).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    qryVeiculos->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("TANQUELITROS")).setValue(0.0); };

    qryModelos = new Query(db, this);
    qryModelos->setSql(QStringLiteral("SELECT CODVEIMODELO, DESVEIMODELO, CODVEIMARCA FROM TABVEIMODELOS ORDER BY DESVEIMODELO"));
    qryMarcas = new Query(db, this);
    qryMarcas->setSql(QStringLiteral("SELECT CODVEIMARCA, DESVEIMARCA FROM TABVEIMARCA ORDER BY DESVEIMARCA"));
    qryModelos->open();
    qryMarcas->open();

    setDataSetPrincipal(qryVeiculos);
    setTabelaPrincipal(QStringLiteral("TABVEICULOS"));
    setCampoChave(QStringLiteral("CODVEI"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("PLACA"));
    abas->fpdLocaliza->setPesquisaMacro(QStringLiteral("MACROPESQUISA"));
    abas->fpdLocaliza->setPesquisaMetodo(mbAND);

    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(abas->pnlCampos);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtCodigo = edit("edtCodigo");
    edtCodigo->setReadOnly(true);
    cmbModelo = new QComboBox(abas->pnlCampos);
    cmbModelo->setObjectName(QStringLiteral("cmbModelo"));
    cmbMarca = new QComboBox(abas->pnlCampos);
    cmbMarca->setObjectName(QStringLiteral("cmbMarca"));
    cmbMarca->setEnabled(false);
    edtPlaca = edit("edtPlaca");
    edtCor = edit("edtCor");
    edtKmRodado = edit("edtKmRodado");
    edtTanque = edit("edtTanque");
    edtTrocaOleo = edit("edtTrocaOleo");
    edtConsumo = edit("edtConsumo");
    abas->AdicionaCampo(QStringLiteral("Código"), edtCodigo);
    abas->AdicionaCampo(QStringLiteral("Modelo"), cmbModelo);
    abas->AdicionaCampo(QStringLiteral("Marca"), cmbMarca);
    abas->AdicionaCampo(QStringLiteral("Placa"), edtPlaca);
    abas->AdicionaCampo(QStringLiteral("Cor"), edtCor);
    abas->AdicionaCampo(QStringLiteral("Km rodados"), edtKmRodado);
    abas->AdicionaCampo(QStringLiteral("Litros tanque"), edtTanque);
    abas->AdicionaCampo(QStringLiteral("Próx. troca óleo"), edtTrocaOleo);
    abas->AdicionaCampo(QStringLiteral("Consumo (km/L)"), edtConsumo);
    TVinculoCampos* v = Vinculo();
    v->vincula(edtCodigo, QStringLiteral("CODVEI"));
    v->vincula(cmbModelo, QStringLiteral("CODVEIMODELO"), qryModelos, QStringLiteral("CODVEIMODELO"),
               QStringLiteral("DESVEIMODELO"));
    v->vincula(cmbMarca, QStringLiteral("CODVEIMARCA"), qryMarcas, QStringLiteral("CODVEIMARCA"),
               QStringLiteral("DESVEIMARCA"));
    v->vincula(edtPlaca, QStringLiteral("PLACA"), true);
    v->vincula(edtCor, QStringLiteral("COR"));
    v->vincula(edtKmRodado, QStringLiteral("KMRODADO"));
    v->vincula(edtTanque, QStringLiteral("TANQUELITROS"));
    v->vincula(edtTrocaOleo, QStringLiteral("TROCA_OLEO"));
    v->vincula(edtConsumo, QStringLiteral("MEDIACONSUMO"));
    setComponentePrincipal(cmbModelo);
    connect(cmbModelo, &QComboBox::activated, this, &TfrmCadVeiculos::cmbModeloPropertiesEditValueChanged);
}

void TfrmCadVeiculos::cmbModeloPropertiesEditValueChanged()
{
    if (!qryVeiculos->editing())
        return;
    const QVariant modelo = qryVeiculos->field(QStringLiteral("CODVEIMODELO")).value();
    ExecutaAcaoDataset([&] {
        qryVeiculos->field(QStringLiteral("CODVEIMARCA"))
            .setValue(qryModelos->lookup(QStringLiteral("CODVEIMODELO"), {modelo}, QStringLiteral("CODVEIMARCA")));
    });
}

TfrmCadVeiculos* TfrmCadVeiculos::Mostra(QWidget* owner) { return MostraUnico(frmCadVeiculos, owner); }
