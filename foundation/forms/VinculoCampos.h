#pragma once

#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace corvane::db {
class Dataset;
}

// Keeps the editors of an edit tab and the fields of a dataset together, through each editor's
// user property (the one QDataWidgetMapper uses: QLineEdit's text, QCheckBox's checked, a
// look-up combo's value ...): the editor shows the current record, and a change by the user puts
// the dataset into edit mode (insert when empty) and sets the field. Texts show numbers with the
// decimal comma; an empty text is a null. Each editor names its field in the property "campo".
class TVinculoCampos : public QObject {
    Q_OBJECT
public:
    explicit TVinculoCampos(corvane::db::Dataset* dataset, QObject* parent = nullptr);
    void vincula(QWidget* editor, const QString& campo);
    void carrega();
    // While `pagina` is hidden (another tab shown) the editors are not loaded; they are when it shows.
    void adiaEnquantoOculta(QWidget* pagina);
    // Automatic editing (on by default): a change by the user starts the edit. Off, only a dataset
    // already in insert or edit takes changes; any other change is undone.
    bool edicaoAutomatica() const { return fEdicaoAutomatica; }
    void setEdicaoAutomatica(bool on);

signals:
    void edicaoAutomaticaAlterada(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void editorAlterado();

private:
    struct Vinculo {
        QPointer<QWidget> editor;
        QString campo;
        QMetaProperty propriedade;
    };
    void escreve(const Vinculo& v);
    QPointer<corvane::db::Dataset> fDataset;
    QList<Vinculo> fVinculos;
    bool fCarregando = false;
    QPointer<QWidget> fPagina;
    bool fPendente = false;
    bool fEdicaoAutomatica = true;
};
