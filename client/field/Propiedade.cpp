/*
 * Lets the user browse and edit the properties in TABPROP, with the owner and city names joined
 * in. One dataset drives the screen: the binder ties the editors to its fields, the navigator
 * works on it, and two read-only lists feed the owner and city combos. The constructor wires these
 * together without opening a query; the rows are read when the window is shown, after which the
 * editors are loaded. A post goes through the required-field check and then refreshes the customer
 * file's view of the table. The report runs on a query of its own.
 */
#include "Propiedade.h"

#include "NovoWidget.h"
#include "AcaoDataset.h"
#include "Abort.h"
#include "DBNavegador.h"
#include "DMTerravel.h"
#include "EditoresPadrao.h"
#include "FuncoesQuery.h"
#include "GradeEditores.h"
#include "LocaProp.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Report.h"
#include "VinculoCampos.h"
#include "uDMConexoes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace corvane::db;

QPointer<TFrmProp> FrmProp;

namespace {

// Every property with its owner's name and its city, by name.
const char* const kSqlPropriedades =
    "SELECT A.CODPROP, A.NOMEPROP, A.CODCLI, C.NOMECLI, A.ENDPROP, A.BAIRROPROP, A.CEPPROP, A.CXPOSTALPROP, "
    "A.CODCIDADE, CONCAT(B.CIDADE, ' - ', B.UF) AS MUNICPROP, A.UFPROP, A.FONEPROP, A.FONECOMPROP, A.CELPROP, "
    "A.CODPRODUTORPROP, A.CONTATOPROP, A.CARGOCONTATOPROP, A.FONECONTATOPROP FROM TABPROP A "
    "LEFT JOIN TABCIDADE B ON B.CODIGO = A.CODCIDADE LEFT JOIN TABCLIENTE C ON C.CODCLI = A.CODCLI "
    "ORDER BY A.NOMEPROP, A.CODPROP";

} // namespace

