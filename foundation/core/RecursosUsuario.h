#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The per-user resources of TABUSURECURSO (CODUSU, RECURSO, VALOR): their names and the captions of
// their check boxes. A switch is granted by VALOR "S"; REGRABLOQUEIOPV holds the index of its option.
struct TRecursoUsuario {
    // Must stay within Latin-1, because nome() decodes it that way, while legenda() decodes the
    // caption as UTF-8. Both pointers refer to string literals here, so nothing has to be freed.
    const char* Nome;
    const char* Legenda; // UTF-8
    QString nome() const { return QString::fromLatin1(Nome); }
    QString legenda() const { return QString::fromUtf8(Legenda); }
};

namespace Recursos {
// The string, not the identifier, is what is matched against stored names. Changing it would leave
// the rows saved under the old name without a resource, while a caption can be reworded freely.
inline constexpr TRecursoUsuario ALTERA_EXCLUI_DESPESA{"ALTERA_EXCLUI_DESPESA", "Alterar ou excluir despesas lançadas"};
inline constexpr TRecursoUsuario HABILITA_KMINI_DESPESA{"HABILITA_KMINI_DESPESA",
                                                       "Habilita campo \"Km Inicial\" no controle de despesas"};
inline constexpr TRecursoUsuario CARREGAREGCLIENTE{"CARREGAREGCLIENTE", "Acessar todos os registros do Cadastro de Clientes"};
inline constexpr TRecursoUsuario ALTERAVNDCADCLIENTE{"ALTERAVNDCADCLIENTE", "Permite alterar vendedor no Cadastro de Clientes"};
// By its caption this switch restricts: "S" takes an ability away instead of giving one. The
// constants mix both senses, so read the caption before testing a value.
inline constexpr TRecursoUsuario BLOQUEIACLIENTEEFET{
    "BLOQUEIACLIENTEEFET",
    "Bloquear alterações no cadastro de clientes quando o cliente estiver definido como \"já é cliente\""};
inline constexpr TRecursoUsuario RECNOTIFCLIPEND{"RECNOTIFCLIPEND",
                                                "Recebe e-mail de solicitação de alteração de cadastro do cliente"};
inline constexpr TRecursoUsuario BLOQPDVCLIPEND{
    "BLOQPDVCLIPEND", "Bloquear fechamento do pedido de venda caso o cliente possua pendências no cadastro."};
// Not a switch: its value is an index from 0 to 2 into OpcoesRegraBloqueioPV, or -1, so a test for
// "S" would never hold.
inline constexpr TRecursoUsuario REGRABLOQUEIOPV{"REGRABLOQUEIOPV", "Regra para o bloqueio"};
inline constexpr TRecursoUsuario EMAILPENDENCIACADASTROPV{
    "EMAILPENDENCIACADASTROPV", "Enviar e-mail ao responsável solicitando o preenchimento das pendências"};
inline constexpr TRecursoUsuario PERMITE_EXCLUIR_PEDIDO{"PERMITE_EXCLUIR_PEDIDO", "Permite cancelar pedidos de venda"};
// One switch covers both directions, inactivating and activating again.
inline constexpr TRecursoUsuario INATIVAR_CLIENTE{
    "INATIVAR_CLIENTE", "Permite inativar/ativar clientes para que os mesmos não apareçam mais no sistema"};
inline constexpr TRecursoUsuario BLOQUEIA_PDPV{"BLOQUEIA_PDPV", "Bloquear geração de protocolos de pedido de venda"};
inline constexpr TRecursoUsuario ACESSA_CADASTRO_PAINEL{
    "ACESSA_CADASTRO_PAINEL", "Permite acessar cadastros de metas, indicadores e composição de metas"};
inline constexpr TRecursoUsuario ALTERA_METAS_PAINEL{"ALTERA_METAS_PAINEL",
                                                    "Permite alterar metas e valores de preenchimento manual"};
inline constexpr TRecursoUsuario VER_RANKING_METAS{"VER_RANKING_METAS", "Permite visualizar ranking de metas"};
inline constexpr TRecursoUsuario BLOQPEDINTCOMPRA{"BLOQPEDINTCOMPRA",
                                                 "Bloquear geração de pedido de venda à partir de interesse de compra"};
inline constexpr TRecursoUsuario BLOQRESPPDPV{"BLOQRESPPDPV", "Bloquear resposta de PDPV"};
inline constexpr TRecursoUsuario BLOQPOSPDPV{
    "BLOQPOSPDPV", "Bloquear a utilização de status Concluido Positivo / Concluido Positivo Parcial no PDPV"};
// Separate from BLOQPOSPDPV: blocking the negative statuses leaves the positive ones as they are,
// and the other way round.
inline constexpr TRecursoUsuario BLOQNEGPDPV{
    "BLOQNEGPDPV", "Bloquear a utilização de status Concluido Negativo / Concluido Negativo Parcial no PDPV"};
inline constexpr TRecursoUsuario ESTORNAVISBAIXADA{"ESTORNAVISBAIXADA", "Permitir estorno de visita baixada"};
inline constexpr TRecursoUsuario PERMITEAPROVAAGENDA{"PERMITEAPROVAAGENDA", "Permitir Aprovação de Agendamentos"};
inline constexpr TRecursoUsuario AVISAAPROVPENDENTE{"AVISAAPROVPENDENTE",
                                                   "Avisar quando houverem agendamentos pendentes de aprovação"};
inline constexpr TRecursoUsuario AVISANOVOFEEDBACK{
    "AVISANOVOFEEDBACK", "Avisar quando houverem feedbacks de aprovação de agendamento pendentes de leitura"};
inline constexpr TRecursoUsuario EMAILFEEDBACK{
    "EMAILFEEDBACK", "Recebe e-mail de aviso de novo feedback enviado na tela de aprovação de agendamentos"};
} // namespace Recursos

// Every resource, in the order the users screen lists them.
const QList<TRecursoUsuario>& TodosRecursos();
// The options of REGRABLOQUEIOPV, by their stored index; no option chosen is stored as -1.
const QStringList& OpcoesRegraBloqueioPV();
// Lies outside the list's indexes, so it must be tested before the stored value is used to pick an
// option.
inline constexpr int RegraBloqueioPVNenhuma = -1;
// The options of the per-user setting INTERVALOMINIMO, by their stored index.
const QStringList& OpcoesIntervaloMinimo();
// The resource of that name (any case), or nullptr.
const TRecursoUsuario* RecursoPorNome(const QString& nome);
