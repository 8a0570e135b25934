/*
 * Edits vehicles on a tabbed form where the user picks the model and the brand follows from it.
 * The vehicle query joins models and brands for display, while two separate queries feed the
 * combos. Choosing a model runs cmbModeloPropertiesEditValueChanged, which looks up the brand and
 * stores it in the record; filtraMarca then narrows the brand list to that one and shows it.
 * Moving to another record or changing the current one also runs filtraMarca, so the combo stays
 * in step with the row.
 */
#include "fCadVeiculos.h"

#include "EditoresPadrao.h"
#include "uDMConexoes.h"

#include <QLineEdit>

using namespace corvane::db;

TfrmCadVeiculos::TfrmCadVeiculos(QWidget* AOwner) : TfrmCadastroPadraoAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadVeiculos"));
    setWindowTitle(QStringLiteral("Cadastro de Veículos"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryVeiculos = new Query(db, this);
    qryVeiculos->setObjectName(QStringLiteral("qryVeiculos"));
    // The inner joins leave out a vehicle whose model, or whose model's brand, does not exist.
    // "WHERE 1 = 1" gives the macro a condition to follow, so text put there has to continue an
    // existing WHERE.
    qryVeiculos->setSql(QStringLiteral(
        "SELECT V.CODVEI, V.CODVEIMODELO, V.PLACA, V.COR, V.KMRODADO, V.TROCA_OLEO, V.TANQUELITROS, V.MEDIACONSUMO, "
        "M.CODVEIMARCA, MA.DESVEIMARCA, M.DESVEIMODELO FROM TABVEICULOS V "
        "INNER JOIN TABVEIMODELOS M ON M.CODVEIMODELO = V.CODVEIMODELO "
        "INNER JOIN TABVEIMARCA MA ON MA.CODVEIMARCA = M.CODVEIMARCA WHERE 1 = 1 &MACROPESQUISA ORDER BY V.PLACA"));
    qryVeiculos->setKeyFields(QStringLiteral("CODVEI"));
    // TANQUELITROS is required below, so a new vehicle starts with 0 instead of an empty field.
    qryVeiculos->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("TANQUELITROS")).setValue(0.0); };

    qryModelos = new Query(db, this);
    qryModelos->setObjectName(QStringLiteral("qryModelos"));
    qryModelos->setSql(QStringLiteral("SELECT CODVEIMODELO, DESVEIMODELO, CODVEIMARCA FROM TABVEIMODELOS ORDER BY DESVEIMODELO"));
    qryMarcas = new Query(db, this);
    qryMarcas->setObjectName(QStringLiteral("qryMarcas"));
    qryMarcas->setSql(QStringLiteral("SELECT CODVEIMARCA, DESVEIMARCA FROM TABVEIMARCA ORDER BY DESVEIMARCA"));
    // Both lists must be open before use: the brand lookup searches qryModelos, and filtraMarca
    // returns early while qryMarcas is closed.
    ExecutaAcaoDataset([this] {
        qryModelos->open();
        qryMarcas->open();
    });

    setDataSetPrincipal(qryVeiculos);
    setTabelaPrincipal(QStringLiteral("TABVEICULOS"));
    setCampoChave(QStringLiteral("CODVEI"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("PLACA"));
    // Origem gives the column with its table alias, as names like CODVEIMODELO occur in more than
    // one joined table. Fields with Grava = false belong to the model or brand tables and have no
    // column in TABVEICULOS.
    DeclaraCampos({
        {.Nome = "CODVEI", .Rotulo = "Código", .Tag = 1, .Origem = "V.CODVEI"},
        {.Nome = "PLACA", .Rotulo = "Placa", .Requerido = true, .Tag = 1, .Origem = "V.PLACA"},
        {.Nome = "DESVEIMODELO", .Rotulo = "Modelo", .Tag = 1, .Origem = "M.DESVEIMODELO", .Grava = false},
        {.Nome = "DESVEIMARCA", .Rotulo = "Marca", .Tag = 1, .Origem = "MA.DESVEIMARCA", .Grava = false},
        {.Nome = "COR", .Rotulo = "Cor", .Requerido = true, .Tag = 1, .Origem = "V.COR"},
        {.Nome = "KMRODADO", .Rotulo = "KM Rodado", .Requerido = true, .Tag = 1, .Origem = "V.KMRODADO"},
        {.Nome = "TROCA_OLEO", .Rotulo = "Próx. Troca de Óleo"},
        {.Nome = "TANQUELITROS", .Rotulo = "Capacidade do Tanque de Combustível (Lts.)", .Requerido = true},
        {.Nome = "MEDIACONSUMO", .Rotulo = "Média de Consumo", .Formato = "###,###,##0.00"},
        {.Nome = "CODVEIMODELO", .Rotulo = "Cód Modelo", .Requerido = true, .Coluna = false},
        {.Nome = "CODVEIMARCA", .Rotulo = "Cód Marca", .Grava = false, .Coluna = false},
    });

    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(abas->pnlCampos);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtCodigo = edit("edtCodigo");
    edtCodigo->setReadOnly(true);
    cmbModelo = repLookupComboDef(abas->pnlCampos);
    cmbModelo->setObjectName(QStringLiteral("cmbModelo"));
    cmbModelo->setLista(qryModelos, QStringLiteral("CODVEIMODELO"), QStringLiteral("DESVEIMODELO"));
    cmbMarca = repLookupComboDef(abas->pnlCampos);
    cmbMarca->setObjectName(QStringLiteral("cmbMarca"));
    // The brand is never chosen by hand, since it depends on the model.
    cmbMarca->setEnabled(false);
    cmbMarca->setLista(qryMarcas, QStringLiteral("CODVEIMARCA"), QStringLiteral("DESVEIMARCA"));
    edtPlaca = edit("edtPlaca");
    Maiusculas(edtPlaca);
    edtCor = edit("edtCor");
    edtKmRodado = edit("edtKmRodado");
    edtTanque = edit("edtTanque");
    edtTrocaOleo = edit("edtTrocaOleo");
    edtConsumo = edit("edtConsumo");
    // Each entry ties a label, an editor and a field, and the order here is the order on the form.
    // A new field needs its editor created above and one entry here.
    const struct {
        const char* rotulo;
        QWidget* editor;
        const char* campo;
    } editores[] = {
        {"Código", edtCodigo, "CODVEI"},          {"Modelo", cmbModelo, "CODVEIMODELO"},
        {"Marca", cmbMarca, "CODVEIMARCA"},       {"Placa", edtPlaca, "PLACA"},
        {"Cor", edtCor, "COR"},                   {"Km rodados", edtKmRodado, "KMRODADO"},
        {"Litros tanque", edtTanque, "TANQUELITROS"}, {"Próx. troca óleo", edtTrocaOleo, "TROCA_OLEO"},
        {"Consumo (km/L)", edtConsumo, "MEDIACONSUMO"},
    };
    TVinculoCampos* v = Vinculo();
    for (const auto& e : editores) {
        abas->AdicionaCampo(QString::fromUtf8(e.rotulo), e.editor);
        v->vincula(e.editor, QString::fromLatin1(e.campo));
    }
    setComponentePrincipal(cmbModelo);
    // QComboBox emits activated only for a choice by the user, so filling the combo while browsing
    // records does not reach the brand lookup.
    connect(cmbModelo, &QComboBox::activated, this, &TfrmCadVeiculos::cmbModeloPropertiesEditValueChanged);
    connect(qryVeiculos, &Dataset::recordChanged, this, &TfrmCadVeiculos::filtraMarca);
    connect(qryVeiculos, &Dataset::currentChanged, this, &TfrmCadVeiculos::filtraMarca);
}

