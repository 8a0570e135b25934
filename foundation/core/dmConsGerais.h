#pragma once

#include "dmConsGeraisRepositorio.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace corvane::db {
class Dataset;
class DatasetModel;
class MemTable;
class Query;
} // namespace corvane::db

// The look-up lists shared by the screens of the main client, the small editable lists with their
// key drawing, and the shared editor repository. Created once by the main form after the login;
// ReabreParaUsuario follows a user switch.
//
// Filter macros (FILTROCOND, FILTROBUSCA, MACROPESQUISA) take fragments built by code that begin
// with "AND" (their queries already have a WHERE); values travel as parameters of the query.
class TdmConsultasGerais : public QObject {
    Q_OBJECT
public:
    // Opens every list for the logged user (gCodUsuario, gAdministrador) on the given connection,
    // by default dmConexoes' MyConnection1.
    explicit TdmConsultasGerais(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    ~TdmConsultasGerais() override;

    // Reopens the lists that depend on the logged user: companies and company groups of the user,
    // sellers (all of them for an administrator or a holder of CARREGAREGCLIENTE), customers and
    // routes under the seller restriction.
    void ReabreParaUsuario();

    // Closes qStatus, sets :TIPO (a status type letter, or null for all) and opens it.
    void CarregaDataSetStatus(const QVariant& Tipo);
    // ComboBoxAnoAcima: Y .. Y+10; ComboBoxAnoAbaixo: Y+1, Y, .. Y-60 (newest first).
    void CarregaComboBoxAnos(const QDate& hoje = QDate::currentDate());
    // Reopens the searchable customer fields (the combo is not used).
    void CarregaComboCampoCliente(QObject* Combo = nullptr);

    // Look-up lists.
    corvane::db::Query* qryBancos;
    corvane::db::Query* QVendedores;
    corvane::db::Query* QCidade;
    corvane::db::Query* QCulturas;
    corvane::db::Query* QMarcas;
    corvane::db::Query* qModelos;
    corvane::db::Query* qryModelo;
    corvane::db::Query* qrySerieVersao;
    corvane::db::Query* QTipoEquip;
    corvane::db::Query* qCliente;
    corvane::db::Query* qCamposPesquisaCliente;
    corvane::db::Query* qMotivoVisita;
    corvane::db::Query* qStatus;
    corvane::db::Query* qRegiao;
    corvane::db::Query* qDepartamento;
    corvane::db::Query* qryRespCadastro;
    corvane::db::Query* qryEmpresa;
    corvane::db::Query* qryGrupoEmpresa;
    corvane::db::Query* qryMotivoPerda;
    corvane::db::Query* qryCliIndicaCategoria;
    corvane::db::Query* qryMotCrescimento;
    corvane::db::Query* qryTipoContato;
    corvane::db::Query* qryTipoContatoVisitas;
    corvane::db::Query* qryTipoCliente;
    corvane::db::Query* qryRotas;
    corvane::db::Query* qryIndSatPesquisa;
    corvane::db::Query* qryIndSatIndice;
    corvane::db::MemTable* memPotencial;
    corvane::db::MemTable* memEmpenho;
    corvane::db::Query* qryAux;

    // Report datasets, closed until a management screen opens them (`:DtIni`, `:DtFin` and the
    // seller restriction always). Telemarketing calls are the history rows of contact category 'T'
    // of active customers in the period; done calls have BAIXA 1 (positive with TELEMARKETING 1).
    // Summary of the period, one row: TOTAL, PENDENTE, POSITIVAS, PERCPOS, NEGATIVAS, PERCNEG, PECAS,
    // PORCPEC, SERVICOS, PORCSERV, TOTALFAT, VLRPECA, VLRSERVICO, MEDIA, MEDIAPECA, MEDIASERVICO.
    corvane::db::Query* qryTotalTel;
    // The same under the optional filters (null = any): :CODDEP, :CODCLI, :CODEMP, :CODVENDEDOR,
    // :CODCIDADE, :POTENCIAL, :MARCA, :GRPEMPRESA.
    corvane::db::Query* qryTotalTelFiltro;
    // Break-downs of the done calls, by VALORTOTAL descending: TOTALLIG, POSITIVAS, NEGATIVAS,
    // TOTALPECA, TOTALSERVICO, VALORTOTAL, VALORPECA, VALORSERVICO and their shares of the period
    // (PORC... as text "12.50%"). A call counts once whatever its part and service rows.
    corvane::db::Query* qryClientesTel;
    corvane::db::Query* qryPotencialTel;
    corvane::db::Query* qryCidadesTel;
    corvane::db::Query* qryEmpresaTel;
    corvane::db::Query* qryVendedorTel;
    corvane::db::Query* qryDepartamentoTel;
    corvane::db::Query* qryGrpEmpresaTel;
    // Done calls per loss reason with a description: TOTALLIG, PORCLIG, PORCNEG.
    corvane::db::Query* qryPerdaTel;
    // Every call of the period under the filters above plus :TMKT (the TELEMARKETING code) and the
    // macro STATUSHIST (a condition built by code, beginning with AND).
    corvane::db::Query* qryTelAnalitico;
    // Concluded interests of the period per order, type, brand, model, city, seller, company,
    // customer, potential and bank (TOTAL, VALOR); the macro CONDICAO takes the screen's filters
    // on the aliases K, D, C, I, S, H, Z, B, R.
    corvane::db::Query* qryConsultaEquip;
    // QTDETOTAL and VALORTOTAL of the same interests, each once, with the customer's seller as Z.
    corvane::db::Query* qryTotalConsEquip;
    // Units available in a company's stock, by model; CONDICAO on TPE, MAR, MDO, MVE.
    corvane::db::Query* qryEstoque;
    // Free units of the offline stock rows (a company and no order item) counted per type, brand, model,
    // version and company; CONDICAO likewise.
    corvane::db::Query* qryEstoqueOffLine;

    // Data sources the screens bind.
    corvane::db::DatasetModel* dsBancos;
    corvane::db::DatasetModel* dsVendedores;
    corvane::db::DatasetModel* dsCidade;
    corvane::db::DatasetModel* dsCulturas;
    corvane::db::DatasetModel* dsMarcas;
    corvane::db::DatasetModel* dsModelos;
    corvane::db::DatasetModel* dsModelo;
    corvane::db::DatasetModel* dsSerieVersao;
    corvane::db::DatasetModel* dsTipoEquip;
    corvane::db::DatasetModel* dsCliente;
    corvane::db::DatasetModel* dsCamposPesquisaCliente;
    corvane::db::DatasetModel* dsMotivoVisita;
    corvane::db::DatasetModel* dsStatus;
    corvane::db::DatasetModel* dsRegiao;
    corvane::db::DatasetModel* dsDepartamento;
    corvane::db::DatasetModel* dsRespCadastro;
    corvane::db::DatasetModel* dsEmpresa;
    corvane::db::DatasetModel* dsGrupoEmpresa;
    corvane::db::DatasetModel* dsMotivoPerda;
    corvane::db::DatasetModel* dsCliIndicaCategoria;
    corvane::db::DatasetModel* dsMotCrescimento;
    corvane::db::DatasetModel* dsTipoContato;
    corvane::db::DatasetModel* dsTipoContatoVisitas;
    corvane::db::DatasetModel* dsTipoCliente;
    corvane::db::DatasetModel* dsRotas;
    corvane::db::DatasetModel* dsIndSatPesquisa;
    corvane::db::DatasetModel* dsIndSatIndice;
    corvane::db::DatasetModel* dsPotencial;
    corvane::db::DatasetModel* dsEmpenho;

    // The shared editor repository (masks, fixed lists, search buttons, the seller look-up).
    TcxEditRepository cxEditRepository1;

    QSqlDatabase conexao() const { return fConexao; }

private:
    corvane::db::Query* consulta(const char* nome, const QString& sql, bool abreNaCriacao = true);
    corvane::db::DatasetModel* fonte(const char* nome, corvane::db::Dataset* dataset);
    void criaConsultasRelatorios();
    void preparaEditavel(corvane::db::Query* q, const QString& tabela, const QString& chave);
    void defineParametrosUsuario();

    QSqlDatabase fConexao;
    std::vector<corvane::db::Query*> fAbertasNaCriacao;
};

extern TdmConsultasGerais* dmConsultasGerais;
