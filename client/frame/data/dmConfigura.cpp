/*
 * Backs a settings form without drawing anything. Local options travel between the ini file and a
 * plain struct, while installation options travel as name/text pairs, with one static option list
 * deciding which names are read, checked and written. The two rule grids raise a mark when a rule
 * is stored, which tells the caller that the customer or bank recomputation is due. Both
 * recomputations run through one private routine that applies the field rules to each row and
 * rewrites the pending mark only where it differs.
 */
#include "dmConfigura.h"

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "FuncoesQuery.h"
#include "ModuloDados.h"
#include "Query.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

using namespace corvane::db;

namespace {

// Booleans are stored as "-1" or "0". TextoParaBooleano reads both back, since it takes any
// non-zero number as true.
QString paraBooleano(bool v)
{
    return v ? QStringLiteral("-1") : QStringLiteral("0");
}

// Clears the re-entry flag however the run ends.
struct Guarda {
    bool& flag;
    ~Guarda() { flag = false; }
};

} // namespace

TdmConfigura::TdmConfigura(const QSqlDatabase& db, QObject* parent) : QObject(parent), fDb(db)
{
    setObjectName(QStringLiteral("dmConfigura"));
    // Builds one rule grid per table. The inner handler outlives this lambda, yet its reference
    // stays valid because marca is bound to a member of this object, not to a local.
    const auto regras = [this, &db](const char* nome, const char* tabela, bool& marca) {
        Query* q = NovaConsulta(this, db, nome,
                                QStringLiteral("SELECT TABELA, CAMPO, DESCCAMPO, OBRIGATORIO, BLOQPOST, BLOQEFET "
                                               "FROM TABCMPOBRIG WHERE TABELA = '%1' ORDER BY DESCCAMPO")
                                    .arg(QString::fromLatin1(tabela)));
        q->setUpdateTable(QStringLiteral("TABCMPOBRIG"));
        q->setKeyFields(QStringLiteral("TABELA;CAMPO"));
        // Runs on the row about to be stored, so a rule switched to not required loses its post
        // block in the same write.
        q->beforePost += [](Dataset& ds) {
            if (ds.field(QStringLiteral("OBRIGATORIO")).asInt() == 0)
                ds.field(QStringLiteral("BLOQPOST")).setValue(0);
        };
        q->afterPost += [&marca](Dataset&) { marca = true; };
        return q;
    };
    qryCmpCliente = regras("qryCmpCliente", "TABCLIENTE", AtualizarPendenciaCliente);
    qryCmpBanco = regras("qryCmpBanco", "TABCLIENTEBANCO", AtualizarPendenciaClienteBanco);
}

void TdmConfigura::AbreRegras()
{
    // Closing first forces a fresh read, as the rows may have changed since the last opening.
    qryCmpCliente->close();
    qryCmpCliente->open();
    qryCmpBanco->close();
    qryCmpBanco->open();
}

// ---- Corvane.ini ----

TOpcoesLocais TdmConfigura::LeOpcoesLocais(const QString& arquivoIni)
{
    const ConfiguracaoIni ini(arquivoIni);
    TOpcoesLocais o;
    o.UsaLoc = ini.UsaLoc();
    o.CaminhoLoc = ini.CaminhoLoc();
    o.ServerName = ini.ServerName();
    o.ServU = ini.ServU();
    // Only the presence of a password is passed on and Pwss stays empty, so a struct read here and
    // saved unchanged keeps the stored password.
    o.TemPwss = !ini.Pwss().isEmpty();
    o.Site = ini.Site();
    o.RedeExt = ini.RedeExt();
    o.CamRedeExt = ini.CamRedeExt();
    return o;
}

void TdmConfigura::GravaOpcoesLocais(const QString& arquivoIni, const TOpcoesLocais& o)
{
    ConfiguracaoIni ini(arquivoIni);
    ini.SetUsaLoc(o.UsaLoc);
    ini.SetCaminhoLoc(o.CaminhoLoc);
    if (!o.UsaLoc) {
        ini.SetServerName(o.ServerName);
        ini.SetServU(o.ServU);
        if (!o.Pwss.isEmpty())
            ini.SetPwss(o.Pwss);
    }
    ini.SetSite(o.Site);
    ini.SetRedeExt(o.RedeExt);
    ini.SetCamRedeExt(o.CamRedeExt);
    ini.Grava();
}

