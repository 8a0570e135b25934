/*
 * Maintains user accounts together with their rights, resources, links to companies and sellers,
 * and mail and SMS settings. User rows are edited through a dataset whose event handlers enforce
 * who may change what, while the other data are read and written by direct statements. Typed
 * passwords wait in two members until the row is posted and are cleared afterwards. Rights and
 * resources share one set of methods for users and groups, with the table names chosen by target.
 * Refusals inside the dataset events show a notice and abort; the direct methods throw the warning
 * to their caller.
 */
#include "dmUsuarios.h"

#include "Abort.h"
#include "FuncoesEmail.h"
#include "FuncoesMensagem.h"
#include "ModuloDados.h"
#include "Query.h"
#include "RecursosUsuario.h"
#include "Transaction.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

using namespace corvane::db;

namespace {

const char* const kSoProprio = "Somente um administrador pode alterar outros usuários.";
const char* const kSoAdministrador = "Somente um administrador pode alterar esta informação.";
const char* const kDireitoNaoPossuido = "Não é permitido conceder direitos ou recursos que o próprio usuário não possui.";

// The names are formatted into SQL, so they must remain fixed literals. Recursos is null for a
// target that has no resource table, and callers test it before use.
struct Tabelas {
    const char* Direitos;
    const char* Recursos;
    const char* Chave;
};

Tabelas tabelas(TAlvoDireitos alvo)
{
    switch (alvo) {
    case TAlvoDireitos::Usuario: return {"TABUSUDIREITOS", "TABUSURECURSO", "CODUSU"};
    case TAlvoDireitos::Grupo: return {"TABGRPUSUDIREITOS", "TABGRPUSURECURSO", "CODGRPUSU"};
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enumeration.
    case TAlvoDireitos::Estoque: break;
    }
    return {"TABESTUSUDIREITOS", nullptr, "CODUSU"};
}

// The messages hold accented letters in UTF-8, so a Latin-1 conversion would garble them.
QString texto(const char* t)
{
    return QString::fromUtf8(t);
}

} // namespace

TdmUsuarios::TdmUsuarios(const QSqlDatabase& db, QObject* parent) : QObject(parent), fDb(db)
{
    setObjectName(QStringLiteral("dmUsuarios"));
    qryUsuario = NovaConsulta(this, db, "qryUsuario",
                              QStringLiteral("SELECT * FROM TABUSUARIO &USUINATIVO ORDER BY NOMECOMPUSU"));
    qryUsuario->setUpdateTable(QStringLiteral("TABUSUARIO"));
    qryUsuario->setKeyFields(QStringLiteral("CODUSU"));
    qryUsuario->setKeyGenerator(QStringLiteral("CODUSU"),
                                TdmConexoes::GeradorChave(QStringLiteral("TABUSUARIO"), QStringLiteral("CODUSU"), false));
    // The filter is worked out at every opening, so a changed preference takes effect when the
    // list is next reopened.
    qryUsuario->beforeOpen += [this](Dataset&) {
        qryUsuario->macro(QStringLiteral("USUINATIVO"))
            .setValue(VerInativos() ? QString() : QStringLiteral("WHERE ATIVO = 'S'"));
    };
    // Refusing before the insert starts spares the user from filling in a record that could not be
    // stored.
    qryUsuario->beforeInsert += [](Dataset&) {
        if (!gAdministrador) {
            Aviso(texto(kSoProprio));
            throw Abort();
        }
    };
    // Keeps the values as they were before editing; antesGravarUsuario compares against them to
    // see whether someone who is not an administrator changed the role or the group.
    qryUsuario->beforeEdit += [this](Dataset& ds) {
        fAdministradorAntes = ds.field(QStringLiteral("ADMINISTRADOR")).asInt() != 0;
        fGrupoAntes = ds.field(QStringLiteral("CODGRPUSU")).asLongLong();
    };
    // A new user starts active and without administrator rights, so both have to be changed
    // deliberately.
    qryUsuario->onNewRecord += [](Dataset& ds) {
        ds.field(QStringLiteral("ATIVO")).setValue(QStringLiteral("S"));
        ds.field(QStringLiteral("ADMINISTRADOR")).setValue(0);
    };
    qryUsuario->beforePost += [this](Dataset&) { antesGravarUsuario(); };
    qryUsuario->afterPost += [this](Dataset&) { aposGravarUsuario(); };
}

// ---- the user list ----

