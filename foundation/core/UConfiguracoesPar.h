#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace corvane::db {
class Query;
}

// Typed settings: a general value per installation (TABCONFIGNOVO) and an optional value per user
// (TABCONFIGUSU) that overrides it. The stored name is the enumerator without "tcn".
enum TConfigNome {
    tcnPAINELREFT = 0,
    tcnPAINELSKIN = 1,
    tcnDEFTEXPDV = 2,
    tcnDEFMOVESTOQRES = 3,
    tcnDEFMOVESTOQENT = 4,
    tcnDEFMOVESTOQSAI = 5,
    tcnESTCRIASCPV = 6,
    tcnESTCRIAOCDASC = 7,
    tcnESTVISPRECUSTO = 8,
    tcnESTVINCSCPV = 9,
    tcnESTVINCPROPV = 10,
};

// "PAINELREFT" for tcnPAINELREFT, and so on.
QString NomeConfiguracao(TConfigNome ANomeConf);

// Made for one use on dmConexoes' main connection and freed right after.
class TConfiguracao : public QObject {
    Q_OBJECT
public:
    explicit TConfiguracao(QObject* AOwner = nullptr);
    ~TConfiguracao() override;

    // The user's value when the user has one that is not null, else the general value (empty when
    // neither exists). ACodUsuario 0 reads the general value. The typed readers throw EConvertError
    // for a text of another kind (an empty text included).
    QString getConfigString(TConfigNome ANomeConf, int ACodUsuario);
    int getConfigInteger(TConfigNome ANomeConf, int ACodUsuario);
    // "True"/"False" in any case, or a number (non-zero is true).
    bool getConfigBoolean(TConfigNome ANomeConf, int ACodUsuario);
    // "." or "," as the decimal separator.
    double getConfigFloat(TConfigNome ANomeConf, int ACodUsuario);
    QVariant getConfigVariant(TConfigNome ANomeConf, int ACodUsuario);

    // Stores the user's value (the row is made when missing).
    void setValorConfiguracao(TConfigNome ANomeConf, int ACodUsuario, const QString& AValor);
    // Stores the general value (the row is made when missing).
    void setValorConfiguracaoGeral(TConfigNome ANomeConf, const QString& AValor);

    // How a Boolean is stored: "-1" for true, "0" for false.
    static QString TextoBooleano(bool AValor);

private:
    void carrega(TConfigNome ANomeConf, int ACodUsuario);
    void fecha();
    QVariant valorEfetivo(TConfigNome ANomeConf, int ACodUsuario);

    corvane::db::Query* qryConfig;
    corvane::db::Query* qryConfigUsu;
};