TFrmProp::TFrmProp(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FrmProp"));
    setWindowTitle(QStringLiteral("Cadastro de Propriedades"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    // The LEFT JOINs keep a property listed even when its owner or city code matches no row;
    // NOMECLI or MUNICPROP is then null. A city "Lavras" with UF "MG" gives MUNICPROP "Lavras -
    // MG".
    qryPropriedade = NovaConsulta(this, db, "qryPropriedade", QString::fromLatin1(kSqlPropriedades));
    // The SELECT spans three tables, so the table and key that receive the edits have to be named
    // here.
    GravaEmTabela(*qryPropriedade, QStringLiteral("TABPROP"), QStringLiteral("CODPROP"));
    // Both fields come from the joined tables and not from TABPROP, so they are kept out of the
    // update.
    for (const char* c : {"NOMECLI", "MUNICPROP"})
        qryPropriedade->declareField(QString::fromLatin1(c)).setInUpdate(false);
    qryPropriedade->declareField(QStringLiteral("NOMEPROP")).setRequired(true).setDisplayLabel(QStringLiteral("Propriedade"));
    qryPropriedade->declareField(QStringLiteral("CODCIDADE")).setRequired(true).setDisplayLabel(QStringLiteral("Município"));
    // Runs before the row is written: if NOMEPROP or CODCIDADE, the fields marked required above,
    // is missing, Abort leaves the post by exception.
    qryPropriedade->beforePost += [](Dataset& ds) {
        if (CamposRequeridosFaltando(ds))
            throw Abort();
    };
    // the customer file shows the same table
    qryPropriedade->afterPost += [](Dataset&) {
        // The main data module may not exist, or its query may be closed; a closed query is left
        // closed.
        if (dmPrincipal && dmPrincipal->qryPropriedade->active())
            dmPrincipal->qryPropriedade->refresh();
    };
    qryClientes = NovaConsulta(this, db, "qryClientes",
                               QStringLiteral("SELECT CODCLI, NOMECLI FROM TABCLIENTE ORDER BY NOMECLI"));
    qryClientes->setReadOnly(true);
    qryCidades = NovaConsulta(this, db, "qryCidades",
                              QStringLiteral("SELECT CODIGO, CONCAT(CIDADE, ' - ', UF) AS CIDADE FROM TABCIDADE "
                                             "ORDER BY CIDADE"));
    qryCidades->setReadOnly(true);
    rvPropriedades = new corvane::report::Report(QStringLiteral("rvRelPropriedades"), this);
    rvPropriedades->setObjectName(QStringLiteral("rvPropriedades"));

    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    vinculo = new TVinculoCampos(qryPropriedade, this);
    // The object name matters beyond labelling: the upper-case loop further down finds its edits
    // by these names.
    auto texto = [&](const char* nome, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        return e;
    };
    QLineEdit* codigo = texto("edtCodProp", 20);
    codigo->setReadOnly(true);
    cmbProprietario = repLookupComboDef(this);
    cmbProprietario->setObjectName(QStringLiteral("cmbProprietario"));
    cmbProprietario->setLista(qryClientes, QStringLiteral("CODCLI"), QStringLiteral("NOMECLI"));
    cmbMunicipio = repLookupComboDef(this);
    cmbMunicipio->setObjectName(QStringLiteral("cmbMunicipio"));
    cmbMunicipio->setLista(qryCidades, QStringLiteral("CODIGO"), QStringLiteral("CIDADE"));
    QComboBox* uf = repCmbUF(this);
    uf->setObjectName(QStringLiteral("cmbUF"));
    // The order of the entries is the order of the form rows, and each entry also names the
    // dataset field its editor is bound to. The two "Fone :" rows differ by field: FONEPROP and
    // FONECONTATOPROP.
    const struct {
        const char* rotulo;
        QWidget* editor;
        const char* campo;
    } editores[] = {
        {"Código :", codigo, "CODPROP"},
        {"Propriedade :", texto("edtNomeProp", 100), "NOMEPROP"},
        {"Proprietário :", cmbProprietario, "CODCLI"},
        {"Endereço :", texto("edtEndProp", 150), "ENDPROP"},
        {"Bairro :", texto("edtBairroProp", 50), "BAIRROPROP"},
        {"CEP :", repMaskEditCEP(this), "CEPPROP"},
        {"Cx. Postal :", texto("edtCxPostalProp", 20), "CXPOSTALPROP"},
        {"Município :", cmbMunicipio, "CODCIDADE"},
        {"UF :", uf, "UFPROP"},
        {"Fone :", repMaskEditTelefone(this), "FONEPROP"},
        {"Fone Com. :", repMaskEditTelefone(this), "FONECOMPROP"},
        {"Celular :", repMaskEditTelefone(this), "CELPROP"},
        {"Cód. Produtor :", texto("edtCodProdutorProp", 20), "CODPRODUTORPROP"},
        {"Contato :", texto("edtContatoProp", 50), "CONTATOPROP"},
        {"Cargo :", texto("edtCargoContatoProp", 50), "CARGOCONTATOPROP"},
        {"Fone :", repMaskEditTelefone(this), "FONECONTATOPROP"},
    };
    for (const auto& e : editores) {
        // Editors named earlier keep their name. One that arrives unnamed takes it from the field,
        // so an unnamed editor for CEPPROP becomes "edtCEPPROP".
        if (e.editor->objectName().isEmpty())
            e.editor->setObjectName(QStringLiteral("edt") + QString::fromLatin1(e.campo));
        form->addRow(QString::fromUtf8(e.rotulo), e.editor);
        vinculo->vincula(e.editor, QString::fromLatin1(e.campo));
    }
    // These names must match the ones given in the table above, since findChild returns null for
    // an unknown name and that null would go straight to Maiusculas.
    for (const char* nome : {"edtNomeProp", "edtEndProp", "edtBairroProp", "edtContatoProp", "edtCargoContatoProp"})
        Maiusculas(findChild<QLineEdit*>(QString::fromLatin1(nome)));
    navPropriedade = new TDBNavegador(TDBNavegador::Todos(), this);
    navPropriedade->setObjectName(QStringLiteral("navPropriedade"));
    navPropriedade->setDataset(qryPropriedade);
    auto* botoes = new QHBoxLayout;
    BtnLoca = new QPushButton(QStringLiteral("Localiza Propriedades"), this);
    BtnLoca->setObjectName(QStringLiteral("BtnLoca"));
    BtnRela = new QPushButton(QStringLiteral("Relação de Propriedades"), this);
    BtnRela->setObjectName(QStringLiteral("BtnRela"));
    for (QPushButton* b : {BtnLoca, BtnRela}) {
        // Push buttons in a QDialog are auto-default, so without this Enter in an edit could open
        // the search or run the report.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    Retorno = NovoWidget<QLineEdit>(this, "Retorno");
    Retorno->setVisible(false);
    lay->addLayout(form);
    lay->addWidget(navPropriedade);
    lay->addLayout(botoes);
    connect(BtnLoca, &QPushButton::clicked, this, &TFrmProp::BtnLocaClick);
    connect(BtnRela, &QPushButton::clicked, this, &TFrmProp::BtnRelaClick);
}

TFrmProp::~TFrmProp() = default;

// Each show closes and reopens the three queries, so changes made elsewhere are picked up. The
// lists behind the combos open before the properties, and the editors are loaded last, once there
// are rows to take values from.
void TFrmProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ExecutaAcaoDataset([this] {
        for (Query* q : {qryClientes, qryCidades, qryPropriedade}) {
            q->close();
            q->open();
        }
    });
    vinculo->carrega();
}

bool TFrmProp::LocalizaPropriedade(qint64 CodProp)
{
    bool achou = false;
    ExecutaAcaoDataset([&] {
        if (!qryPropriedade->active())
            qryPropriedade->open();
        // Settles an edit in progress before the cursor leaves the row. If that stops the action,
        // the locate is not reached and the result stays false.
        qryPropriedade->checkBrowseMode();
        achou = qryPropriedade->locate(QStringLiteral("CODPROP"), QVariant(CodProp));
    });
    return achou;
}

void TFrmProp::BtnLocaClick()
{
    // WA_DeleteOnClose destroys the search window when it closes, which sets the QPointer back to
    // null; the next click then builds a new one. While it is open, a click brings the same window
    // to the front.
    if (!FrmLocaProp) {
        FrmLocaProp = new TFrmLocaProp(this, this);
        FrmLocaProp->setAttribute(Qt::WA_DeleteOnClose);
    }
    FrmLocaProp->show();
    FrmLocaProp->raise();
}

void TFrmProp::BtnRelaClick()
{
    // The report reads through a separate query with the same SQL, so printing moves neither the
    // form's current row nor disturbs an edit in progress.
    auto* lista = new Query(qryPropriedade->database(), this);
    lista->setSql(QString::fromLatin1(kSqlPropriedades));
    lista->setReadOnly(true);
    ExecutaAcaoDataset([&] {
        lista->open();
        // The report knows its data by the name "qryPropriedade", although the query handed over
        // is the temporary one. Each click hands over a new query before execute, because the
        // previous one is deleted.
        rvPropriedades->setDataset(QStringLiteral("qryPropriedade"), lista);
        rvPropriedades->execute();
    });
    lista->deleteLater();
}
