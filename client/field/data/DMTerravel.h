#pragma once

#include "ModeloEscolhido.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "Dataset.h"

namespace corvane::db {
class DatasetModel;
class MemTable;
class Query;
class StoredProc;
} // namespace corvane::db

enum TBloqueioCampos { bcBloquear = 0, bcLiberar = 1 };

// Where a quantity stands against a crop's or an equipment type's two thresholds.
enum class TFaixaPotencial { Nenhuma, Baixo, Medio, Alto };

// The customer's areas and crops by unit.
struct TTotaisCulturas {
    double AreaPropriedades = 0;
    double AreaCultivada = 0;
    double Cabecas = 0;
    double Litros = 0;
    double Outros = 0;
};

// The detail pages the completion prompts lead to.
enum class TDetalheCliente { Propriedade, Cultura, Equipamento, Banco };

// The model picked in the model search.
// What the customer-file screen does for the data module. The module calls it only while a screen
// is registered (TdmPrincipal::DefineTela); without one those steps are skipped.
class TTelaCadastroClientes {
public:
    virtual ~TTelaCadastroClientes() = default;
    // Focuses the editor of a field of QrCliente (CPF, CNPJ, FISJUR...).
    virtual void FocaCampo(const QString& Campo) = 0;
    // Opens the list of the person-kind combo.
    virtual void AbreListaPessoa() = 0;
    // The period of the services list (the screen's two date edits).
    virtual QDate InicioServicos() const = 0;
    virtual QDate FimServicos() const = 0;
    // Paints the labels of the fields named by their level (Tag) in the customer record.
    virtual void PintaRotulos(const corvane::db::Dataset& Cliente, const QStringList& Campos) = 0;
    // The screen's feedback of the detail records: the band to paint red (Nenhuma: all black)...
    virtual void MostraPotencialCultura(TFaixaPotencial) {}
    virtual void MostraPotencialEquipamento(TFaixaPotencial) {}
    // ...the totals...
    virtual void MostraTotaisCulturas(const TTotaisCulturas&) {}
    // ...and a detail's edit page with a new record started (the bank: its combo focused and open).
    virtual void InsereDetalhe(TDetalheCliente) {}
};

// The customer file of the main client: the customer record and its details, the rules of a
// customer save, and the customer procedures. Created once at start-up (CriaDmPrincipal), before
// the login; its datasets are opened by the customer-file screen.
class TdmPrincipal : public QObject {
    Q_OBJECT
public:
    // Every dataset is on `conexao` (by default dmConexoes' MyConnection1); QDireitoAcesso and the
    // photo queries on `conexao2` (by default ZcTerravel).
    explicit TdmPrincipal(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {},
                          const QSqlDatabase& conexao2 = {});
    ~TdmPrincipal() override;

    // The screen in use, or nullptr when it goes; not owned.
    void DefineTela(TTelaCadastroClientes* tela) { fTela = tela; }
    TTelaCadastroClientes* Tela() const { return fTela; }
    // While only the customer list is shown, moving in it opens none of the customer's details;
    // released, they follow the current customer again.
    void AdiaDetalhesCliente(bool Adia);
    bool DetalhesClienteAdiados() const { return fDetalhesAdiados; }

    // Shows the growth-projection form for a customer (0: none chosen) through the form the main
    // client registers in FormularioProjecao.
    void LancaProjecaoCliente(int ACodCli);
    std::function<void(int ACodCli)> FormularioProjecao;
    // "Cliente com projeção Positiva de crescimento de 10% para 2018", or empty without one.
    QString InformaProjecao(int ACodCli);
    // The reminder contact type (category "L"), 0 when there is none.
    qint64 CodigoTipoVisitaLembrete();
    // One change-log row for the customer; none when no key can be drawn.
    void CriaLogAltCadCli(int PCodCli);
    // Makes QrCliente's fields listed in TABCMPOBRIG read-only (bcBloquear: those locked for an
    // effective customer) or writable (bcLiberar).
    void BloqueiaCamposCadastroCliente(TBloqueioCampos Tipo);
    // Paints the screen's labels by the fields' levels.
    void LabelsCamposObrigatoriosCliente();
    // The levels of the customer's fields, computed afresh from TABCMPOBRIG and the person kind.
    void AplicaNiveisCamposCliente();
    // Deletes the current customer; a refusal for related rows becomes the customer message.
    void ExcluiCliente();

