#pragma once

#include "uDocumentosCliente.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// "Documentos Diveros": a customer's scanned documents as thumbnails and his other files as panels,
// with scanning, attaching and deleting. Frees itself when closed.
class TFrmVisualizaGrid : public QWidget {
    Q_OBJECT
public:
    explicit TFrmVisualizaGrid(QWidget* parent = nullptr, const QSqlDatabase& db = QSqlDatabase::database());
    ~TFrmVisualizaGrid() override;

    int CodCli = 0;

    // Reopens the page's list with the type filter.
    void Atualiza();
    // The rows on show, in the page's order.
    const QList<TDocumentoCliente>& Documentos() const { return m_documentos; }

    void btnDigitalizarClick();
    void btnInserirClick();
    void btnExcluirClick();
    // "Abrir Arquivo" of a panel on "Outros Documentos".
    void AbreArquivo(int Indice);

    // Picks the file "Inserir novo" attaches (the open dialog unless replaced).
    std::function<QString(QWidget*)> EscolheArquivo;
    // Opens a document with the desktop (xdg-open unless replaced).
    std::function<bool(const QString&)> AbreNoDesktop;

    QComboBox* cbTipoDoc;
    QCheckBox* chkTodos;
    QPushButton* btnDigitalizar;
    QPushButton* btnInserir;
    QPushButton* btnExcluir;
    QPushButton* btnFechar;
    QTabWidget* pgDocumentos;
    QListWidget* lvEscaneados;
    QListWidget* lvOutros;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int formaDaPagina() const;
    void montaMiniaturas();
    void montaPaineis();
    void gravaDescricoes();

    TdmDocumentosCliente m_dados;
    QSqlDatabase m_db;
    QList<TDocumentoCliente> m_documentos;
    // The panels of "Outros Documentos" with their rows, for the descriptions typed there.
    struct Painel {
        TDocumentoCliente Documento;
        QPointer<QLineEdit> Descricao;
    };
    QList<Painel> m_paineis;
    bool m_aberto = false;
};

extern QPointer<TFrmVisualizaGrid> FrmVisualizaGrid;

// Opens the documents screen of a customer on "Documentos Escaneados".
TFrmVisualizaGrid* MostraDocumentosCliente(QWidget* Dono, int CodCli);