bool TdmUsuarios::VerInativos() const
{
    // Any stored value other than "True", in whatever case, counts as no, so inactive users stay
    // hidden by default.
    return dmConexoes->DefineConfiguracao(Configuracoes::VERUSUARIOSINATIVOS)
               .trimmed()
               .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Only stores the preference; AbreUsuarios must follow for the list to show it.
void TdmUsuarios::DefineVerInativos(bool ver)
{
    dmConexoes->DefineConfiguracao(QString::fromLatin1(Configuracoes::VERUSUARIOSINATIVOS.Nome), dcInserir,
                                   ver ? QStringLiteral("True") : QStringLiteral("False"));
}

void TdmUsuarios::AbreUsuarios()
{
    qryUsuario->close();
    qryUsuario->open();
}

void TdmUsuarios::DefineSenhas(const QString& Senha, const QString& Confirma)
{
    fSenha = Senha;
    fConfirma = Confirma;
}

// The password boxes are not bound to the dataset, so typing there would not by itself put the row
// into edit state, and there would be nothing to post. An ongoing edit or insert is left as it is,
// and an empty list has no row to edit.
void TdmUsuarios::SenhasDigitadas(const QString& Senha, const QString& Confirma)
{
    DefineSenhas(Senha, Confirma);
    if (qryUsuario->active() && !qryUsuario->editing() && !qryUsuario->isEmpty())
        qryUsuario->edit();
}

// Gives 0 when no stored user is current: list closed, list empty, or a new record not yet posted.
qint64 TdmUsuarios::UsuarioAtual() const
{
    if (!qryUsuario->active() || qryUsuario->isEmpty() || qryUsuario->state() == DatasetState::Insert)
        return 0;
    return qryUsuario->field(QStringLiteral("CODUSU")).asLongLong();
}

bool TdmUsuarios::NovoUsuario() const
{
    return qryUsuario->state() == DatasetState::Insert;
}

// Each check aborts the post, so the order decides which message appears first: permission, then
// password, then group. The password is set on the row only after all of them have passed.
void TdmUsuarios::antesGravarUsuario()
{
    Dataset& ds = *qryUsuario;
    const bool novo = NovoUsuario();
    if (!gAdministrador) {
        if (novo || ds.field(QStringLiteral("CODUSU")).asLongLong() != gCodUsuario) {
            Aviso(texto(kSoProprio));
            throw Abort();
        }
        // On their own record, other users may change neither role nor group, and the record must
        // remain active. Without this they could promote or deactivate themselves through an
        // otherwise permitted edit.
        if ((ds.field(QStringLiteral("ADMINISTRADOR")).asInt() != 0) != fAdministradorAntes ||
            ds.field(QStringLiteral("CODGRPUSU")).asLongLong() != fGrupoAntes ||
            ds.field(QStringLiteral("ATIVO")).asString() != QLatin1String("S")) {
            Aviso(texto(kSoAdministrador));
            throw Abort();
        }
    }
    if (novo && SenhaObrigatoria && fSenha.isEmpty()) {
        Aviso(QStringLiteral("Informe a senha do novo usuário."));
        throw Abort();
    }
    // A new user must have equal fields even when no password is demanded, where two empty ones
    // pass. For an existing user, both fields left empty mean that the password stays.
    if ((novo || !fConfirma.isEmpty()) && fSenha != fConfirma) {
        Aviso(QStringLiteral("Senhas diferem nos dois campos"));
        throw Abort();
    }
    if (ds.field(QStringLiteral("CODGRPUSU")).asLongLong() <= 0) {
        Aviso(QStringLiteral("Grupo de usuário não selecionado"));
        throw Abort();
    }
    // The field receives the result of Password, not the typed text. With both fields empty it is
    // left untouched.
    if (!fSenha.isEmpty() && fSenha == fConfirma)
        ds.field(QStringLiteral("SENHA")).setValue(TdmConexoes::Password(fSenha));
}

// Clearing the typed passwords keeps them from being applied to the next user posted.
void TdmUsuarios::aposGravarUsuario()
{
    fSenha.clear();
    fConfirma.clear();
    // Only a user stored as inactive goes on from here and loses the links to companies and
    // sellers. Reactivating the user does not bring them back; they must be set again.
    if (qryUsuario->field(QStringLiteral("ATIVO")).asString() != QLatin1String("N"))
        return;
    const QVariantHash p{{QStringLiteral("CODUSU"), qryUsuario->field(QStringLiteral("CODUSU")).asLongLong()}};
    Transaction t(fDb);
    executa(QStringLiteral("DELETE FROM TABUSUEMP WHERE CODUSU = :CODUSU"), p);
    executa(QStringLiteral("DELETE FROM TABUSUVINC WHERE CODUSU = :CODUSU"), p);
    t.commit();
}

// ---- checks of the logged user ----

void TdmUsuarios::exigeAdministrador() const
{
    if (!gAdministrador)
        throw RIZAVADOVuveduduz(texto(kSoAdministrador));
}

void TdmUsuarios::exigeProprioOuAdministrador(qint64 CodUsu) const
{
    if (!gAdministrador && CodUsu != gCodUsuario)
        throw RIZAVADOVuveduduz(texto(kSoProprio));
}

// Reads only the rows stored for the user. Rights of the group count here only once they have been
// copied to its members.
QSet<int> TdmUsuarios::direitosDoLogado() const
{
    return Direitos(TAlvoDireitos::Usuario, gCodUsuario);
}

// Common path of this class's direct writes, so the statement hook sees each of them. It returns
// what the query's exec reports.
int TdmUsuarios::executa(const QString& sql, const QVariantHash& params) const
{
    Query q(fDb);
    q.setStatementHook(fHook);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.param(it.key()).setValue(it.value());
    return q.exec();
}

// ---- rights and resources ----

QSet<int> TdmUsuarios::Direitos(TAlvoDireitos alvo, qint64 codigo) const
{
    const Tabelas t = tabelas(alvo);
    Query q(fDb);
    q.setSql(QStringLiteral("SELECT CODLIB FROM %1 WHERE %2 = :CODIGO").arg(t.Direitos, t.Chave));
    q.param(QStringLiteral("CODIGO")).setValue(codigo);
    q.open();
    QSet<int> direitos;
    for (q.first(); !q.eof(); q.next())
        direitos.insert(q.field(QStringLiteral("CODLIB")).asInt());
    return direitos;
}

void TdmUsuarios::GravaDireitos(TAlvoDireitos alvo, qint64 codigo, const QSet<int>& direitos)
{
    // Code 0 is dropped before the checks and the writing, so it is neither tested as a right nor
    // stored.
    QSet<int> novos = direitos;
    novos.remove(0);
    // the stock program's rights are given by an administrator only
    if (alvo == TAlvoDireitos::Estoque)
        exigeAdministrador();
    else if (!gAdministrador) {
        if (alvo == TAlvoDireitos::Usuario)
            exigeProprioOuAdministrador(codigo);
        // Only added rights are tested. If the target holds 1 and 2 and the logged user holds just
        // 3, saving {2, 3} passes, because 3 is the only addition and 1 is merely removed; saving
        // {2, 5} is refused because of 5.
        const QSet<int> acrescidos = novos - Direitos(alvo, codigo);
        if (!(acrescidos - direitosDoLogado()).isEmpty())
            throw RIZAVADOVuveduduz(texto(kDireitoNaoPossuido));
    }
    const Tabelas t = tabelas(alvo);
    // The stored set is replaced as a whole, so the delete and the inserts must share one
    // transaction; otherwise a failure halfway would leave the target with too few rights.
    Transaction tr(fDb);
    executa(QStringLiteral("DELETE FROM %1 WHERE %2 = :CODIGO").arg(t.Direitos, t.Chave),
            {{QStringLiteral("CODIGO"), codigo}});
    // QSet has no defined order; sorting makes the sequence of inserts the same on every run.
    QList<int> ordenados(novos.cbegin(), novos.cend());
    std::sort(ordenados.begin(), ordenados.end());
    for (int codlib : std::as_const(ordenados))
        executa(QStringLiteral("INSERT INTO %1 (%2, CODLIB) VALUES (:CODIGO, :CODLIB)").arg(t.Direitos, t.Chave),
                {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("CODLIB"), codlib}});
    tr.commit();
}

