/*
 * Searches properties by code or by name as the user types and hands the chosen one to the form
 * that opened the dialog. Each change of the text runs Pesquisa, which rewrites the FILTRO macro
 * and reopens qryLocaliza. The result goes back through the Retorno text of fProp, "Sim" or "Nao",
 * and OK also asks it to locate the property of the current row. Without fProp the dialog still
 * searches but reports nothing.
 */
#include "LocaProp.h"

#include "NovoWidget.h"
#include "AcaoDataset.h"
#include "CondicaoPesquisa.h"
#include "DatasetModel.h"
#include "GradeEditores.h"
#include "Propiedade.h"
#include "Query.h"
#include "uDMConexoes.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvane::db;
using corvane::pesquisa::Comparacao;

TFrmLocaProp::TFrmLocaProp(TFrmProp* Prop, QWidget* AOwner) : QDialog(AOwner), fProp(Prop)
{
    setObjectName(QStringLiteral("FrmLocaProp"));
    setWindowTitle(QStringLiteral("Localiza Propriedade"));
    qryLocaliza = new Query(dmConexoes->MyConnection1(), this);
    qryLocaliza->setObjectName(QStringLiteral("qryLocaliza"));
    // The constant 1=1 lets the macro add its condition with a plain AND, or vanish altogether.
    // The LEFT JOIN keeps properties whose customer is not found, and no more than 500 rows come
    // back.
    qryLocaliza->setSql(QStringLiteral("SELECT A.CODPROP, A.NOMEPROP, C.NOMECLI AS NomeCli FROM TABPROP A "
                                       "LEFT JOIN TABCLIENTE C ON C.CODCLI = A.CODCLI WHERE 1=1 &FILTRO "
                                       "ORDER BY A.NOMEPROP LIMIT 500"));
    qryLocaliza->setReadOnly(true);
    qryLocaliza->macro(QStringLiteral("FILTRO")).setActive(false);
    qryLocaliza->declareField(QStringLiteral("CODPROP")).setDisplayLabel(QStringLiteral("Cód.Prop."));
    qryLocaliza->declareField(QStringLiteral("NOMEPROP")).setDisplayLabel(QStringLiteral("Propriedade"));
    qryLocaliza->declareField(QStringLiteral("NomeCli")).setDisplayLabel(QStringLiteral("Proprietário"));

    auto* lay = new QVBoxLayout(this);
    RGLocaProp = new QGroupBox(QStringLiteral("Localiza Pôr :"), this);
    RGLocaProp->setObjectName(QStringLiteral("RGLocaProp"));
    auto* layTipo = new QHBoxLayout(RGLocaProp);
    rbCodigo = new QRadioButton(QStringLiteral("Código"), RGLocaProp);
    rbCodigo->setObjectName(QStringLiteral("rbCodigo"));
    rbPropriedade = new QRadioButton(QStringLiteral("Propriedade"), RGLocaProp);
    rbPropriedade->setObjectName(QStringLiteral("rbPropriedade"));
    layTipo->addWidget(rbCodigo);
    layTipo->addWidget(rbPropriedade);
    rbCodigo->setChecked(true);
    EditLoca = NovoWidget<QLineEdit>(this, "EditLoca");
    EditLoca->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: navy; } "
                                           "QLineEdit:focus { background: navy; color: white; }"));
    // Both the text box and the grid are watched, so the keys handled in eventFilter work wherever
    // the focus is.
    EditLoca->installEventFilter(this);
    grdLocaliza = NovoWidget<QTableView>(this, "grdLocaliza");
    DatasetModel* modelo = PreparaGrade(grdLocaliza, qryLocaliza, false);
    modelo->setColumns({QStringLiteral("CODPROP"), QStringLiteral("NOMEPROP"), QStringLiteral("NomeCli")});
    grdLocaliza->installEventFilter(this);
    auto* botoes = new QHBoxLayout;
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    for (QPushButton* b : {BtnOK, BtnCancelar}) {
        // Keeps Enter from pressing one of the buttons by default.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    lay->addWidget(RGLocaProp);
    lay->addWidget(EditLoca);
    lay->addWidget(grdLocaliza, 1);
    lay->addLayout(botoes);

    // Changing the type fires toggled on both buttons; the one being unchecked is ignored so the
    // work is done once. Clearing a text that was not empty also runs the search again, through
    // textChanged.
    auto trocaTipo = [this](bool marcado) {
        if (!marcado)
            return;
        EditLoca->clear();
        EditLoca->setFocus();
    };
    connect(rbCodigo, &QRadioButton::toggled, this, trocaTipo);
    connect(rbPropriedade, &QRadioButton::toggled, this, trocaTipo);
    connect(EditLoca, &QLineEdit::textChanged, this, &TFrmLocaProp::Pesquisa);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmLocaProp::BtnOKClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmLocaProp::BtnCancelarClick);
    connect(grdLocaliza, &QTableView::doubleClicked, this, &TFrmLocaProp::BtnOKClick);
}

