// The main form's menus, actions and toolbar as data. An action whose window is not built yet has
// no Fabrica (or Rotina) and stays disabled; giving it one is all it takes to switch it on.

#include "Menu.h"

#include "Clientes.h"
#include "Configura.h"
#include "Usuario.h"
#include "fCadAcessorios.h"
#include "fCadBancos.h"
#include "fCadEmpresa.h"
#include "fCadGrupoEmpresa.h"
#include "fCadRevenda.h"
#include "fLancaProjecao.h"
#include "Propiedade.h"
#include "fCadGrupoUsuario.h"
#include "fCadCidade.h"
#include "fCadIndCategoria.h"
#include "Cultura.h"
#include "fCadMarcas.h"
#include "fCadModelos.h"
#include "fCadModelosVersoes.h"
#include "fCadMotCrescimento.h"
#include "fCadMotivoVisita.h"
#include "fCadRegioes.h"
#include "fCadStatusPedido.h"
#include "fConsultaEstoque.h"
#include "fConsultaPedidoVenda.h"
#include "PedidoDeVenda.h"
#include "fControleProtocolos.h"
#include "fCadStatusVisita.h"
#include "fCadTipoDocumento.h"
#include "fCadTipoEquipamento.h"
#include "fCadTipoFinanciamento.h"
#include "fCadTopicoAprov.h"
#include "fCadVeiculos.h"
#include "fCadVeiculosMarcas.h"
#include "fCadVeiculosModelos.h"
#include "MetaAtividadeVendedor.h"
#include "fMotivoPerda.h"
#include "fTipoCliente.h"
#include "fTipoContato.h"
#include "dmConsGerais.h"

#include "AlteraSenha.h"
#include "Backup.h"
#include "EnvioBaseTellarin.h"
#include "Sobre.h"
#include "fAtualizacoes.h"
#include "FabricaForm.h"

namespace {

using M = TModoAbertura;

// Adapter with the signature a Fabrica needs, taking the owner widget and returning the window. It
// exists because the password window comes from the function MostraAlteraSenha, whereas most
// entries of EntradasAcoes can name CriaForm with the form's class. The entry actOpenAlterarSenha
// is its user.
QWidget* abreAlteraSenha(QWidget* dono)
{
    // The returned pointer goes straight back to whoever ran the Fabrica, so this adapter keeps no
    // reference to the window and does nothing with it after it is shown.
    return MostraAlteraSenha(dono);
}

// Hook stored in the AposModal field of actOpenMarca. Brands edited in that register would
// otherwise stay stale in QMarcas, the shared query of dmConsultasGerais, because a dataset that
// is already loaded does not see rows written elsewhere until it is refreshed. It takes no
// arguments and returns nothing, like the other two hooks here, so the table can hold it as a
// plain function.
void atualizaMarcas()
{
    // The shared data module is a global pointer and may be null, in which case there is no lookup
    // to bring up to date and the hook ends quietly. The lambda captures nothing because it reads
    // that global itself when it runs. The refresh goes through ExecutaAcaoDataset, and its result
    // is ignored: the register has already done its work by then, so nothing here depends on the
    // refresh succeeding.
    if (dmConsultasGerais)
        ExecutaAcaoDataset([] { dmConsultasGerais->QMarcas->refresh(); });
}

// Counterpart of atualizaMarcas for the AposModal field of actOpenTipoEquip: it reloads
// QTipoEquip, so that an equipment type added or renamed in the modal register shows up in
// whatever reads the shared query.
void atualizaTiposEquipamento()
{
    // Same null test as in atualizaMarcas: without the data module the refresh is skipped, since
    // the lambda would dereference a null pointer.
    if (dmConsultasGerais)
        ExecutaAcaoDataset([] { dmConsultasGerais->QTipoEquip->refresh(); });
}

// Hook for actMotivoVisita, reloading qMotivoVisita. A further register with a shared lookup needs
// a function of this shape and its name in AposModal; in this table that field appears only on
// entries whose Modo is M::Modal.
void atualizaMotivosVisita()
{
    // The pointer is tested on each call and not once at start-up, so the hook follows the
    // module's presence at the moment the register closes.
    if (dmConsultasGerais)
        ExecutaAcaoDataset([] { dmConsultasGerais->qMotivoVisita->refresh(); });
}

} // namespace

