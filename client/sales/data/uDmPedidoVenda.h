#pragma once

#include "Decimal.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace corvane::db {
class Dataset;
class Query;
} // namespace corvane::db
class ProcedimentosEstoque;

enum TDestinoImpressao { diPDF, diPreview };

// A series/version of a model chosen for an item.
struct TVersaoEscolhida {
    int CodModVersao = 0;
    QString Versao;
    QString Detalhes;
};

// The first purchase-request item of an order item (CodItemSC 0 when none).
struct TSituacaoSC {
    int CodItemSC = 0;
    QString StatusItem;
};

// What the e-mail composer is opened with.
struct TEmailPedido {
    int CodCli = 0;                   // "P" recipient
    QString NomeCopia, EmailCopia;    // "B" recipient (may be empty)
    QString NomePara, EmailPara;      // a "P" recipient given by address (when CodCli is 0)
    QString Assunto;
    QString CorpoHtml;                // body as HTML (empty: CorpoTexto)
    QStringList CorpoTexto;           // body as plain lines
    QString Anexo;                    // file to attach (may be empty)
};

// The screens the module asks through; the main client registers its windows, tests their own.
struct TTelasPedidoVenda {
    // "Selecionar Série/Versão" for a model; nullopt when nothing was chosen.
    std::function<std::optional<TVersaoEscolhida>(qint64 CodModelo)> SelecionaVersao;
    // The number prompt; nullopt when it was closed without confirming.
    std::function<std::optional<QString>(const QString& Texto)> PedeNumero;
    // The composer, filled; the user completes and sends it.
    std::function<void(const TEmailPedido& Email)> AbreEmail;
    // "Selecionar solicitação de compra" over the open list; true with the cursor on the choice.
    std::function<bool(corvane::db::Query& Lista)> SelecionaSC;
    // "Busca de Produtos" over the open list; true with the cursor on the choice.
    std::function<bool(corvane::db::Query& Lista)> SelecionaProduto;
    // "Acompanhamento de processo de compra resumido" for an order item, over the module's query.
    std::function<void(corvane::db::Query& Posicao, int CodPedido, int CodItemPedido)> MostraPosicaoItem;
    // "Pesquisa de equipamentos": the chosen model, nullopt when none.
    std::function<std::optional<qint64>()> PesquisaModelo;
};
void DefineTelasPedidoVenda(const TTelasPedidoVenda& telas);
const TTelasPedidoVenda& TelasPedidoVenda();

// Which stock actions an item offers, from its state.
struct TEstadoItemEstoque {
    bool ControlaEstoque = false;
    QString StatusPedido;     // order STATUS
    QString StatusInteresse;  // SATATUSNEGOCIACAO of the item's interest (empty without one)
    bool TemProduto = false;
    bool TemSC = false;
    bool CriaSC = false, VinculaSC = false, VinculaProduto = false; // the user's purchasing switches
};
struct TAcoesEstoque {
    bool Submenu = false, ConsultarDisponibilidade = false, CriarSC = false, VincularSC = false,
         DesvincularSC = false, VincularProduto = false, DesvincularProduto = false, VerificarPosicao = false,
         EmailDesvincular = false;
    bool operator==(const TAcoesEstoque&) const = default;
};
TAcoesEstoque AcoesEstoqueItem(const TEstadoItemEstoque& e);

// An item's link colour.
enum class TCorItem { Nenhuma, Produto, Solicitacao, OrdemCompra, Perdido };
// "#B0D8FF" and so on; empty for Nenhuma.
QString CorItemHex(TCorItem cor);
// Online: from the item's product and request-item status; on a terminal, from its offline row
// (nullopt: the item has none).
struct TLinhaEstoqueOffline {
    int CodProduto = 0, CodOrdCompra = 0, CodSolCompra = 0;
};
TCorItem CorItemOnline(bool controlaEstoque, bool temProduto, const QString& statusItemSC, const QString& statusInteresse);
TCorItem CorItemTerminal(bool controlaEstoque, const std::optional<TLinhaEstoqueOffline>& linha,
                         const QString& statusInteresse);

