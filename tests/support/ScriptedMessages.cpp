/*
 * Installs itself as the message handler and on destruction puts back what DefineMensagens
 * returned, so nested instances must end in reverse order.
 */
#include "support/ScriptedMessages.h"

namespace corvane::test {

ScriptedMessages::ScriptedMessages()
    : m_previous(DefineMensagens(this))
{
}

ScriptedMessages::~ScriptedMessages()
{
    DefineMensagens(m_previous);
}

bool ScriptedMessages::exibe(const Mensagem& mensagem)
{
    m_records.append(mensagem);
    // Other kinds return true and leave the queued answers for later confirmations.
    if (mensagem.tipo != TipoMensagem::Confirmacao)
        return true;
    if (m_answers.empty())
        return false;
    const bool yes = m_answers.front();
    m_answers.pop_front();
    return yes;
}

QList<Mensagem> ScriptedMessages::ofKind(TipoMensagem tipo) const
{
    QList<Mensagem> out;
    for (const Mensagem& m : m_records)
        if (m.tipo == tipo)
            out.append(m);
    return out;
}

} // namespace corvane::test
