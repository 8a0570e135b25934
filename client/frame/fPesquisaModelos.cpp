/*
 * Lets the user pick an equipment model and, if wanted, one of its versions. The brand box drives
 * the SQL parameter of the model query, while the typed text filters the loaded rows in memory.
 * Each change of the current model reloads the version box from a third query. Confirming ends the
 * dialog only when a model row is current, and the choice is then read from the model query's row
 * and the version box, so both must still be alive at that point.
 */
#include "fPesquisaModelos.h"

#include "AcaoDataset.h"
#include "DatasetModel.h"
#include "EditoresPadrao.h"
#include "GradeEditores.h"
#include "VarGlobais.h"
#include "dmConsGerais.h"
#include "uDMConexoes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmPesquisaModelos::TfrmPesquisaModelos(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmPesquisaModelos"));
    setWindowTitle(QStringLiteral("Pesquisa de equipamentos"));
    const QSqlDatabase db = dmConexoes->MyConnection1();

    qryMarcaEmpresa = new Query(db, this);
    qryMarcaEmpresa->setObjectName(QStringLiteral("qryMarcaEmpresa"));
    qryMarcaEmpresa->setSql(QStringLiteral("SELECT MARCAVND FROM EMPRESA WHERE CODEMP = :CODEMP"));
    qryMarcaEmpresa->param(QStringLiteral("CODEMP")).setValue(gCodEmpresa);
    ExecutaAcaoDataset([this] { qryMarcaEmpresa->open(); });

    qryModelos = new Query(db, this);
    qryModelos->setObjectName(QStringLiteral("qryModelos"));
    // A null :MARCA switches the brand test off: with 7 only models of brand 7 come back, with
    // null those of every brand. The left joins keep models that have no matching brand or
    // equipment type.
    qryModelos->setSql(QStringLiteral(
        "SELECT M.id, M.modelo, M.marca, B.MARCA AS DESCMARCA, M.CODTIPOEQUIP, T.NOMETIPOEQUIP, M.CODFINAME, "
        "M.SERIE, M.POTENCIA, M.CODMDA FROM TABMODELOS M "
        "LEFT JOIN TABMARCAS B ON B.ID = M.marca LEFT JOIN TABTIPOEQUIP T ON T.CODTIPOEQUIP = M.CODTIPOEQUIP "
        "WHERE M.ATIVO = 1 AND (:MARCA IS NULL OR M.marca = :MARCA) ORDER BY M.modelo"));
    qryModelos->setReadOnly(true);
    const struct {
        const char* campo;
        const char* rotulo;
    } colunas[] = {{"id", "Código"}, {"modelo", "Modelo"}, {"DESCMARCA", "Marca"}, {"NOMETIPOEQUIP", "Tipo"}};
    // Captions hold accented letters and are read as UTF-8; field names are plain ASCII.
    for (const auto& c : colunas)
        qryModelos->declareField(QString::fromLatin1(c.campo)).setDisplayLabel(QString::fromUtf8(c.rotulo));

    qryVersoes = new Query(db, this);
    qryVersoes->setObjectName(QStringLiteral("qryVersoes"));
    qryVersoes->setSql(QStringLiteral("SELECT CODMODVERSAO, VERSAO FROM TABMODELOVERSAO "
                                      "WHERE CODMODELO = :CODMODELO AND ATIVO = 1 ORDER BY VERSAO"));
    qryVersoes->setReadOnly(true);

    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    cmbMarca = repLookupComboDef(this);
    cmbMarca->setObjectName(QStringLiteral("cmbMarca"));
    cmbMarca->setPlaceholderText(QStringLiteral("Selecione a marca"));
    // Without the shared data module the box has no list, and the search still works over every
    // brand.
    if (dmConsultasGerais) {
        // the brands as they are now
        ExecutaAcaoDataset([] {
            Query* marcas = dmConsultasGerais->QMarcas;
            if (marcas->active())
                marcas->refresh();
            else
                marcas->open();
        });
        cmbMarca->setLista(dmConsultasGerais->QMarcas, QStringLiteral("ID"), QStringLiteral("MARCA"));
    }
    edtPesquisa = new QLineEdit(this);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setPlaceholderText(QStringLiteral("Digite conteúdo a pesquisar e pressione ENTER"));
    edtPesquisa->setClearButtonEnabled(true);
    // Both boxes send their key events through eventFilter, which gives Enter and Delete their
    // special meaning.
    edtPesquisa->installEventFilter(this);
    cmbMarca->installEventFilter(this);
    topo->addWidget(new QLabel(QStringLiteral("Marca"), this));
    topo->addWidget(cmbMarca);
    topo->addWidget(edtPesquisa, 1);
    lay->addLayout(topo);

    grdLocalizacao = new QTableView(this);
    grdLocalizacao->setObjectName(QStringLiteral("grdLocalizacao"));
    fModelo = PreparaGrade(grdLocalizacao, qryModelos, false);
    fModelo->setColumns({QStringLiteral("id"), QStringLiteral("modelo"), QStringLiteral("DESCMARCA"),
                         QStringLiteral("NOMETIPOEQUIP")});
    ColunaPrincipal(grdLocalizacao, QStringLiteral("modelo"));
    lay->addWidget(grdLocalizacao, 1);

    auto* rodape = new QHBoxLayout;
    cmbVersao = new QComboBox(this);
    cmbVersao->setObjectName(QStringLiteral("cmbVersao"));
    cmbVersao->setPlaceholderText(QStringLiteral("Série/Versão"));
    rodape->addWidget(new QLabel(QStringLiteral("Série/Versão"), this));
    rodape->addWidget(cmbVersao, 1);
    btnConfirma = new QPushButton(QStringLiteral("Selecionar"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of them. Turning that
    // off keeps Enter from closing the search by accident.
    btnConfirma->setDefault(false);
    btnConfirma->setAutoDefault(false);
    btnCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setAutoDefault(false);
    rodape->addWidget(btnConfirma);
    rodape->addWidget(btnCancela);
    lay->addLayout(rodape);
    resize(720, 480);

    connect(cmbMarca, &TLookupCombo::valorAlterado, this, &TfrmPesquisaModelos::cmbMarcaPropertiesEditValueChanged);
    connect(grdLocalizacao, &QTableView::doubleClicked, this, &TfrmPesquisaModelos::btnConfirmaClick);
    connect(btnConfirma, &QPushButton::clicked, this, &TfrmPesquisaModelos::btnConfirmaClick);
    connect(btnCancela, &QPushButton::clicked, this, &TfrmPesquisaModelos::btnCancelaClick);
    // The versions must follow the current model both when the cursor moves and when the whole row
    // set is replaced, hence the two signals.
    connect(qryModelos, &Dataset::recordChanged, this, &TfrmPesquisaModelos::carregaVersoes);
    connect(qryModelos, &Dataset::resetDone, this, &TfrmPesquisaModelos::carregaVersoes);

    // every brand until one is chosen (or the company's brand at show)
    cmbMarcaPropertiesEditValueChanged();
}

void TfrmPesquisaModelos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt can send a show event again, for instance after the dialog was hidden. The flag keeps a
    // later one from replacing the brand the user has chosen since.
    if (fMostrado)
        return;
    fMostrado = true;
    if (qryMarcaEmpresa->active() && !qryMarcaEmpresa->isEmpty()) {
        const QVariant marca = qryMarcaEmpresa->field(QStringLiteral("MARCAVND")).value();
        // A company without a sales brand leaves the box empty, so the list stays on every brand.
        if (!marca.isNull())
            cmbMarca->setValor(marca);
    }
    edtPesquisa->setFocus();
}