// Gives the menu headings that the actions hang from. Each entry holds a name, a caption, a number
// and the name of its parent, with nullptr for a heading of the main bar. The .Menu paths of
// EntradasAcoes are made of these names joined by a slash: "Cadastros1/Veiculos1" is the entry
// Veiculos1 whose parent is Cadastros1. They are plain strings which the compiler cannot check, so
// renaming a heading here means changing the paths that mention it, and the parent field of its
// children.
const QList<TEntradaMenu>& EntradasMenu()
{
    // Built on the first call and kept until the program ends. The entries are positional, so the
    // four values must stay in this order. A parent stands above its children in the list, as
    // Lancamentos1 does above DespesasdeViagens1, and no number is used twice; keep both when
    // adding a heading. The numbers do not follow the row order: Lancamentos1 has 1001 but comes
    // after Equipamentos1 with 1104.
    static const QList<TEntradaMenu> menus = {
        {"Cadastros1", "Cadastros", 1000, nullptr},
        {"Veiculos1", "Veículos", 1101, "Cadastros1"},
        {"Operacional1", "Operacional", 1102, "Cadastros1"},
        {"Geral1", "Geral", 1103, "Cadastros1"},
        {"Equipamentos1", "Equipamentos", 1104, "Cadastros1"},
        {"Lancamentos1", "Lançamentos", 1001, nullptr},
        {"DespesasdeViagens1", "Despesas de Viagens", 1201, "Lancamentos1"},
        {"Consultas1", "Consultas", 1002, nullptr},
        {"Relatorios1", "Relatórios", 1003, nullptr},
        {"Uteis1", "Úteis", 1004, nullptr},
        {"Sobre1", "Sobre", 1005, nullptr},
    };
    // The reference stays valid for the rest of the run because the list is a function-local
    // static. Callers share one constant list and need not copy it.
    return menus;
}

