#pragma once

#include "fFormGenericoFixo.h"

// A register whose detail dataset follows the current master row: the detail's parameters named
// "MSC_" + a master field receive that field's value, new detail rows get the master's key.
class TfrmCadastroMestreDetalheGenerico : public TfrmFormGenericoFixo {
    Q_OBJECT
public:
    explicit TfrmCadastroMestreDetalheGenerico(QWidget* AOwner = nullptr);

    corvane::db::Query* DataSetDetalhe() const { return fDataSetDetalhe; }
    void setDataSetDetalhe(corvane::db::Query* dataset);
    const QString& CampoChaveDetalhe() const { return fCampoChaveDetalhe; }
    void setCampoChaveDetalhe(const QString& campo);
    const QString& TabelaDetalhe() const { return fTabelaDetalhe; }
    void setTabelaDetalhe(const QString& tabela);
    const QString& CampoChavePai() const { return fCampoChavePai; }
    void setCampoChavePai(const QString& campo) { fCampoChavePai = campo; }
    bool ChaveOfflineDetalhe() const { return fChaveOfflineDetalhe; }
    void setChaveOfflineDetalhe(bool on);

    virtual void AposRolarPrincipal();
    virtual void AntesGravarDetalhe();
    virtual void AposGravarDetalhe();
    virtual void AntesInserirDetalhe();
    virtual void AntesEditarDetalhe();
    virtual void AposInserirDetalhe();
    virtual bool isValidoDataSetDetalhe();
    // The master's refresh after a post also brings the detail of the (new) current row.
    void AposGravarPrincipal() override;

    void carregaDataSetDetalhe();
    void vinculaEventosDataSetPrincipal();
    virtual void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<corvane::db::Query> fDataSetDetalhe;
    QString fCampoChaveDetalhe;
    QString fTabelaDetalhe;
    QString fCampoChavePai;
    bool fChaveOfflineDetalhe = false;
    bool fMostrado = false;
};
