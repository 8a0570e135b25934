#pragma once

#include "FuncoesMensagem.h"

#include <QList>
#include <deque>

namespace corvane::test {

// Messages for tests: records every message (kind, caption, text) and answers confirmations from a
// queue (No when the queue is empty). Installs itself while it lives.
class ScriptedMessages : public Mensagens {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    bool exibe(const Mensagem& mensagem) override;
    bool somenteLog() const override { return false; }

    void answer(bool yes) { m_answers.push_back(yes); }
    const QList<Mensagem>& records() const { return m_records; }
    QList<Mensagem> ofKind(TipoMensagem tipo) const;
    void clear() { m_records.clear(); }

private:
    QList<Mensagem> m_records;
    std::deque<bool> m_answers;
    Mensagens* m_previous;
};

} // namespace corvane::test
