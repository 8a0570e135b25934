/*
 * Turns exceptions thrown by dataset work into a boolean and at most one report, trying the quiet
 * and specific outcomes before the general error box.
 */
#include "AcaoDataset.h"

#include "Abort.h"
#include "DbError.h"
#include "FuncoesMensagem.h"
#include "uDMConexoes.h"

using namespace corvane::db;

void MostraErroGrade(const std::exception& e)
{
    if (dynamic_cast<const Abort*>(&e))
        return;
    // When the connection module is absent or returns false, the error falls through to the
    // reports below.
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && dmConexoes && dmConexoes->MyConnection1Error(*db))
        return;
    if (const auto* r = dynamic_cast<const RIZAVADOVuveduduz*>(&e)) {
        Aviso(r->Message());
        return;
    }
    ErroExcecao(QStringLiteral("Erro ao gravar as informações"), e);
}

bool ExecutaAcaoDataset(const std::function<void()>& acao)
{
    try {
        acao();
        return true;
    } catch (const std::exception& e) {
        MostraErroGrade(e);
    }
    return false;
}