// "{FIELD}" replaced by the field's text, escaped for HTML, in one pass over the template: an unknown
// field and an unclosed "{" stay as written, a value is never read again as a template.
QString ExpandeCamposTexto(const QString& Modelo, const std::function<std::optional<QString>(const QString&)>& Valor);

// Text appended to a note column: the old text, a line break and the new one, cut to MaxBytes of
// UTF-8 by dropping the oldest text behind the mark "[...] ".
QString AcrescentaObservacao(const QString& Antiga, const QString& Nova, int MaxBytes);

// One sales order with its items, and the operations that number, create, load, close and cancel
// orders and link their items to purchasing and stock. Widget-free: questions go through Mensagens
// and the screens through TelasPedidoVenda(). Operations that write run in the caller's transaction
// and raise on failure, unless they say they open their own.
class TdmPedidoVenda : public QObject {
    Q_OBJECT
public:
    explicit TdmPedidoVenda(QObject* AOwner = nullptr, const QSqlDatabase& conexao = {});
    ~TdmPedidoVenda() override;

    QSqlDatabase conexao() const { return m_db; }

    // Creates and stores an order; its number, or 0 when none was stored (prompt cancelled, post
    // abandoned after its warning).
    int NovoPedido(int CodCli, int CodVendedor, const QString& CondPgto, const QString& Observacao);
    // The same under a number asked beforehand (manual numbering; 0 draws one).
    int NovoPedidoNumerado(int CodCli, int CodVendedor, const QString& CondPgto, const QString& Observacao,
                           int Numero);
    // Whether order numbers are typed (PEDIDOVENDAMANUAL).
    bool PedidoVendaManual();
    // Adds an item from an interest; the version is asked here, or given (chosen before a
    // transaction opened). Raises RIZAVADOVuveduduz when no version is chosen.
    void NovoItemPedido(int CodPedido, int CodInteresse, qint64 CodModelo, const QVariant& Ano,
                        const corvane::db::Decimal& Valor);
    void NovoItemPedido(int CodPedido, int CodInteresse, qint64 CodModelo, const QVariant& Ano,
                        const corvane::db::Decimal& Valor, const TVersaoEscolhida& Versao);
    void CarregaPedidoVenda(int CodPedido, bool FiltrarConcluido);
    // Sets the loaded order's status ("F" makes the customer effective) and recomputes the
    // customer's temperature.
    void FinalizaPedido(int CodPedido, const QString& Status);
    // Closes one item of the loaded order: "F" sold, "X" neutral, any other letter lost.
    void BaixaItemPedido(int CodItem, const QString& Status, const QString& Observacao, const QVariant& MotivoPerda);
    // CANCELADO of the order and the state of its interests ("N": open again, else lost).
    void alterarStatusCancelado(int ACodPedido, const QString& AStatus);
    // "Cancelar Pedido" / "Estornar Cancelamento" on the loaded order, with its checks and
    // question, in one transaction of its own; true when done.
    bool CancelarPedido();

    bool pedidoCancelado(int ACodPedido);
    bool PedidoExiste(const QVariant& Numero);
    bool pedidoPossuiProtocolo(int ACodPedido);
    bool ClientePossuiPedidoAberto(const QVariant& CodCli);
    bool CancelarItemPedido(int ACodItemPedido);

    bool clienteCadastroPendente(QString& campos);
    bool ClienteBancoCadastroPendente(QString& ACampos);
    void EnviaEmailResponsavelCadastro(const QString& Assunto, const QString& Mensagem);
    void AtualizaItemInteresse(int CodInteresse, const QString& Temperatura, const QString& FormaAquisicao,
                               const corvane::db::Decimal& Valor);
    // The manual number typed at the prompt, 0 when none.
    int GeraNumeroPedidoManual();
    // Flags the fields an order needs on qryPedido.
    void MarcaCamposRequeridos();

