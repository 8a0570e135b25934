/*
 * Provides the combos and line edits of the forms, with a plain value in place of the displayed
 * text. TLookupCombo copies key and text of a dataset's rows into its items and reselects by key;
 * TEditMascara reduces its text to digits; TEditPesquisa forwards a click on its trailing action
 * as BotaoClicado. The rep functions build them, owned by the given parent.
 */
#include "EditoresPadrao.h"

#include "Dataset.h"
#include "GradeEditores.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QStyle>

using namespace corvane::db;

TLookupCombo::TLookupCombo(QWidget* parent) : QComboBox(parent)
{
    // Filling the list moves the index too (clear sets -1, the first item added becomes current),
    // so fCarregando keeps those moves from passing as changes of value.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!fCarregando)
            emit valorAlterado(valor());
    });
}

void TLookupCombo::setLista(Dataset* lista, const QString& campoChave, const QString& campoTexto)
{
    if (fLista)
        disconnect(fLista, nullptr, this, nullptr);
    fLista = lista;
    fChave = campoChave;
    fTexto = campoTexto;
    if (lista)
        connect(lista, &Dataset::resetDone, this, &TLookupCombo::carregaLista);
    carregaLista();
}

void TLookupCombo::carregaLista()
{
    // Taken before clear, which would lose it.
    const QVariant atual = valor();
    fCarregando = true;
    clear();
    if (fLista && fLista->active()) {
        const Field& chave = fLista->field(fChave);
        const Field& texto = fLista->field(fTexto);
        for (int i = 0; i < fLista->recordCount(); ++i)
            fLista->withRecord(i, [&] { addItem(texto.displayText(), chave.value()); });
    }
    // The former key is selected again wherever its row now stands. If it is gone, the combo ends
    // with nothing selected and a null value, and valorAlterado is not emitted.
    setCurrentIndex(atual.isNull() ? -1 : findData(atual));
    fCarregando = false;
}

QVariant TLookupCombo::valor() const { return currentIndex() < 0 ? QVariant() : currentData(); }

void TLookupCombo::setValor(const QVariant& v)
{
    // A value that is not in the list selects nothing, just as null does.
    const int i = v.isNull() ? -1 : findData(v);
    if (i != currentIndex())
        setCurrentIndex(i);
}

void TLookupCombo::showPopup()
{
    if (!fSomenteLeitura)
        QComboBox::showPopup();
}

void TLookupCombo::mousePressEvent(QMouseEvent* e)
{
    if (fSomenteLeitura)
        e->ignore();
    else
        QComboBox::mousePressEvent(e);
}

void TLookupCombo::keyPressEvent(QKeyEvent* e)
{
    // Tab and the other keys a combo does not use still travel to the form
    const bool navegacao = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Escape ||
                           e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (fSomenteLeitura && !navegacao)
        e->ignore();
    else
        QComboBox::keyPressEvent(e);
}

void TLookupCombo::wheelEvent(QWheelEvent* e)
{
    // An ignored wheel event goes on to the parent, so a scrolling area around the combo can still
    // scroll.
    if (fSomenteLeitura)
        e->ignore();
    else
        QComboBox::wheelEvent(e);
}

TEditMascara::TEditMascara(const QString& mascara, QWidget* parent) : QLineEdit(parent)
{
    // The mask is set before the connection, so setting it does not emit valorAlterado.
    setInputMask(mascara);
    connect(this, &QLineEdit::textChanged, this, [this] { emit valorAlterado(valor()); });
}

QString TEditMascara::valor() const
{
    // Example: the text "01310-100" gives "01310100".
    QString digitos;
    for (QChar c : text())
        if (c.isDigit())
            digitos += c;
    return digitos;
}

void TEditMascara::setValor(const QString& digitos)
{
    // Compares digits with digits, so writing back the same value leaves the text and the cursor
    // alone. The mask puts its literals in by itself when given digits only.
    if (digitos != valor())
        setText(digitos);
}

TEditPesquisa::TEditPesquisa(QWidget* parent) : QLineEdit(parent)
{
    Maiusculas(this);
    fBotao = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    fBotao->setObjectName(QStringLiteral("btnPesquisa"));
    connect(fBotao, &QAction::triggered, this, &TEditPesquisa::BotaoClicado);
}

QComboBox* repCmbUF(QWidget* parent)
{
    auto* cmb = new QComboBox(parent);
    cmb->addItems(ListaUF());
    // Adding items to an empty combo selects the first one; this takes it back, so no UF looks
    // chosen.
    cmb->setCurrentIndex(-1);
    return cmb;
}

TLookupCombo* repLookupComboDef(QWidget* parent) { return new TLookupCombo(parent); }

// The masks keep the digits only: "000" digits may be left blank, as the register forms allow.
TEditMascara* repMaskEditCNPJ(QWidget* parent) { return new TEditMascara(QStringLiteral("000.000.000/0000-00;_"), parent); }
TEditMascara* repMaskEditCEP(QWidget* parent) { return new TEditMascara(QStringLiteral("00000-000;_"), parent); }
TEditMascara* repMaskEditTelefone(QWidget* parent) { return new TEditMascara(QStringLiteral("(00)0000-0000;_"), parent); }

TEditPesquisa* repButtonEditPesquisa(QWidget* parent) { return new TEditPesquisa(parent); }