// ---- TABCONFIGURACAO ----

const QList<TOpcaoConfigura>& TdmConfigura::Opcoes()
{
    using namespace Configuracoes;
    using T = TTipoOpcao;
    // The entries point at the setting constants, and those addresses also serve as identity where
    // one option needs its own treatment. The list order decides which invalid integer is reported
    // first. Only integer options carry a label, because only their warning uses it.
    static const QList<TOpcaoConfigura> opcoes = {
        {&GRAVACLIENTESEMCNPJ, T::Booleano, {}},
        {&NAOGRAVACNPJREPETIDO, T::Booleano, {}},
        {&BANCOOBRIGATORIO, T::Booleano, {}},
        {&CAMINHOSERVERCORVANE, T::Texto, {}},
        {&AGENDAAUTOMATICODIAS, T::Booleano, {}},
        {&OBRIGAVISCLIENTEQUENTE, T::Booleano, {}},
        {&DIASVISCLIENTEQUENTE, T::Inteiro, QStringLiteral("dias para novo apontamento de cliente quente")},
        {&DESPVENDEDORCIDADE, T::Booleano, {}},
        {&PEDIDOVENDAMANUAL, T::Booleano, {}},
        {&CONTROLAESTOQUE, T::Booleano, {}},
        {&CONTROLAAPROVAVISITA, T::Booleano, {}},
        {&UTILIZANPS, T::Booleano, {}},
        {&DIASSINC, T::Inteiro, QStringLiteral("alerta de sincronização")},
        {&DIASRETROGO, T::Inteiro, QStringLiteral("dias retroativos do Gerente Online")},
    };
    return opcoes;
}

// Blanks around the text and the case of "True" do not matter. "-1" and "2" give true; "0", an
// empty text and "abc" give false, since a failed conversion leaves ok false.
bool TdmConfigura::TextoParaBooleano(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n != 0;
}

QHash<QString, QString> TdmConfigura::LeOpcoesBanco() const
{
    QHash<QString, QString> valores;
    for (const TOpcaoConfigura& o : Opcoes()) {
        QString padrao = QString::fromUtf8(o.Chave->Padrao);
        // The server path has no fixed default that suits every machine, so an empty one is
        // replaced by the folder of the executable.
        if (o.Chave == &Configuracoes::CAMINHOSERVERCORVANE && padrao.isEmpty())
            padrao = PastaExecutavel();
        QString v = dmConexoes->DefineConfiguracao(QString::fromUtf8(o.Chave->Nome), dcRetornar, padrao);
        // Whatever form is stored, the caller sees one spelling: a stored "-1" comes out as "True"
        // and a stored "0" as "False".
        if (o.Tipo == TTipoOpcao::Booleano)
            v = TextoParaBooleano(v) ? QStringLiteral("True") : QStringLiteral("False");
        valores.insert(QString::fromUtf8(o.Chave->Nome), v);
    }
    return valores;
}

// Kept apart from Opcoes, so reading or saving the option list never touches this address.
const ChaveConfiguracao& TdmConfigura::EnderecoNPS()
{
    static const ChaveConfiguracao chave{"ENDERECONPS", "https://pt.wikipedia.org/wiki/Net_Promoter_Score", false};
    return chave;
}

// Names absent from the map are skipped, which allows a partial save. " 30 " passes after
// trimming, while "-5" parses but is refused for being negative. The first bad option throws, so
// later ones are not looked at.
void TdmConfigura::ValidaOpcoesBanco(const QHash<QString, QString>& valores)
{
    for (const TOpcaoConfigura& o : Opcoes()) {
        const QString nome = QString::fromUtf8(o.Chave->Nome);
        if (o.Tipo != TTipoOpcao::Inteiro || !valores.contains(nome))
            continue;
        const QString v = valores.value(nome).trimmed();
        bool ok = false;
        v.toInt(&ok);
        if (ok && v.toInt() >= 0)
            continue;
        // An empty synchronization alert gets its own message, which tells the user that 0
        // switches it off; "abc" in the same field falls through to the general one.
        if (o.Chave == &Configuracoes::DIASSINC && v.isEmpty())
            throw RIZAVADOVuveduduz(QStringLiteral("O campo de alerta de sincronização não pode ser vazio. Se não deseja "
                                                   "utilizar essa opção, digite 0 (zero) nesse campo."));
        throw RIZAVADOVuveduduz(QStringLiteral("O campo de %1 deve conter um número inteiro.").arg(o.Rotulo));
    }
}

