/*
 * Fits the shared user module to the stock program. The user list is the shared module's own query
 * with further events attached here, and the rights are read and written through that module with
 * Estoque as the target. The purchasing switches go through TConfiguracao instead, driven by the
 * list in RecursosEstoque. Posting or deleting a user, and storing rights or switches, first asks
 * for the users right.
 */
#include "dmUsuariosEstoque.h"

#include "DireitosEstoque.h"
#include "FuncoesMensagem.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "dmUsuarios.h"

using namespace corvane::db;

TdmUsuariosEstoque::TdmUsuariosEstoque(const QSqlDatabase& db, QObject* parent) : QObject(parent), fDb(db)
{
    setObjectName(QStringLiteral("dmUsuariosEstoque"));
    dmUsuarios = new TdmUsuarios(db, this);
    dmUsuarios->SenhaObrigatoria = true;
    // This is the shared module's query and not a second one, so the handlers added below also run
    // when dmUsuarios itself opens or writes it.
    qryUsuario = dmUsuarios->qryUsuario;
    // every user is listed here, the inactive ones included
    qryUsuario->beforeOpen += [this](Dataset&) { qryUsuario->macro(QStringLiteral("USUINATIVO")).setValue(QString()); };
    // The labels are set after each open, when the fields of the result can be looked up; a column
    // that is not there is skipped. They hold accented text and so are read as UTF-8.
    qryUsuario->afterOpen += [](Dataset& ds) {
        static const QList<QPair<const char*, const char*>> rotulos = {
            {"CODUSU", "Código"}, {"NOMECOMPUSU", "Nome"}, {"NOMEUSU", "Nome de login"}};
        for (const auto& [campo, rotulo] : rotulos)
            if (Field* f = ds.findField(QString::fromLatin1(campo)))
                f->setDisplayLabel(QString::fromUtf8(rotulo));
    };
    // Each column gets its own handler. The pointer is captured by value and refers to a string
    // literal, so it stays valid after the loop has ended.
    for (const char* c : {"RESDIARIO", "RESSEMANAL", "RESMENSAL", "RECHISTORICO", "RECDESPESA", "RECLOGACESSO",
                          "RECESTUSO", "RECEBERESUMO"})
        qryUsuario->onNewRecord += [c](Dataset& ds) {
            if (Field* f = ds.findField(QString::fromLatin1(c)))
                f->setValue(QStringLiteral("N"));
        };
    qryUsuario->beforePost += [this](Dataset&) { ExigeDireitoEstoque(fDb, DireitoUsuarios); };
    // A delete asks for more than a post does here: the right alone is not enough, and the user
    // must also be an administrator. The exception keeps the delete from going ahead.
    qryUsuario->beforeDelete += [this](Dataset&) {
        ExigeDireitoEstoque(fDb, DireitoUsuarios);
        if (!gAdministrador)
            throw RIZAVADOVuveduduz(QStringLiteral("Somente um administrador pode alterar outros usuários."));
    };
    qryGrupos = NovaConsulta(this, db, "qryGrupos",
                             QStringLiteral("SELECT CODGRPUSU, DESCGRPUSU FROM TABGRPUSUARIO ORDER BY DESCGRPUSU"));
    qryGrupos->setReadOnly(true);
}

void TdmUsuariosEstoque::AbreUsuarios()
{
    qryGrupos->close();
    qryGrupos->open();
    dmUsuarios->AbreUsuarios();
}

QSet<int> TdmUsuariosEstoque::Direitos(qint64 CodUsu) const
{
    return dmUsuarios->Direitos(TAlvoDireitos::Estoque, CodUsu);
}

void TdmUsuariosEstoque::GravaDireitos(qint64 CodUsu, const QSet<int>& direitos)
{
    ExigeDireitoEstoque(fDb, DireitoUsuarios);
    dmUsuarios->GravaDireitos(TAlvoDireitos::Estoque, CodUsu, direitos);
}

// Recursos and GravaRecursos both loop over this list, so a switch added here is read and stored
// without further change. It is built once and the reference stays valid until the program ends.
const QList<TRecursoEstoque>& TdmUsuariosEstoque::RecursosEstoque()
{
    static const QList<TRecursoEstoque> lista = {
        {tcnESTCRIASCPV, "chkCriaSCPV", "Permite gerar Solicitação de Compras à partir do Pedido de Venda"},
        {tcnESTCRIAOCDASC, "chkCriaOCdaSC", "Permite gerar Ordem de Compra à partir da Solicitação de Compras"},
        {tcnESTVISPRECUSTO, "chkVisPrecoCusto", "Permite visualização de preço de custo de equipamentos"},
        {tcnESTVINCSCPV, "chkVincSCPV", "Permite vincular/desvincular Solicitação de Compras no Pedido de Venda"},
        {tcnESTVINCPROPV, "chkVincProPV", "Permite vincular/desvincular Produtos no Pedido de Venda"},
    };
    return lista;
}

QHash<TConfigNome, bool> TdmUsuariosEstoque::Recursos(qint64 CodUsu) const
{
    QHash<TConfigNome, bool> valores;
    TConfiguracao config;
    for (const TRecursoEstoque& r : RecursosEstoque()) {
        bool valor = false;
        // The try stands inside the loop so that one switch that cannot be read does not cost the
        // others; the result has an entry for each switch of the list.
        try {
            valor = config.getConfigBoolean(r.Nome, int(CodUsu));
        } catch (const std::exception&) {
            // a switch never stored reads as off
        }
        valores.insert(r.Nome, valor);
    }
    return valores;
}

// Users who are not administrators may store their own switches but nobody else's, and even that
// needs the users right.
void TdmUsuariosEstoque::GravaRecursos(qint64 CodUsu, const QHash<TConfigNome, bool>& valores)
{
    ExigeDireitoEstoque(fDb, DireitoUsuarios);
    if (!gAdministrador && CodUsu != gCodUsuario)
        throw RIZAVADOVuveduduz(QStringLiteral("Somente um administrador pode alterar outros usuários."));
    Transaction t(fDb);
    // The loop follows the fixed list and not the given hash, so a switch missing from valores is
    // stored as off. Pass the complete set, as Recursos returns it, even to change a single one.
    TConfiguracao config;
    for (const TRecursoEstoque& r : RecursosEstoque())
        config.setValorConfiguracao(r.Nome, int(CodUsu), TConfiguracao::TextoBooleano(valores.value(r.Nome)));
    t.commit();
}

void TdmUsuariosEstoque::setStatementHook(StatementHook hook)
{
    dmUsuarios->setStatementHook(std::move(hook));
}