// In menu order: the items of each menu appear in the order of this table.
const QList<TEntradaAcao>& EntradasAcoes()
{
    // Designated initialisers must follow the order in which the members are declared, so a new
    // field goes where the other rows have it: Tecla before Direito, Menu before Modo, Fabrica
    // before AposModal, Tela last. A field left out takes its default. No two rows share a Direito
    // or a Tecla; a new row needs unused ones. A key shown in a caption is only text, held apart
    // from the key itself: actOpenCliente has the Legenda "Clientes F1", the Tecla "F1" and an
    // ItemLegenda without the key.
    static const QList<TEntradaAcao> acoes = {
        // Cadastros / Veículos
        {.Nome = "actOpenVeiMarcas", .Legenda = "Marcas", .Direito = 39, .Menu = "Cadastros1/Veiculos1",
         .Fabrica = CriaForm<TfrmCadVeiculosMarcas>, .Tela = "TfrmCadVeiculosMarcas"},
        {.Nome = "actOpenVeiModelos", .Legenda = "Modelos", .Direito = 40, .Menu = "Cadastros1/Veiculos1",
         .Fabrica = CriaForm<TfrmCadVeiculosModelos>, .Tela = "TfrmCadVeiculosModelos"},
        {.Nome = "actOpenVeiculos", .Legenda = "Veículos", .Direito = 41, .Menu = "Cadastros1/Veiculos1",
         .Fabrica = CriaForm<TfrmCadVeiculos>, .Tela = "TfrmCadVeiculos"},
        // Cadastros / Operacional
        {.Nome = "actOpenDepartamentos", .Legenda = "Departamentos", .Direito = 38, .Menu = "Cadastros1/Operacional1"},
        {.Nome = "actOpenEmpresa", .Legenda = "Empresa", .Direito = 17, .Menu = "Cadastros1/Operacional1",
         .Fabrica = CriaForm<TfrmCadEmpresa>, .Tela = "TfrmCadEmpresa"},
        {.Nome = "actCadGrpEmpresa", .Legenda = "Grupos de Empresas", .Direito = 86, .Menu = "Cadastros1/Operacional1",
         .Modo = M::Modal, .Fabrica = CriaForm<TfrmCadGrupoEmpresa>, .Tela = "TfrmCadGrupoEmpresa"},
        {.Nome = "actOpenGrupoUsuario", .Legenda = "Grupos de Usuários", .Direito = 59,
         .Menu = "Cadastros1/Operacional1", .Fabrica = CriaForm<TfrmCadGruposUsuarios>,
         .Tela = "TfrmCadGruposUsuarios"},
        {.Nome = "actMotCres", .Legenda = "Motivo de Crescimento de Cliente", .Direito = 67,
         .Menu = "Cadastros1/Operacional1", .Modo = M::Modal, .Fabrica = CriaForm<TfrmCadMotCrescimento>, .Tela = "TfrmCadMotCrescimento"},
        {.Nome = "actOpenMotivoPerda", .Legenda = "Motivo de Perda de Venda", .Direito = 60,
         .Menu = "Cadastros1/Operacional1", .Fabrica = CriaForm<TfrmMotivoPerda>, .Tela = "TfrmMotivoPerda"},
        // then refreshes the visit-reason lookup
        {.Nome = "actMotivoVisita", .Legenda = "Motivo de Visita", .Direito = 12, .Menu = "Cadastros1/Operacional1",
         .Modo = M::Modal, .Fabrica = CriaForm<TfrmCadMotivoVisita>, .AposModal = atualizaMotivosVisita, .Tela = "TfrmCadMotivoVisita"},
        {.Nome = "actOpenRegioes", .Legenda = "Regiões", .Direito = 36, .Menu = "Cadastros1/Operacional1",
         .Fabrica = CriaForm<TfrmCadRegioes>, .Tela = "TfrmCadRegioes"},
        {.Nome = "actOpenRevendas", .Legenda = "Revendas", .Direito = 61, .Menu = "Cadastros1/Operacional1",
         .Fabrica = CriaForm<TfrmCadRevenda>, .Tela = "TfrmCadRevenda"},
        {.Nome = "actCadRotas", .Legenda = "Rotas", .Direito = 81, .Menu = "Cadastros1/Operacional1", .Modo = M::Modal},
        {.Nome = "actStatusPedido", .Legenda = "Status de Pedido/Protocolo", .Direito = 62,
         .Menu = "Cadastros1/Operacional1", .Fabrica = CriaForm<TfrmCadStatusPedido>, .Tela = "TfrmCadStatusPedido"},
        {.Nome = "actOpenStatusCliente", .Legenda = "Status de Visita/Clientes", .Direito = 2,
         .Menu = "Cadastros1/Operacional1", .Fabrica = CriaForm<TfrmCadStatusVisita>, .Tela = "TfrmCadStatusVisita"},
        {.Nome = "actTipoCliente", .Legenda = "Tipo de Cliente", .Direito = 79, .Menu = "Cadastros1/Operacional1",
         .Modo = M::Modal, .Fabrica = CriaForm<TfrmTipoCliente>, .Tela = "TfrmTipoCliente"},
        {.Nome = "actTipoContato", .Legenda = "Tipo de Contato", .Direito = 66, .Menu = "Cadastros1/Operacional1",
         .Modo = M::Modal, .Fabrica = CriaForm<TfrmTipoContato>, .Tela = "TfrmTipoContato"},
        {.Nome = "actTopAprov", .Legenda = "Tópicos de Aprovação", .Direito = 83, .Menu = "Cadastros1/Operacional1",
         .Modo = M::Modal, .Fabrica = CriaForm<TfrmCadTopicoAprov>, .Tela = "TfrmCadTopicoAprov"},
        {.Nome = "actUsuarios", .Legenda = "Usuários", .Direito = 13, .Menu = "Cadastros1/Operacional1",
         .Fabrica = CriaForm<TFrmUsuario>, .Tela = "TFrmUsuario"},
        {.Nome = "actOpenVendedor", .Legenda = "Vendedor F8", .Tecla = "F8", .Direito = 6,
         .Menu = "Cadastros1/Operacional1"},
        // Cadastros / Geral
        {.Nome = "actOpenAcessorios", .Legenda = "Acessórios", .Direito = 19, .Menu = "Cadastros1/Geral1",
         .Modo = M::Modal, .Fabrica = CriaForm<TfrmCadAcessorios>, .Tela = "TfrmCadAcessorios"},
        {.Nome = "actOpenBancos", .Legenda = "Bancos", .Direito = 32, .Menu = "Cadastros1/Geral1",
         .Fabrica = CriaForm<TfrmCadBancos>, .Tela = "TfrmCadBancos"},
        {.Nome = "actCategoriaIndicacao", .Legenda = "Categoria de Indicação", .Direito = 72, .Menu = "Cadastros1/Geral1",
         .Fabrica = CriaForm<TfrmCadIndCategoria>, .Tela = "TfrmCadIndCategoria"},
        {.Nome = "actOpenCidade", .Legenda = "Cidades F2", .Tecla = "F2", .Direito = 3, .Menu = "Cadastros1/Geral1",
         .ItemLegenda = "Cidades", .Fabrica = CriaForm<TfrmCadCidade>, .Tela = "TfrmCadCidade"},
        {.Nome = "actOpenCliente", .Legenda = "Clientes F1", .Tecla = "F1", .Direito = 1, .Menu = "Cadastros1/Geral1",
         .ItemLegenda = "Clientes", .Fabrica = CriaFrmClientes, .Tela = "TFrmClientes"},
        {.Nome = "actOpenCultura", .Legenda = "Cultura F3", .Direito = 4, .Menu = "Cadastros1/Geral1",
         .ItemLegenda = "Cultura", .Fabrica = CriaForm<TFrmCultura>, .Tela = "TFrmCultura"},
        {.Nome = "actTiposDeDocumento", .Legenda = "Tipos de Documento", .Direito = 18, .Menu = "Cadastros1/Geral1",
         .Modo = M::Modal, .Fabrica = CriaForm<TfrmCadTipoDocumento>, .Tela = "TfrmCadTipoDocumento"},
        {.Nome = "actOpenTipoFinanciamento", .Legenda = "Tipos de Financiamento", .Direito = 56,
         .Menu = "Cadastros1/Geral1", .Fabrica = CriaForm<TfrmCadTipoFinanciamento>, .Tela = "TfrmCadTipoFinanciamento"},
        // Cadastros / Equipamentos; the modal registers then refresh their lookups
        {.Nome = "actOpenMarca", .Legenda = "Marcas F5", .Tecla = "F5", .Direito = 8, .Menu = "Cadastros1/Equipamentos1",
         .ItemLegenda = "Marcas", .Modo = M::Modal, .Fabrica = CriaForm<TfrmCadMarcas>, .AposModal = atualizaMarcas,
         .Tela = "TfrmCadMarcas"},
        {.Nome = "actOpenModelo", .Legenda = "Modelos F6", .Tecla = "F6", .Direito = 9,
         .Menu = "Cadastros1/Equipamentos1", .ItemLegenda = "Modelos", .Fabrica = CriaForm<TfrmCadModelos>,
         .Tela = "TfrmCadModelos"},
        {.Nome = "actModeloVersao", .Legenda = "Modelos - Série/Versão", .Direito = 64, .Menu = "Cadastros1/Equipamentos1",
         .Fabrica = CriaForm<TfrmCadModelosVersoes>, .Tela = "TfrmCadModelosVersoes"},
        {.Nome = "actOpenTipoEquip", .Legenda = "Tipo Equip.", .Tecla = "F7", .Direito = 5,
         .Menu = "Cadastros1/Equipamentos1", .ItemLegenda = "Tipo de Equipamento", .Modo = M::Modal,
         .Fabrica = CriaForm<TfrmCadTipoEquipamento>,
         .AposModal = atualizaTiposEquipamento, .Tela = "TfrmCadTipoEquipamento"},
        // Lançamentos
        {.Nome = "actAprovaAgenda", .Legenda = "Aprovação de Agendamentos", .Direito = 84, .Menu = "Lancamentos1",
         .Modo = M::Rotina, .Rotina = &TFrmMenu::actAprovaAgendaExecute, .Tela = "TfrmAprovaAgenda"},
        {.Nome = "actOpenControleDespesas", .Legenda = "Controle de Kilometragem e Combustível", .Direito = 34,
         .Menu = "Lancamentos1/DespesasdeViagens1", .ItemLegenda = "Kilometragem e Combustível"},
        {.Nome = "actOpenPedidoVenda", .Legenda = "Pedido de Venda", .Tecla = "F10", .Direito = 53,
         .Menu = "Lancamentos1", .DonoAplicacao = true, .Fabrica = CriaPedidoDeVenda, .Tela = "TFrmPedidoDeVenda"},
        {.Nome = "actOpenControleProtocolos", .Legenda = "Protocolos", .Tecla = "F11", .Direito = 54,
         .Menu = "Lancamentos1", .Fabrica = CriaForm<TfrmControleProtocolos>, .Tela = "TfrmControleProtocolos"},
        // for no particular customer
        {.Nome = "actProjCres", .Legenda = "Projeção de Crescimento por Cliente", .Direito = 68, .Menu = "Lancamentos1",
         .Modo = M::Modal, .Fabrica = CriaForm<TfrmLancaProjecao>, .Tela = "TfrmLancaProjecao"},
        // Consultas
        {.Nome = "actCredVendedor", .Legenda = "Crédito de Vendedores", .Direito = 76, .Menu = "Consultas1",
         .Modo = M::Modal},
        {.Nome = "actOpenConsultaDespesas", .Legenda = "Despesas", .Direito = 45, .Menu = "Consultas1",
         .Modo = M::UnicaModal},
        {.Nome = "actEquipEstoque", .Legenda = "Equipamentos em Estoque", .Direito = 75, .Menu = "Consultas1",
         .Modo = M::Modal, .Fabrica = CriaConsultaEstoque, .Tela = "TfrmConsultaEstoque"},
        {.Nome = "actGrfNegociacoes", .Legenda = "Gerencial Gráfico de Negociações", .Direito = 78, .Menu = "Consultas1",
         .Modo = M::Modal},
        {.Nome = "actOpenConsultaLorimet", .Legenda = "Índice de Satisfação", .Direito = 47, .Menu = "Consultas1",
         .Modo = M::Modal},
        {.Nome = "actOpenResumoClientes", .Legenda = "Resumo do Cliente", .Tecla = "F3", .Direito = 15,
         .Menu = "Consultas1", .ItemLegenda = "Prospecção de Clientes F3", .DonoAplicacao = true},
        {.Nome = "actOpenConsultaPedidoVenda", .Legenda = "Pedido de Venda", .Direito = 57, .Menu = "Consultas1",
         .DonoAplicacao = true, .Fabrica = CriaForm<TfrmConsultaPedidoVenda>, .Tela = "TfrmConsultaPedidoVenda"},
        {.Nome = "actConsRotas", .Legenda = "Relacionamento Rotas/Clientes", .Direito = 82, .Menu = "Consultas1",
         .Modo = M::Modal},
        {.Nome = "actOpenTempoMedioFin", .Legenda = "Tempo médio de financiamento", .Direito = 58, .Menu = "Consultas1",
         .Modo = M::Modal},
        // Relatórios
        {.Nome = "actDetVisitas", .Legenda = "Detalhamento de Visitas", .Direito = 80, .Menu = "Relatorios1",
         .Modo = M::Modal},
        {.Nome = "actRelLogSMS", .Legenda = "Envios de SMS", .Direito = 65, .Menu = "Relatorios1"},
        {.Nome = "actEquipVend", .Legenda = "Equipamentos vendidos", .Direito = 71, .Menu = "Relatorios1",
         .Modo = M::Modal},
        {.Nome = "actOpenRelatoriosGerenciais", .Legenda = "Gerencial", .Tecla = "F4", .Direito = 27,
         .Menu = "Relatorios1", .DonoAplicacao = true},
        // with its Tag 0
        {.Nome = "actIndAprovVisita", .Legenda = "Índice de Aprovação de Visitas", .Direito = 85, .Menu = "Relatorios1",
         .Modo = M::Modal},
        {.Nome = "actLancUsuario", .Legenda = "Lançamentos por Usuário", .Direito = 87, .Menu = "Relatorios1",
         .Modo = M::Modal},
        {.Nome = "actLogAcesso", .Legenda = "Log de Acesso", .Direito = 51, .Menu = "Relatorios1", .DonoAplicacao = true},
        {.Nome = "actTelemarketing", .Legenda = "Telemarketing", .Direito = 70, .Menu = "Relatorios1", .Modo = M::Modal},
        // Úteis
        {.Nome = "actOpenAlterarSenha", .Legenda = "Alterar Senha do Usuário", .Direito = 48, .Menu = "Uteis1",
         .Fabrica = abreAlteraSenha, .Tela = "TFrmAlteraSenha"},
        {.Nome = "actOpenBackup", .Legenda = "Backup", .Direito = 30, .Menu = "Uteis1", .Modo = M::UnicaModal,
         .Fabrica = CriaForm<TFrmBackup>, .Tela = "TFrmBackup"},
        {.Nome = "actConfiguracoes", .Legenda = "Configurações", .Direito = 63, .Menu = "Uteis1",
         .ItemNome = "Administrador1", .Modo = M::CadaVez, .Fabrica = CriaForm<TFrmConfigura>,
         .Tela = "TFrmConfigura"},
        {.Nome = "actOpenEnviarBaseDados", .Legenda = "Enviar base de dados", .Direito = 29, .Menu = "Uteis1",
         .ItemLegenda = "Suporte", .Modo = M::CadaVez, .Fabrica = CriaForm<TFrmEnvioBaseTellarin>,
         .Tela = "TFrmEnvioBaseTellarin"},
        // Sobre
        {.Nome = "actAjuda", .Legenda = "Ajuda", .Direito = 73, .Menu = "Sobre1", .Modo = M::Rotina,
         .Rotina = &TFrmMenu::actAjudaExecute},
        {.Nome = "actAtualizacoes", .Legenda = "Atualizações", .Direito = 77, .Menu = "Sobre1", .Modo = M::Modal,
         .Fabrica = CriaForm<TfrmAtualizacoes>, .Tela = "TfrmAtualizacoes"},
        {.Nome = "actSobre", .Legenda = "Sobre o Corvane", .Direito = 74, .Menu = "Sobre1", .Modo = M::Modal,
         .Fabrica = CriaForm<TFrmSobre>, .Tela = "TFrmSobre"},
        // without a menu item
        {.Nome = "actOpenPropriedades", .Legenda = "Propriedades", .Direito = 14, .Fabrica = CriaForm<TFrmProp>,
         .Tela = "TFrmProp"},
        {.Nome = "actMetaVenda", .Legenda = "Meta de vendas por vendedor", .Direito = 50,
         .Fabrica = CriaForm<TfrmCadMetaAtividadeVendedor>, .Tela = "TfrmCadMetaAtividadeVendedor"},
        {.Nome = "actTrocarUsuario", .Legenda = "Trocar Usuário", .Tecla = "F9", .Direito = 33, .Modo = M::Rotina,
         .Rotina = &TFrmMenu::actTrocarUsuarioExecute},
    };
    // What a row runs depends on its Modo. Rows with M::Rotina name a member function of TFrmMenu
    // in Rotina and have no Fabrica, as actTrocarUsuario does; the others, once their window
    // exists, name a Fabrica together with the class name in Tela. Thus switching on a row such as
    // actOpenBancos took both .Fabrica = CriaForm<TfrmCadBancos> and .Tela = "TfrmCadBancos". The
    // Nome of a row is also a key: EntradasBotoes refers to actions by it, so a rename must be
    // made in both tables.
    return acoes;
}