    // The proposal of the loaded order: a PDF (its path, also in ArqPedPDF) or the preview.
    QString imprimirPedido(TDestinoImpressao Destino);
    // The proposal's PDF in the composer, with the body from the DEFTEXPDV template.
    void enviarEmailPedidoAtual();
    // The template with the loaded order's fields.
    QString CorpoEmailPedido(const QString& Modelo) const;

    // ---- links of the current item (qryItem) to purchasing and stock; each runs in a transaction
    // of its own, reports its failure and leaves everything as it was ----
    TSituacaoSC getStatusItemSC(int PCodItemPedido);
    TAcoesEstoque AcoesEstoqueItemAtual();
    TCorItem CorItemAtual();
    void criarSolicitacaoCompra();
    void vincularSC();
    void desvincularSC();
    void desvincularIndividual();
    void vincularProduto();
    void desvincularProduto();
    void mostraPosicaoItemEstoque();
    void EmailDesvincular();
    // Reserves the unit for the current item in the caller's transaction (the procedure's row
    // lock makes a second taker wait, then fail), and optionally moves its physical location.
    void vinculaProduto(int CodProduto, bool AtualizaLocalizacao);
    // The open requests that may serve the current item.
    void AbreSolicitacoesDisponiveis();

    // Datasets.
    corvane::db::Query* qryPedido;
    corvane::db::Query* qryItem;
    corvane::db::Query* qryProp;
    corvane::db::Query* qryCliPed;
    corvane::db::Query* qryInteresse;
    corvane::db::Query* qryVersoes;
    corvane::db::Query* qryModelos;
    corvane::db::Query* qryTipoFinanciamento;
    corvane::db::Query* qryClienteBanco;
    corvane::db::Query* qryRevenda;
    corvane::db::Query* qryRevendaBanco;
    corvane::db::Query* qryFabricante;
    corvane::db::Query* qryFechaInteresse;
    corvane::db::Query* qryDadosCliente;
    corvane::db::Query* qryDadosRevenda;
    corvane::db::Query* qryClienteCadPend;
    corvane::db::Query* qryBancoCadPend;
    corvane::db::Query* qrySelecionaSC;
    corvane::db::Query* qryBuscaProduto;
    corvane::db::Query* qryPosicaoItem;
    ProcedimentosEstoque* Procedimentos;

    int pCodPedido = 0;
    bool PedInteresse = false;
    QString ArqPedPDF;
    bool ImpProposta = false;
    // Posts of the order header skip the required-field checks (an answer closing an old order).
    bool IgnoraCmpObrig = false;

private:
    // A key of the offline range (none, after its warning, when the range is used up).
    static std::optional<qint64> NovaChave(const QString& Tabela, const QString& Campo);
    // Runs a link operation in a transaction of its own; a failure is rolled back and reported
    // under the title (an abort silently). True when committed.
    bool executaVinculo(const QString& Titulo, const std::function<void()>& Corpo);
    void carregaItens(int CodPedido, bool filtro);
    void pedidoAntesGravar();
    void pedidoAposGravar();
    void itemAntesGravar();
    void itemAposGravar();
    bool configuracaoLigada(const QString& valor) const;
    int codPedidoAtual() const;
    int codEmpPedido() const;
    bool itemAtual() const;
    void recarregaItem(int CodItem);
    void recarregaPedido();
    bool configuracaoUsuario(int nome);
    // An edit of the order keeps the columns as they were read; its post is refused when the
    // stored row no longer holds them (another user saved the order meanwhile).
    void guardaPedidoLido();
    void confereConcorrencia();

    QSqlDatabase m_db;
    QVariantHash m_pedidoLido;
};

extern TdmPedidoVenda* dmPedidoVenda;
