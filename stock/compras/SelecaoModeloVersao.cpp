/*
 * Runs two modal pickers, one for a model and one for a version of that model, and hands back the
 * chosen row as a plain struct. Both return nullopt when the dialog is not accepted or its result
 * is empty, so a caller tests a single condition. The id of the chosen model is what the version
 * picker filters by.
 */
#include "SelecaoModeloVersao.h"

#include "FConsultaPadrao.h"
#include "FuncoesMensagem.h"
#include "fCadModelos.h"

#include <memory>

std::optional<TModeloEscolhido> EscolheModelo(QWidget* dono)
{
    auto picker = std::make_unique<TfrmCadModelos>(dono);
    picker->setLocalizando(true);
    if (picker->exec() != QDialog::Accepted)
        return std::nullopt;
    const corvane::db::Query& q = *picker->qryModelos;
    if (q.isEmpty())
        return std::nullopt;
    // A null ATIVO passes as active; only a stored 0 is refused.
    if (!q.field(QStringLiteral("ATIVO")).isNull() && q.field(QStringLiteral("ATIVO")).asInt() == 0) {
        Informa(QStringLiteral("Não é possível inserir um modelo inativo.\rOperação cancelada."));
        return std::nullopt;
    }
    return TModeloEscolhido{q.field(QStringLiteral("id")).asLongLong(), q.field(QStringLiteral("modelo")).asString(),
                            q.field(QStringLiteral("marca")).asInt(), q.field(QStringLiteral("DESCMARCA")).asString()};
}

std::optional<TVersaoEscolhida> EscolheVersao(QWidget* dono, qint64 modelo, const QString& nomeModelo)
{
    TfrmConsultaPadrao f(dono, QStringLiteral("Versões disponíveis do modelo: ") + nomeModelo);
    // The join leaves out versions whose CODMODELO has no row in tabmodelos. CODMODVERSAO is
    // selected because the result is read back from it after the dialog closes.
    f.setSQL(QStringLiteral("SELECT MV.CODMODVERSAO, MV.CODMODELO, MV.VERSAO, MV.DETALHES FROM tabmodeloversao MV "
                            "INNER JOIN tabmodelos M ON MV.CODMODELO = M.id WHERE MV.CODMODELO = :IDMODELO"));
    f.HabilitaCampoPesquisa(QStringLiteral("VERSAO"), QStringLiteral("MV"), QStringLiteral("Versão"), false, 0, 100);
    f.HabilitaCampoPesquisa(QStringLiteral("DETALHES"), QStringLiteral("MV"), QStringLiteral("Detalhes"), true, 1, 300);
    f.AddParametro(QStringLiteral("IDMODELO"), modelo);
    f.MontaFiltroPesquisa();
    if (f.exec() != QDialog::Accepted || f.qryConsultas()->isEmpty())
        return std::nullopt;
    return TVersaoEscolhida{f.GetValorCampo(QStringLiteral("CODMODVERSAO")).toInt(),
                            f.GetValorCampo(QStringLiteral("VERSAO")).toString()};
}