    // Screen feedback of the detail records (nothing without a screen).
    void AtualizaPotencialCultura();
    void AtualizaPotencialEquipamento();
    void TotalizaCulturas();
    // The first prompt that applies; false when a bank account is required and missing (whatever
    // started the prompts should stop).
    bool Solicita_Preencher_Cadastro();

    // Below the medium threshold low, up to the high one medium, above it high; Nenhuma when both
    // are empty (an empty one counts as 0).
    static TFaixaPotencial FaixaPotencial(double Total, const QVariant& Medio, const QVariant& Alto);
    // The bands of the current crop detail and machine, and the totals, as the screen shows them.
    TFaixaPotencial FaixaPotencialCultura();
    TFaixaPotencial FaixaPotencialEquipamento();
    TTotaisCulturas CalculaTotaisCulturas(int CodCli);

    // The model search the main client registers; no value when the user cancels.
    std::function<std::optional<TModeloEscolhido>()> PesquisaModelo;
    // The model search for a machine: copies the chosen model into qryEquipamento.
    bool openPesquisaModelo();
    // The same for an interest: inserts (AState insert) or edits qrInteresseCli with the model.
    bool openPesquisaModeloInt(corvane::db::DatasetState AState);
    // Prepares the reminder visit of the new interest in qrInteresseCli (written with the interest,
    // in its transaction); false when there is no reminder contact type.
    bool CriaLembreteInteresse();

    // The photo lists (QClienteFoto, QPropFoto, QEquipFoto with mtCliente, mtPropFotos, mtEquipFotos).
    // InsereFoto adds the row of a stored picture (the owner's key in Chave, the file name) and
    // refreshes the list. ExcluiFoto deletes the row of Lista's current picture and, in the same
    // transaction, its files through ExcluiArquivos: when they cannot go the row stays, and Erro
    // tells why. Both refuse a name that is not a bare file name.
    void InsereFoto(corvane::db::Query& Fotos, const QString& Chave, const QVariant& ValorChave, const QString& Foto);
    bool ExcluiFoto(corvane::db::Query& Fotos, corvane::db::MemTable& Lista,
                    const std::function<bool(const QString& Foto, QString& Erro)>& ExcluiArquivos, QString& Erro);

    // Recomputes the customer's temperature and potential in the database.
    void AtualizaTemperaturaCliente(int ACodCli);
    void AtualizaPotencialCliente(const QVariant& ACodCli, const QVariant& ACodCultura = {},
                                  const QVariant& ACodTipoEquip = {});

    // The installation setting BANCOOBRIGATORIO: "True" or a non-zero number; any other text (a
    // stored "S" among them) is off, and never an error.
    bool BancoObrigatorio();

    // Private routines of the unit, public for tests.
    bool LeConfiguracaoGeral(const QString& Nome);
    static QString SomenteDigitos(const QString& Texto);
    // Tipo 1 CNPJ, 2 CPF: another customer holds the record's number.
    bool DocumentoRepetido(int Tipo);
    bool EnderecoPadraoCliente(int CodCli);

    QSqlDatabase conexao() const { return fConexao; }

    // Something of the customer was saved while the screen was open.
    bool AtualizouCliente = false;
    qint64 fCodHistInteresse = 0;
    bool fInseriuModelo = false;