QHash<QString, QString> TdmUsuarios::Recursos(TAlvoDireitos alvo, qint64 codigo) const
{
    const Tabelas t = tabelas(alvo);
    // A target without a resource table yields an empty map instead of a malformed query.
    if (!t.Recursos)
        return {};
    Query q(fDb);
    q.setSql(QStringLiteral("SELECT RECURSO, VALOR FROM %1 WHERE %2 = :CODIGO").arg(t.Recursos, t.Chave));
    q.param(QStringLiteral("CODIGO")).setValue(codigo);
    q.open();
    QHash<QString, QString> valores;
    for (q.first(); !q.eof(); q.next())
        valores.insert(q.field(QStringLiteral("RECURSO")).asString(), q.field(QStringLiteral("VALOR")).asString());
    return valores;
}

void TdmUsuarios::GravaRecursos(TAlvoDireitos alvo, qint64 codigo, const QHash<QString, QString>& valores,
                                const QHash<QString, QString>& configuracoes)
{
    // Leaves before anything is written, so the settings passed along are ignored as well for such
    // a target.
    if (!tabelas(alvo).Recursos)
        return;
    if (!gAdministrador) {
        if (alvo == TAlvoDireitos::Usuario)
            exigeProprioOuAdministrador(codigo);
        // Only a change to "S" is tested, and a missing entry reads as empty, hence as not
        // granted. A resource already at "S" may be saved again by someone who lacks it, while
        // raising it from "N" requires the logged user to have "S" for the same resource.
        const QHash<QString, QString> atuais = Recursos(alvo, codigo);
        const QHash<QString, QString> proprios = Recursos(TAlvoDireitos::Usuario, gCodUsuario);
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            if (it.value() == QLatin1String("S") && atuais.value(it.key()) != QLatin1String("S") &&
                proprios.value(it.key()) != QLatin1String("S"))
                throw RIZAVADOVuveduduz(texto(kDireitoNaoPossuido));
    }
    const Tabelas t = tabelas(alvo);
    Transaction tr(fDb);
    QStringList nomes = valores.keys();
    nomes.sort();
    // Unlike rights, resources are merged: names absent from the map keep their stored value, so
    // withdrawing one means passing it with another value. The statement relies on a unique key
    // over the target and the resource to update instead of adding a second row.
    for (const QString& recurso : std::as_const(nomes))
        executa(QStringLiteral("INSERT INTO %1 (%2, RECURSO, VALOR) VALUES (:CODIGO, :RECURSO, :VALOR) "
                               "ON DUPLICATE KEY UPDATE VALOR = VALUES(VALOR)")
                    .arg(t.Recursos, t.Chave),
                {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("RECURSO"), recurso},
                 {QStringLiteral("VALOR"), valores.value(recurso)}});
    // These settings belong to a single user, so they are written only for a user target, under
    // that user's code.
    if (alvo == TAlvoDireitos::Usuario)
        for (auto it = configuracoes.cbegin(); it != configuracoes.cend(); ++it)
            dmConexoes->DefineConfiguracao(it.key(), dcInserir, it.value(), codigo);
    tr.commit();
}