int TFrmLocaProp::TipoBusca() const { return rbPropriedade->isChecked() ? 1 : 0; }

void TFrmLocaProp::setTipoBusca(int tipo) { (tipo == 1 ? rbPropriedade : rbCodigo)->setChecked(true); }

void TFrmLocaProp::Pesquisa()
{
    const QString texto = EditLoca->text().trimmed();
    ExecutaAcaoDataset([&] {
        qryLocaliza->close();
        Macro& filtro = qryLocaliza->macro(QStringLiteral("FILTRO"));
        // With no text the macro is switched off and the whole list is shown, up to the limit.
        filtro.setActive(!texto.isEmpty());
        if (!texto.isEmpty()) {
            bool numero = false;
            // By code, "12" searches for 12, while "abc", or a number too long for 64 bits, is
            // replaced by -1. By name the text may appear anywhere in it.
            texto.toLongLong(&numero);
            // a code that is not a number finds nothing
            const auto c = TipoBusca() == 0
                ? corvane::pesquisa::MontaCondicao(QStringLiteral("A.CODPROP"), Comparacao::Igual,
                                                   numero ? texto : QStringLiteral("-1"), QStringLiteral("vp0"))
                : corvane::pesquisa::MontaCondicao(QStringLiteral("A.NOMEPROP"), Comparacao::Contem, texto,
                                                   QStringLiteral("vp0"));
            // The macro is filled in before the parameter is set, because vp0 enters the statement
            // only with this condition.
            filtro.setValue(QStringLiteral("AND ") + c.sql);
            qryLocaliza->param(QStringLiteral("vp0")).setValue(c.valor);
        }
        qryLocaliza->open();
    });
}

// Opens searching by name. Pesquisa is called outright because an empty text box that is cleared
// again sends no textChanged, and the list would stay unloaded.
void TFrmLocaProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setTipoBusca(1);
    EditLoca->setFocus();
    Pesquisa();
}

// Leaves the dialog with code selected and no text, so a search does not carry over to the next
// time the same object is shown.
void TFrmLocaProp::closeEvent(QCloseEvent* event)
{
    setTipoBusca(0);
    EditLoca->clear();
    QDialog::closeEvent(event);
}

bool TFrmLocaProp::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the box starts a new search. The event is still passed on, so the click places
    // the cursor as usual.
    if (watched == EditLoca && event->type() == QEvent::MouseButtonPress)
        EditLoca->clear();
    if ((watched == EditLoca || watched == grdLocaliza) && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        // These keys close the dialog without touching Retorno; only the buttons and a double
        // click in the grid write to it. Returning true keeps QDialog from handling the same key
        // as well.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Also runs on a double click in the grid. "Sim" is written even when the search found nothing,
// but a property is located only if there is a row to take the code from.
void TFrmLocaProp::BtnOKClick()
{
    if (fProp) {
        fProp->Retorno->setText(QStringLiteral("Sim"));
        if (qryLocaliza->active() && !qryLocaliza->isEmpty())
            fProp->LocalizaPropriedade(qryLocaliza->field(QStringLiteral("CODPROP")).asLongLong());
    }
    close();
}

void TFrmLocaProp::BtnCancelarClick()
{
    if (fProp)
        fProp->Retorno->setText(QStringLiteral("Nao"));
    close();
}
