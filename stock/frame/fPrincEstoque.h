#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>

class ProcedimentosEstoque;
class QLabel;
class QMenu;
class TfrmGerenteOnlineEstoque;

namespace corvane::db {
class Query;
}

// One action of the stock program. The right code is its Tag (CODLIB of TABESTUSUDIREITOS); Tag 0 is
// always granted. An action without Fabrica (and not a routine of the window) stays disabled.
struct TAcaoEstoque {
    enum Modo { Unica, Modal, Rotina };
    const char* Nome;
    const char* Legenda;
    int Tag;
    const char* Menu = nullptr; // menu path of object names; nullptr: no item
    Modo Abertura = Unica;
    QWidget* (*Fabrica)(QWidget* dono) = nullptr;
    const char* Tela = nullptr;       // class of the window it opens (the screenshot command's name)
    const char* Pendente = nullptr;   // why it is off, for the tooltip, while its window is missing
};

const QList<TAcaoEstoque>& AcoesEstoque();

// Top-level menus need their own Tag among the rights, except Tag 1, which is always open; the
// administrator gets everything.
bool MenuEstoqueLiberado(int tag, const QSet<int>& direitos, bool administrador);
bool AcaoEstoqueLiberada(int tag, const QSet<int>& direitos, bool administrador);
// Whether the user may use an action of the stock program: the main window's enabled state, or
// without the window the user's stock rights; screens check it before they open another.
bool AcaoEstoqueHabilitada(const QString& nome);

// The main window of the stock program: menus and actions granted by the user's stock rights, the
// access-log row of the run, the dashboard and the services the module's screens share.
class TfrmPrincEstoque : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincEstoque(QWidget* parent = nullptr);
    ~TfrmPrincEstoque() override;

    void AplicaDireitosUsuario();
    void AtualizaBarraStatus();
    void actTrocarUsuarioExecute();
    void actAjudaExecute();
    // Ends the run without asking (the updater's request), closing the access-log row.
    void EncerraSemPerguntar();

    // ID of the first purchase-order status ('E') that is conclusive positive / negative / default;
    // 0 when there is none.
    int StatusConclusivoPositivo();
    int StatusConclusivoNegativo();
    int StatusPadraoOC();

    QAction* Acao(const QString& nome) const { return fAcoes.value(nome); }
    QMenu* Menu(const QString& nome) const { return fMenus.value(nome); }
    static QString Titulo();

    QMenuBar* MainMenu1;
    QLabel* stbUsuario;
    QLabel* stbServidor;
    corvane::db::Query* qryDireitosAcesso;
    ProcedimentosEstoque* stpLinkPedidoEstoque;
    TfrmGerenteOnlineEstoque* frmGerenteOnlineEstoque = nullptr;

signals:
    void Fechado();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void criaAcoes();
    void criaMenus();
    QMenu* menuDoCaminho(const QString& caminho);
    void executa(const TAcaoEstoque& entrada);
    int primeiroStatus(const QString& condicao);

    QHash<QString, QAction*> fAcoes;
    QHash<QString, QMenu*> fMenus;
    QHash<QString, QPointer<QWidget>> fJanelas;
    bool fMostrado = false;
    bool fSemPergunta = false;
};

extern TfrmPrincEstoque* frmPrincEstoque;