// Makes every member's rights equal to the group's. Rights given to a member individually are
// lost, and a group without rights leaves its members with none. The delete must come first, or
// the copied rows could meet existing ones.
void TdmUsuarios::CopiaDireitosGrupo(int grupo)
{
    const QVariantHash p{{QStringLiteral("GRUPO"), grupo}};
    Transaction tr(fDb);
    executa(QStringLiteral("DELETE D FROM TABUSUDIREITOS D INNER JOIN TABUSUARIO U ON U.CODUSU = D.CODUSU "
                           "WHERE U.CODGRPUSU = :GRUPO"),
            p);
    executa(QStringLiteral("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) SELECT U.CODUSU, G.CODLIB FROM TABUSUARIO U "
                           "INNER JOIN TABGRPUSUDIREITOS G ON G.CODGRPUSU = U.CODGRPUSU WHERE U.CODGRPUSU = :GRUPO"),
            p);
    tr.commit();
}

// Works like the copy of rights, but carries each value along, so a resource the group holds as
// refused is copied as refused too. Members' own resource rows are removed first, including those
// the group does not mention.
void TdmUsuarios::CopiaRecursosGrupo(int grupo)
{
    const QVariantHash p{{QStringLiteral("GRUPO"), grupo}};
    Transaction tr(fDb);
    executa(QStringLiteral("DELETE R FROM TABUSURECURSO R INNER JOIN TABUSUARIO U ON U.CODUSU = R.CODUSU "
                           "WHERE U.CODGRPUSU = :GRUPO"),
            p);
    executa(QStringLiteral("INSERT INTO TABUSURECURSO (CODUSU, RECURSO, VALOR) SELECT U.CODUSU, G.RECURSO, G.VALOR "
                           "FROM TABUSUARIO U INNER JOIN TABGRPUSURECURSO G ON G.CODGRPUSU = U.CODGRPUSU "
                           "WHERE U.CODGRPUSU = :GRUPO"),
            p);
    tr.commit();
}

