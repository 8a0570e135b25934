#pragma once

#include "FuncoesMensagem.h"

// Modal Qt dialogs (QMessageBox, the memo alert).
class MensagensDialogo : public Mensagens {
public:
    bool exibe(const Mensagem& mensagem) override;
};