void TdmConfigura::GravaOpcoesBanco(const QHash<QString, QString>& valores)
{
    // Checking before the transaction opens means a refused value leaves no write to undo.
    ValidaOpcoesBanco(valores);
    Transaction tr(fDb);
    for (const TOpcaoConfigura& o : Opcoes()) {
        const QString nome = QString::fromUtf8(o.Chave->Nome);
        if (!valores.contains(nome))
            continue;
        QString v = valores.value(nome).trimmed();
        if (o.Tipo == TTipoOpcao::Booleano)
            v = paraBooleano(TextoParaBooleano(v));
        dmConexoes->DefineConfiguracao(nome, dcInserir, v);
    }
    tr.commit();
}

// ---- CADPENDENTE ----

int TdmConfigura::AtualizaCadastroCliente(const Progresso& progresso)
{
    return atualiza(QStringLiteral("TABCLIENTE"), QStringLiteral("CODCLI"), true, progresso);
}

int TdmConfigura::AtualizaCadastroClienteBanco(const Progresso& progresso)
{
    return atualiza(QStringLiteral("TABCLIENTEBANCO"), QStringLiteral("id"), false, progresso);
}

// Recomputes the pending mark of a whole table. With cliente set, the rules depend on each row's
// person type; otherwise one set of rules serves every row. Table and key names are formatted into
// the SQL, so they must come from code, never from input.
int TdmConfigura::atualiza(const QString& tabela, const QString& chave, bool cliente, const Progresso& progresso)
{
    if (fAtualizando)
        throw RIZAVADOVuveduduz(QStringLiteral("A atualização dos cadastros já está em andamento."));
    fAtualizando = true;
    // Created only after the check above, so a refused second call cannot clear the flag of the
    // run still in progress.
    Guarda guarda{fAtualizando};

    Query linhas(fDb);
    linhas.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(tabela, chave));
    linhas.setReadOnly(true);
    linhas.open();
    const int total = linhas.recordCount();
    Query grava(fDb);
    grava.setStatementHook(fHook);
    grava.setSql(QStringLiteral("UPDATE %1 SET CADPENDENTE = :CADPENDENTE WHERE %2 = :CHAVE").arg(tabela, chave));

    Transaction tr(fDb);
    int alterados = 0;
    QString pessoa;
    bool aplicadas = false;
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        if (cliente) {
            const QString fisjur = linhas.field(QStringLiteral("FISJUR")).asString();
            // Rules are applied again only when the person type differs from the previous row.
            // Rows come in key order, so types F, F, J, F cause three applications. The aplicadas
            // flag covers a first row whose type is empty, which would otherwise equal the initial
            // pessoa and skip the rules.
            if (!aplicadas || fisjur != pessoa)
                AplicaCamposObrigatoriosCliente(linhas, tabela);
            pessoa = fisjur;
        } else if (!aplicadas) {
            AplicaCamposObrigatorios(linhas, tabela);
        }
        aplicadas = true;
        const QString marca = ExisteCampoObrigatorioVazio(linhas) ? QStringLiteral("S") : QStringLiteral("N");
        // Writing only changed marks keeps the number of updates low and makes the returned count
        // mean real changes.
        if (linhas.field(QStringLiteral("CADPENDENTE")).asString() != marca) {
            grava.param(QStringLiteral("CADPENDENTE")).setValue(marca);
            grava.param(QStringLiteral("CHAVE")).setValue(linhas.field(chave).value());
            grava.exec();
            ++alterados;
        }
        // Called for unchanged rows too, so the count reaches the total. The callback runs inside
        // the open transaction, and a recomputation started from it is refused by the flag.
        if (progresso)
            progresso(linhas.recNo(), total);
    }
    tr.commit();
    return alterados;
}
