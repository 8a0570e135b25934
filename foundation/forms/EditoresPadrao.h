#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace corvane::db {
class Dataset;
}

// The shared editors of the register forms. Each names its value as the user property, so the
// field binding (TVinculoCampos) handles it with no code of its own.

// A look-up combo over a dataset: shows `campoTexto` of its rows, its value is `campoChave`. It
// reads its list again whenever the dataset is reopened or refreshed.
class TLookupCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QVariant valor READ valor WRITE setValor NOTIFY valorAlterado USER true)
public:
    explicit TLookupCombo(QWidget* parent = nullptr);
    void setLista(corvane::db::Dataset* lista, const QString& campoChave, const QString& campoTexto);
    corvane::db::Dataset* lista() const { return fLista; }
    QVariant valor() const;
    void setValor(const QVariant& v);
    void carregaLista();
    // Read-only: shows its value, the user cannot open the list or change it.
    bool isReadOnly() const { return fSomenteLeitura; }
    void setReadOnly(bool on) { fSomenteLeitura = on; }
    void showPopup() override;

signals:
    void valorAlterado(const QVariant& valor);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    QPointer<corvane::db::Dataset> fLista;
    QString fChave, fTexto;
    bool fCarregando = false;
    bool fSomenteLeitura = false;
};

// An edit with an input mask whose value is the digits typed, without the mask's literals.
class TEditMascara : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString valor READ valor WRITE setValor NOTIFY valorAlterado USER true)
public:
    TEditMascara(const QString& mascara, QWidget* parent = nullptr);
    QString valor() const;
    void setValor(const QString& digitos);

signals:
    void valorAlterado(const QString& valor);
};

// An upper-case edit with one button at its end (a search).
class TEditPesquisa : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditPesquisa(QWidget* parent = nullptr);
    QAction* botao() const { return fBotao; }

signals:
    void BotaoClicado();

private:
    QAction* fBotao;
};

// The editor repository: the 27 UFs, the look-up combo, the CNPJ, CEP and telephone masks, the
// search button edit.
QComboBox* repCmbUF(QWidget* parent);
TLookupCombo* repLookupComboDef(QWidget* parent);
TEditMascara* repMaskEditCNPJ(QWidget* parent);
TEditMascara* repMaskEditCEP(QWidget* parent);
TEditMascara* repMaskEditTelefone(QWidget* parent);
TEditPesquisa* repButtonEditPesquisa(QWidget* parent);