// ---- companies and sellers ----

void TdmUsuarios::Vinculos(qint64 CodUsu, QList<TEmpresaVinculo>& empresas, QList<TVendedorVinculo>& vendedores) const
{
    // The lists are outputs and may hold a previous user's data, so they are emptied before being
    // filled.
    empresas.clear();
    vendedores.clear();
    Query e(fDb);
    // All companies are returned, each with a flag for whether the user is linked, so the caller
    // can show the complete list with its marks.
    e.setSql(QStringLiteral("SELECT E.CODEMP, E.NOME, E.NOME_FANTASIA, "
                            "EXISTS(SELECT 1 FROM TABUSUEMP U WHERE U.CODUSU = :CODUSU AND U.CODEMP = E.CODEMP) AS SEL "
                            "FROM EMPRESA E ORDER BY E.CODEMP"));
    e.param(QStringLiteral("CODUSU")).setValue(CodUsu);
    e.open();
    for (e.first(); !e.eof(); e.next())
        empresas.append({e.field(QStringLiteral("CODEMP")).asInt(), e.field(QStringLiteral("NOME")).asString(),
                         e.field(QStringLiteral("NOME_FANTASIA")).asString(), e.field(QStringLiteral("SEL")).asInt() != 0});
    Query v(fDb);
    // A seller is marked only if the user is also linked to that seller's company. With a link to
    // a seller of company 2 but to company 1 alone, the seller is listed with SEL at 0.
    v.setSql(QStringLiteral(
        "SELECT V.CODVENDEDOR, V.NOMEVENDEDOR, V.CODEMP, "
        "EXISTS(SELECT 1 FROM TABUSUVINC U INNER JOIN TABUSUEMP UE ON UE.CODUSU = U.CODUSU AND UE.CODEMP = V.CODEMP "
        "WHERE U.CODUSU = :CODUSU AND U.CODVENDEDOR = V.CODVENDEDOR) AS SEL "
        "FROM TABVENDEDORES V ORDER BY V.CODEMP, V.NOMEVENDEDOR"));
    v.param(QStringLiteral("CODUSU")).setValue(CodUsu);
    v.open();
    for (v.first(); !v.eof(); v.next())
        vendedores.append({v.field(QStringLiteral("CODVENDEDOR")).asLongLong(),
                           v.field(QStringLiteral("NOMEVENDEDOR")).asString(), v.field(QStringLiteral("CODEMP")).asInt(),
                           v.field(QStringLiteral("SEL")).asInt() != 0});
}

// Both sets of links are replaced by the given lists, so an empty list removes all links of its
// kind. The caller must therefore pass the complete selection, not just the changes.
void TdmUsuarios::GravaVinculos(qint64 CodUsu, const QList<int>& empresas, const QList<qint64>& vendedores)
{
    exigeAdministrador();
    const QVariantHash p{{QStringLiteral("CODUSU"), CodUsu}};
    Transaction tr(fDb);
    executa(QStringLiteral("DELETE FROM TABUSUEMP WHERE CODUSU = :CODUSU"), p);
    for (int emp : empresas)
        executa(QStringLiteral("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (:CODUSU, :CODEMP)"),
                {{QStringLiteral("CODUSU"), CodUsu}, {QStringLiteral("CODEMP"), emp}});
    executa(QStringLiteral("DELETE FROM TABUSUVINC WHERE CODUSU = :CODUSU"), p);
    for (qint64 vend : vendedores)
        executa(QStringLiteral("INSERT INTO TABUSUVINC (CODUSU, CODVENDEDOR) VALUES (:CODUSU, :CODVENDEDOR)"),
                {{QStringLiteral("CODUSU"), CodUsu}, {QStringLiteral("CODVENDEDOR"), vend}});
    tr.commit();
}

// ---- e-mail and SMS account ----

