#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class TdmConfigura;

// "Configurações": the local options of "Corvane.ini", the installation options and the field
// rules of customers and their banks, whose change recomputes which registrations are pending.
class TFrmConfigura : public QWidget {
    Q_OBJECT
public:
    explicit TFrmConfigura(QWidget* AOwner = nullptr, const QString& ArquivoIniLocal = {});
    ~TFrmConfigura() override;

    void btnSalvarClick();
    void CarregaOpcoes();

    TdmConfigura* dmConfigura;
    QTabWidget* pgcConfig;
    QRadioButton* rbLocal;
    QRadioButton* rbFtp;
    QGroupBox* gbLocal;
    QGroupBox* gbFtp;
    QLineEdit* edCaminho;
    QLineEdit* edServidor;
    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QLineEdit* edSite;
    QCheckBox* chkRedeExt;
    QLineEdit* edCamRedeExt;
    QLineEdit* edCaminhoServidor;
    QHash<QString, QCheckBox*> Caixas;   // Boolean options by setting name
    QHash<QString, QLineEdit*> Numeros;  // integer options by setting name
    QTableView* grdCmpCliente;
    QTableView* grdCmpBanco;
    QLabel* lblNps;
    QPushButton* btnSalvar;
    QPushButton* btnFechar;
    bool MostraAlertas = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* criaGeral();
    QWidget* criaCliente();
    QWidget* criaBanco();
    QWidget* criaSistema();
    QCheckBox* caixa(QWidget* dono, const char* opcao, const QString& legenda);
    QLineEdit* numero(QWidget* dono, const char* opcao);
    QTableView* grade(QWidget* dono, const char* nome, bool cliente);
    void modoFotos();

    QString fIni;
    bool fMostrado = false;
};

extern TFrmConfigura* FrmConfigura;