// Left to right; BtnSaida at the right end. The satisfaction program and the panel are started by
// handlers of their own, enabled by the right codes of the satisfaction index and of the
// management reports.
const QList<TEntradaBotao>& EntradasBotoes()
{
    // Positional entries: widget name, caption (nullptr for none), hint, action name, right code
    // and handler. A button has either an action, and then the last two values are left out, or
    // nullptr followed by a code and a TFrmMenu handler. SpeedButton6 carries 47, the Direito of
    // actOpenConsultaLorimet, and btnPainel 27, that of actOpenRelatoriosGerenciais; if one of
    // those codes changes in the action table, it must change here too. BtnSaida carries 0, a code
    // no action has.
    static const QList<TEntradaBotao> botoes = {
        {"btnActionOpenControleProtocolos", "PDPV", "Protocolos de Documentação de Pedido de Venda",
         "actOpenControleProtocolos"},
        {"SpeedButton4", "Trocar Usuário F9", "Troca de Usuário no Corvane", "actTrocarUsuario"},
        {"BtnTipo", "Despesas/KM", "Controle de Despesas", "actOpenControleDespesas"},
        {"SpeedButton6", "Ind. Satisf.", "Índice de Satisfação", nullptr, 47, &TFrmMenu::SpeedButton6Click},
        {"SpeedButton5", "Gerencial F4", "Relatórios Gerenciais", "actOpenRelatoriosGerenciais"},
        {"BtnEquipamentos", "Prospecção F3", "Prospecção", "actOpenResumoClientes"},
        {"btnPainel", "Painel", "Painel Gerencial", nullptr, 27, &TFrmMenu::btnPainelClick},
        {"btnclientes", nullptr, "Cadastro de Clientes e suas Propriedades, Culturas, Equipamentos e Histórico de Visitas",
         "actOpenCliente"},
        {"btnActionOpenEmpresa", nullptr, "Pedido de Venda", "actOpenPedidoVenda"},
        {"btnAprovAgenda", "Aprov. Agenda", "", "actAprovaAgenda"},
        {"BtnSaida", "Sair", "", nullptr, 0, &TFrmMenu::BtnSaidaClick},
    };
    // Go by the action name and not by the widget name when tracing a button: btnActionOpenEmpresa
    // runs actOpenPedidoVenda, and BtnEquipamentos runs actOpenResumoClientes. Each action name in
    // this list matches a Nome of EntradasAcoes, but as a plain string, so a misspelt one would
    // still compile.
    return botoes;
}