void TfrmCadVeiculos::cmbModeloPropertiesEditValueChanged()
{
    if (!qryVeiculos->editing())
        return;
    // The model is read from the record and not from the combo, so the binding must have stored
    // the choice by now. If model 12 has brand 3 in qryModelos, CODVEIMARCA becomes 3.
    const QVariant modelo = qryVeiculos->field(QStringLiteral("CODVEIMODELO")).value();
    ExecutaAcaoDataset([&] {
        qryVeiculos->field(QStringLiteral("CODVEIMARCA"))
            .setValue(qryModelos->lookup(QStringLiteral("CODVEIMODELO"), {modelo}, QStringLiteral("CODVEIMARCA")));
    });
    // Called directly, so the brand shown is refreshed as part of the choice itself.
    filtraMarca();
}

void TfrmCadVeiculos::filtraMarca()
{
    if (!qryMarcas->active())
        return;
    // A first vehicle being inserted may still count as an empty dataset, so editing is accepted
    // as having a row too.
    const bool temLinha = qryVeiculos->active() && (!qryVeiculos->isEmpty() || qryVeiculos->editing());
    const QString marca = temLinha ? qryVeiculos->field(QStringLiteral("CODVEIMARCA")).asString() : QString();
    // The code is captured by value because the filter is used after this method returns. With
    // brand "3" only that row passes; with an empty code no row does.
    qryMarcas->setFilter([marca](const Dataset& ds) {
        return !marca.isEmpty() && ds.field(QStringLiteral("CODVEIMARCA")).asString() == marca;
    });
    // Set after the filter, so the list already contains the row for this value; without a vehicle
    // the combo is cleared.
    cmbMarca->setValor(temLinha ? qryVeiculos->field(QStringLiteral("CODVEIMARCA")).value() : QVariant());
}