    corvane::db::Query* QrCliente;
    corvane::db::Query* qryCliNegAberta;
    corvane::db::Query* qryPropriedade;
    corvane::db::Query* qryCultura;
    corvane::db::Query* qryEquipamento;
    corvane::db::Query* qryEquipAcessorios;
    corvane::db::Query* qryAcessorios;
    corvane::db::Query* qrInteresseCli;
    corvane::db::Query* qrBanco;
    corvane::db::Query* qryConsHistorico;
    corvane::db::Query* qryHistorico;
    corvane::db::Query* qryClientePeca;
    corvane::db::Query* qryClienteServico;
    corvane::db::Query* qryProjecao;
    corvane::db::Query* qryClienteProj;
    corvane::db::Query* qryRotasCli;
    corvane::db::Query* qryStatusCliente;
    corvane::db::Query* QClienteFoto;
    corvane::db::Query* QPropFoto;
    corvane::db::Query* QEquipFoto;
    corvane::db::Query* qryLogAltCadCli;
    corvane::db::StoredProc* stp_atualiza_temp_cliente;
    corvane::db::Query* stpAtualizaPotencialCompra;
    corvane::db::Query* qryAtualizaPotencial;
    corvane::db::Query* QDireitoAcesso;
    corvane::db::Query* qryUsuEmail;
    corvane::db::Query* qryAux;
    corvane::db::MemTable* mtCliente;
    corvane::db::MemTable* mtPropFotos;
    corvane::db::MemTable* mtEquipFotos;
    corvane::db::MemTable* memPessoa;

    corvane::db::DatasetModel* DSCliente;
    corvane::db::DatasetModel* DSPropriedade;
    corvane::db::DatasetModel* DSCultura;
    corvane::db::DatasetModel* dsEquipamento;
    corvane::db::DatasetModel* dsEquipAcessorios;
    corvane::db::DatasetModel* dsAcessorios;
    corvane::db::DatasetModel* dsInteresseCli;
    corvane::db::DatasetModel* dsBanco;
    corvane::db::DatasetModel* dsConsHistorico;
    corvane::db::DatasetModel* dsClientePeca;
    corvane::db::DatasetModel* dsClienteServico;
    corvane::db::DatasetModel* dsClienteProj;
    corvane::db::DatasetModel* dsRotasCli;
    corvane::db::DatasetModel* dsStatusCliente;
    corvane::db::DatasetModel* dsClienteFoto;
    corvane::db::DatasetModel* dsPropFoto;
    corvane::db::DatasetModel* dsEquipFoto;
    corvane::db::DatasetModel* dsUsuEmail;
    corvane::db::DatasetModel* dsPessoa;

private:
    corvane::db::Query* consulta(const char* nome, const QString& sql, const QSqlDatabase& db);
    corvane::db::Query* consulta(const char* nome, const QString& sql) { return consulta(nome, sql, fConexao); }
    corvane::db::DatasetModel* fonte(const char* nome, corvane::db::Dataset* dataset);
    void criaCliente();
    void criaDetalhes();
    void criaFotos();
    void regrasCliente();
    void aoMudarCliente();
    void validaClienteAtivo();
    void validaClienteInativo();
    void aposGravarCliente();
    void textosDeLigacao();
    bool clienteSemCampoObrigatorio();
    void reabreFotos(corvane::db::Query& fotos, corvane::db::MemTable& tabela, const char* chave);
    // The table and owner column of a photo query; throws for any other query.
    std::pair<QString, QString> tabelaFotos(const corvane::db::Query& fotos) const;
    void regrasDetalhes();
    void regrasPropriedade();
    void regrasCultura();
    void regrasEquipamento();
    void regrasInteresse();
    void regrasBanco();
    void gravaLembrete();
    QVariant codigoCliente() const;
    void atualizaClienteSemEditar();

    QVariantHash fLembrete; // the reminder visit to write with the new interest

    QSqlDatabase fConexao;
    QSqlDatabase fConexao2;
    TTelaCadastroClientes* fTela = nullptr;
    bool fDetalhesAdiados = false;
    // a crop's area over the customer's properties, kept from one step of the customer to the next
    struct AreaCultura {
        QVariant cliente, cultura;
        double total = 0;
    };
    std::optional<AreaCultura> fAreaCultura;
};

extern TdmPrincipal* dmPrincipal;

// Creates the module into dmPrincipal (the start-up's one line); the owner frees it.
TdmPrincipal* CriaDmPrincipal(QObject* AOwner);