TContaEmailUsuario TdmUsuarios::ContaEmail(qint64 CodUsu) const
{
    exigeProprioOuAdministrador(CodUsu);
    Query q(fDb);
    q.setSql(QStringLiteral("SELECT * FROM TABUSUEMAIL WHERE CODUSU = :CODUSU"));
    q.param(QStringLiteral("CODUSU")).setValue(CodUsu);
    q.open();
    TContaEmailUsuario c;
    // A user without a stored account gets the default structure, in which Existe tells that
    // nothing was found.
    if (q.isEmpty())
        return c;
    const auto s = [&q](const char* n) { return q.field(QString::fromLatin1(n)).asString(); };
    c.Existe = true;
    c.NOMEEXIB = s("NOMEEXIB");
    c.EMAIL = s("EMAIL");
    c.HOST = s("HOST");
    c.PORTA = q.field(QStringLiteral("PORTA")).asInt();
    c.USUARIO = s("USUARIO");
    c.REQAUT = q.field(QStringLiteral("REQAUT")).asInt() != 0;
    c.ASSINATURA = s("ASSINATURA");
    c.IMAGEMASSINATURA = q.field(QStringLiteral("IMAGEMASSINATURA")).value().toByteArray();
    c.USUSMS = s("USUSMS");
    c.NUMSMS = s("NUMSMS");
    // The three secrets are reported only as present or absent; their contents are not handed to
    // the caller.
    c.TemSenha = !s("SENHA").isEmpty();
    c.TemSenhaSMS = !s("SENSMS").isEmpty();
    c.TemToken = !s("TOKENSMS").isEmpty();
    return c;
}

void TdmUsuarios::GravaContaEmail(qint64 CodUsu, const TContaEmailUsuario& c)
{
    exigeProprioOuAdministrador(CodUsu);
    // Empty texts are stored as NULL, since an invalid QVariant binds as NULL. The port below
    // follows the same idea, with 0 or less meaning not set.
    const auto nulo = [](const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); };
    QVariantHash p{{QStringLiteral("CODUSU"), CodUsu},
                   {QStringLiteral("NOMEEXIB"), nulo(c.NOMEEXIB)},
                   {QStringLiteral("EMAIL"), nulo(c.EMAIL)},
                   {QStringLiteral("HOST"), nulo(c.HOST)},
                   {QStringLiteral("PORTA"), c.PORTA > 0 ? QVariant(c.PORTA) : QVariant()},
                   {QStringLiteral("USUARIO"), nulo(c.USUARIO)},
                   {QStringLiteral("REQAUT"), c.REQAUT ? 1 : 0},
                   {QStringLiteral("ASSINATURA"), nulo(c.ASSINATURA)},
                   {QStringLiteral("IMAGEMASSINATURA"), c.IMAGEMASSINATURA.isEmpty() ? QVariant() : QVariant(c.IMAGEMASSINATURA)},
                   {QStringLiteral("USUSMS"), nulo(c.USUSMS)},
                   {QStringLiteral("NUMSMS"), nulo(c.NUMSMS)}};
    // a secret is written only when typed, and then protected
    QString segredos;
    // Adds the bound value and its assignment together, so the statement and its parameters always
    // match. Typing only the mail password makes segredos ", SENHA = :SENHA", and the two other
    // secrets keep their stored values because the update does not name them.
    const auto segredo = [&](const char* coluna, const QString& valor) {
        if (valor.isEmpty())
            return;
        p.insert(QString::fromLatin1(coluna), ProtegeSegredo(valor));
        segredos += QStringLiteral(", %1 = :%1").arg(QString::fromLatin1(coluna));
    };
    segredo("SENHA", c.SENHA);
    segredo("SENSMS", c.SENSMS);
    segredo("TOKENSMS", c.TOKENSMS);

    Transaction tr(fDb);
    // Makes sure a row exists, so the single UPDATE below serves both new and existing accounts.
    // IGNORE skips the insert when the user already has one, which relies on CODUSU being unique
    // in this table.
    executa(QStringLiteral("INSERT IGNORE INTO TABUSUEMAIL (CODUSU) VALUES (:CODUSU)"), {{QStringLiteral("CODUSU"), CodUsu}});
    executa(QStringLiteral("UPDATE TABUSUEMAIL SET NOMEEXIB = :NOMEEXIB, EMAIL = :EMAIL, HOST = :HOST, PORTA = :PORTA, "
                           "USUARIO = :USUARIO, REQAUT = :REQAUT, ASSINATURA = :ASSINATURA, "
                           "IMAGEMASSINATURA = :IMAGEMASSINATURA, USUSMS = :USUSMS, NUMSMS = :NUMSMS") +
                segredos + QStringLiteral(" WHERE CODUSU = :CODUSU"),
            p);
    tr.commit();
}