// Closes and reopens the query because the brand is an SQL parameter. The text filter is applied
// again afterwards, so a brand change keeps what the user has typed in force.
void TfrmPesquisaModelos::cmbMarcaPropertiesEditValueChanged()
{
    ExecutaAcaoDataset([this] {
        qryModelos->close();
        qryModelos->param(QStringLiteral("MARCA")).setValue(cmbMarca->valor());
        qryModelos->open();
        Filtra();
    });
}

// Works on the rows already loaded, without going back to the database. Blank text removes the
// filter; otherwise "75" keeps "X 4275", since a match may be anywhere in the description.
void TfrmPesquisaModelos::Filtra()
{
    const QString texto = edtPesquisa->text().trimmed();
    if (texto.isEmpty()) {
        qryModelos->clearFilter();
        return;
    }
    // The text is captured by value because the filter is kept and used after this method has
    // returned.
    qryModelos->setFilter([texto](const Dataset& ds) {
        return ds.field(QStringLiteral("modelo")).asString().contains(texto, Qt::CaseInsensitive);
    });
}

bool TfrmPesquisaModelos::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtPesquisa && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Filtra();
            // Returning true stops the event here, so neither the edit nor the dialog acts on
            // Enter.
            return true; // swallowed
        }
    }
    // Delete in the brand box goes back to every brand
    if (watched == cmbMarca && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace) {
            // An empty value becomes a null :MARCA, which the model query takes as no brand
            // restriction.
            cmbMarca->setValor(QVariant());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the version box for the current model. The box is cleared first, so with no current
// model it ends up empty instead of showing versions of the previous one.
void TfrmPesquisaModelos::carregaVersoes()
{
    cmbVersao->clear();
    const bool temModelo = qryModelos->active() && !qryModelos->isEmpty();
    ExecutaAcaoDataset([this, temModelo] {
        qryVersoes->close();
        if (!temModelo)
            return;
        qryVersoes->param(QStringLiteral("CODMODELO")).setValue(qryModelos->field(QStringLiteral("id")).value());
        qryVersoes->open();
        // The code travels as item data beside the visible text; Escolhido reads it back through
        // currentData.
        for (qryVersoes->first(); !qryVersoes->eof(); qryVersoes->next())
            cmbVersao->addItem(qryVersoes->field(QStringLiteral("VERSAO")).asString(),
                               qryVersoes->field(QStringLiteral("CODMODVERSAO")).value());
    });
    // Leaves no version picked, even when there is just one, so a version is reported only after
    // it was really selected.
    cmbVersao->setCurrentIndex(-1);
}

// Copies the current row into a plain structure. The version is optional: with nothing picked in
// the box, CODMODVERSAO and VERSAO keep their initial values.
std::optional<TModeloEscolhido> TfrmPesquisaModelos::Escolhido() const
{
    if (!qryModelos->active() || qryModelos->isEmpty())
        return std::nullopt;
    auto campo = [this](const char* nome) { return qryModelos->field(QString::fromLatin1(nome)).value(); };
    TModeloEscolhido e;
    e.id = campo("id");
    e.modelo = campo("modelo").toString();
    e.marca = campo("marca");
    e.DESCMARCA = campo("DESCMARCA").toString();
    e.CODTIPOEQUIP = campo("CODTIPOEQUIP");
    e.NOMETIPOEQUIP = campo("NOMETIPOEQUIP").toString();
    e.SERIE = campo("SERIE").toString();
    e.POTENCIA = campo("POTENCIA");
    if (cmbVersao->currentIndex() >= 0) {
        e.CODMODVERSAO = cmbVersao->currentData();
        e.VERSAO = cmbVersao->currentText();
    }
    return e;
}

void TfrmPesquisaModelos::btnConfirmaClick()
{
    // With an empty list the dialog stays open, so an accepted result comes with a model. A double
    // click on the grid takes the same path.
    if (Escolhido())
        accept();
}

void TfrmPesquisaModelos::btnCancelaClick() { reject(); }

std::optional<TModeloEscolhido> PesquisaModelo(QWidget* dono)
{
    TfrmPesquisaModelos f(dono);
    if (f.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while the dialog still exists, because its queries and version box go away with it on
    // return.
    return f.Escolhido();
}
