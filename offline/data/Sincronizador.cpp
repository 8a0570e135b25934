#include "Sincronizador.h"

#include "DbError.h"
#include "FuncoesMensagem.h"
#include "Statement.h"
#include "Transaction.h"
#include "uDmOffline.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <map>
#include <thread>
#include <mutex>
#include <exception>
#include <deque>
#include <condition_variable>

using corvane::db::execStatement;
using corvane::db::quoteIdentifier;

ParametrosBanco ParametrosBanco::De(const QSqlDatabase& db)
{
    ParametrosBanco p;
    p.host = db.hostName();
    p.porta = db.port();
    p.usuario = db.userName();
    p.senha = db.password();
    p.banco = db.databaseName();
    p.opcoes = db.connectOptions();
    return p;
}

namespace {

QAtomicInt g_serie;

using Linha = QVariantList;

// A key's values as one comparable text, the same for a row read from a table and for the JSON
// array the change log keeps.
QString textoValor(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

QString textoChave(const Linha& valores)
{
    QStringList partes;
    for (const QVariant& v : valores)
        partes << textoValor(v);
    return partes.join(QChar(0x1f));
}

QJsonValue jsonValor(const QVariant& v)
{
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return textoValor(v);
    default:
        return QJsonValue::fromVariant(v);
    }
}

bool iguais(const Linha& a, const Linha& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].isNull() != b[i].isNull())
            return false;
        if (!a[i].isNull() && textoValor(a[i]) != textoValor(b[i]))
            return false;
    }
    return true;
}

// How a listed table is moved.
struct Tabela {
    QString nome;       // as the catalogue spells it
    QString sql;        // quoted
    QString descricao;
    QChar letra;        // E, R, A, L
    QStringList colunas;
    QList<int> chave;   // positions of the key columns in colunas, in key order
    QList<int> locais;  // columns the laptop keeps its own values of
    QList<int> binarias; // columns that travel as hexadecimal literals
    QStringList tipos;   // DATA_TYPE of each column, lower case
    int offseq = -1;
};

// Tables the synchroniser never moves: the offline set-up itself and its bookkeeping.
bool nuncaSincronizada(const QString& nome)
{
    static const QSet<QString> nomes{"tabterminal", "tabcfgoffline", "tabtabelasoffline", "taboffalteracoes",
                                     "taboffconflitos", "tablogsincoffline"};
    return nomes.contains(nome.toLower());
}

// Users and rights are never uploaded from a laptop.
bool somenteDescida(const QString& nome)
{
    const QString n = nome.toLower();
    return n == QLatin1String("tabusuario") || n.contains(QLatin1String("direitos"));
}

// Columns a laptop keeps as they are: the users' password digests are not copied onto it.
QStringList colunasLocais(const QString& nome)
{
    if (nome.toLower() == QLatin1String("tabusuario"))
        return {QStringLiteral("SENHA")};
    return {};
}

} // namespace

struct TSincronizador::Impl {
    TSincronizador& s;
    QSqlDatabase L;
    QSqlDatabase S;
    QString nomeL;
    QString nomeS;
    int pontos = 0;
    // keys of the change-log windows, by table (lower case) and key text: the key's values
    QHash<QString, std::map<QString, Linha>> janelaL;
    QHash<QString, std::map<QString, Linha>> janelaS;

    explicit Impl(TSincronizador& dono) : s(dono) {}

    ~Impl()
    {
        for (QSqlDatabase* db : {&L, &S})
            if (db->isValid())
                db->close();
        *(&L) = QSqlDatabase();
        *(&S) = QSqlDatabase();
        for (const QString& n : {nomeL, nomeS})
            if (!n.isEmpty() && QSqlDatabase::contains(n))
                QSqlDatabase::removeDatabase(n);
    }

    void marca()
    {
        if (s.ponto)
            s.ponto(++pontos);
    }

    void situacao(const QString& t)
    {
        if (s.situacao)
            s.situacao(t);
    }

    QSqlDatabase abre(const ParametrosBanco& p, QString& nome, const char* papel)
    {
        nome = QStringLiteral("sinc_%1_%2").arg(QLatin1String(papel)).arg(g_serie.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
        db.setHostName(p.host);
        db.setPort(p.porta);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        db.setDatabaseName(p.banco);
        db.setConnectOptions(p.opcoes);
        if (!db.open())
            throw RIZAVADOVuveduduz(TdmOffline::MensagemErroConexao(db.lastError().text()));
        exec(db, QStringLiteral("SET NAMES utf8mb4"));
        return db;
    }

    static void exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
    {
        execStatement(db, sql, binds);
    }

    static QList<Linha> linhas(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = execStatement(db, sql, binds, {}, {}, corvane::db::StatementKind::Open);
        QList<Linha> r;
        const int n = q.record().count();
        while (q.next()) {
            Linha l;
            l.reserve(n);
            for (int i = 0; i < n; ++i)
                l << q.value(i);
            r << l;
        }
        return r;
    }

    static QVariant escalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
    {
        const auto r = linhas(db, sql, binds);
        return r.isEmpty() || r[0].isEmpty() ? QVariant() : r[0][0];
    }

    // The last change-log entry of a database once every transaction that writes the log has
    // ended, so no entry at or below it can still appear.
    static qint64 marcaAtual(const QSqlDatabase& db, qint64 anterior)
    {
        exec(db, QStringLiteral("LOCK TABLES TABOFFALTERACOES READ"));
        qint64 m = 0;
        try {
            m = escalar(db, QStringLiteral("SELECT IFNULL(MAX(SEQ), 0) FROM TABOFFALTERACOES")).toLongLong();
        } catch (...) {
            exec(db, QStringLiteral("UNLOCK TABLES"));
            throw;
        }
        exec(db, QStringLiteral("UNLOCK TABLES"));
        return std::max(m, anterior);
    }

    // Deletes the change-log entries below a mark, a small batch per statement.
    void podaLog(const QSqlDatabase& db, qint64 abaixoDe)
    {
        constexpr int kLote = 1000;
        while (abaixoDe > 1) {
            QSqlQuery q = execStatement(db, QStringLiteral("DELETE FROM TABOFFALTERACOES WHERE SEQ < ? ORDER BY SEQ LIMIT %1")
                                                .arg(kLote),
                                        {abaixoDe});
            marca();
            if (q.numRowsAffected() < kLote)
                break;
        }
    }

    static void leJanela(const QSqlDatabase& db, qint64 de, qint64 ate, int origemExcluida,
                         QHash<QString, std::map<QString, Linha>>& janela)
    {
        if (ate <= de)
            return;
        const QString sql = origemExcluida > 0
            ? QStringLiteral("SELECT TABELA, CHAVE FROM TABOFFALTERACOES WHERE SEQ > ? AND SEQ <= ? "
                             "AND (ORIGEM IS NULL OR ORIGEM <> ?)")
            : QStringLiteral("SELECT TABELA, CHAVE FROM TABOFFALTERACOES WHERE SEQ > ? AND SEQ <= ?");
        QVariantList binds{de, ate};
        if (origemExcluida > 0)
            binds << origemExcluida;
        for (const Linha& l : linhas(db, sql, binds)) {
            const QJsonArray a = QJsonDocument::fromJson(l[1].toString().toUtf8()).array();
            Linha valores;
            for (const QJsonValue& v : a)
                valores << v.toVariant();
            janela[l[0].toString().toLower()].emplace(textoChave(valores), valores);
        }
    }

    // The listed tables as this laptop's catalogue describes them; refusals before any change.
    QList<Tabela> tabelas()
    {
        const auto lista = TabelasOffline::Lista(S);
        // the catalogue of the listed tables only (the rows it reads are the columns of those)
        QStringList nomes;
        for (const TTabelaOffline& t : lista)
            nomes << t.Nome;
        QString filtro = QStringLiteral(" AND TABLE_NAME IN (");
        QVariantList binds;
        for (int i = 0; i < nomes.size(); ++i) {
            filtro += i ? QStringLiteral(", ?") : QStringLiteral("?");
            binds << nomes[i];
        }
        filtro += u')';
        if (nomes.isEmpty())
            return {};
        QHash<QString, QStringList> colunas;
        QHash<QString, QStringList> tipos;
        // generated columns are left out: the server computes them on each side
        for (const Linha& l : linhas(L, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
                                                       "WHERE TABLE_SCHEMA = DATABASE() AND IS_GENERATED = 'NEVER'%1 "
                                                       "ORDER BY TABLE_NAME, ORDINAL_POSITION").arg(filtro), binds)) {
            colunas[l[0].toString().toLower()] << l[1].toString();
            tipos[l[0].toString().toLower()] << l[2].toString().toLower();
        }
        QHash<QString, QStringList> chaves;
        for (const Linha& l : linhas(L, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                                                       "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_NAME = 'PRIMARY'%1 "
                                                       "ORDER BY TABLE_NAME, ORDINAL_POSITION").arg(filtro), binds))
            chaves[l[0].toString().toLower()] << l[1].toString();
        QHash<QString, QString> nomesLocais;
        for (const Linha& l : linhas(L, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'%1").arg(filtro), binds))
            nomesLocais.insert(l[0].toString().toLower(), l[0].toString());

        QList<Tabela> r;
        for (const TTabelaOffline& t : lista) {
            if (t.Attr == QChar('I') || nuncaSincronizada(t.Nome))
                continue;
            const QString k = t.Nome.toLower();
            if (!nomesLocais.contains(k))
                throw RIZAVADOVuveduduz(MensagemTabelaLocal(t.Nome));
            Tabela x;
            x.nome = t.Nome;
            x.sql = quoteIdentifier(x.nome);
            x.descricao = t.Descricao;
            x.letra = t.Attr;
            if (somenteDescida(x.nome) && (x.letra == QChar('E') || x.letra == QChar('A')))
                x.letra = QChar('R');
            x.colunas = colunas.value(k);
            const QStringList tiposX = tipos.value(k);
            x.tipos = tiposX;
            for (int i = 0; i < tiposX.size(); ++i)
                if (tiposX[i].contains(QLatin1String("blob")) || tiposX[i].contains(QLatin1String("binary")) ||
                    tiposX[i] == QLatin1String("bit"))
                    x.binarias << i;
            for (const QString& c : chaves.value(k))
                x.chave << x.colunas.indexOf(c);
            if ((x.chave.isEmpty() && x.letra != QChar('L')) || x.chave.contains(-1))
                throw RIZAVADOVuveduduz(MensagemSemChave(t.Nome));
            for (const QString& c : colunasLocais(x.nome))
                for (int i = 0; i < x.colunas.size(); ++i)
                    if (x.colunas[i].compare(c, Qt::CaseInsensitive) == 0)
                        x.locais << i;
            for (int i = 0; i < x.colunas.size(); ++i)
                if (x.colunas[i].compare(QLatin1String("OFFSEQ"), Qt::CaseInsensitive) == 0)
                    x.offseq = i;
            r << x;
        }
        return r;
    }

    static QString listaColunas(const Tabela& t)
    {
        QStringList q;
        for (const QString& c : t.colunas)
            q << quoteIdentifier(c);
        return q.join(QStringLiteral(", "));
    }

    static QString placeholders(int n)
    {
        QString p = QStringLiteral("(");
        for (int i = 0; i < n; ++i)
            p += i ? QStringLiteral(", ?") : QStringLiteral("?");
        return p + u')';
    }

    static Linha chaveDe(const Tabela& t, const Linha& linha)
    {
        Linha k;
        for (int i : t.chave)
            k << linha[i];
        return k;
    }

    // Runs "PREFIXO <key> IN (...)" over the keys, a batch per statement, with each batch's result.
    void porChaves(const QSqlDatabase& db, const Tabela& t, const std::vector<Linha>& chaves, const QString& prefixo,
                   const std::function<void(const QList<Linha>&)>& resultado)
    {
        QStringList colsChave;
        for (int i : t.chave)
            colsChave << quoteIdentifier(t.colunas[i]);
        const QString alvo = t.chave.size() == 1 ? colsChave[0] : u'(' + colsChave.join(QStringLiteral(", ")) + u')';
        const QString um = t.chave.size() == 1 ? QStringLiteral("?") : placeholders(t.chave.size());
        const size_t lote = size_t(std::max(1, std::min(s.fLote, 60000 / std::max(1, int(t.chave.size())))));
        for (size_t i = 0; i < chaves.size(); i += lote) {
            const size_t fim = std::min(chaves.size(), i + lote);
            QStringList lugares;
            QVariantList binds;
            for (size_t j = i; j < fim; ++j) {
                lugares << um;
                binds << chaves[j];
            }
            const QString sql = prefixo + u' ' + alvo + QStringLiteral(" IN (") + lugares.join(QStringLiteral(", ")) + u')';
            if (resultado)
                resultado(linhas(db, sql, binds));
            else
                exec(db, sql, binds);
            marca();
        }
    }

    // The rows of the given keys, by key text.
    std::map<QString, Linha> busca(const QSqlDatabase& db, const Tabela& t, const std::vector<Linha>& chaves)
    {
        std::map<QString, Linha> r;
        porChaves(db, t, chaves, QStringLiteral("SELECT %1 FROM %2 WHERE").arg(listaColunas(t), t.sql),
                  [&](const QList<Linha>& rows) {
                      for (const Linha& l : rows)
                          r.emplace(textoChave(chaveDe(t, l)), l);
                  });
        return r;
    }

    // Inserts rows (or, with substitui, replaces the rows of their keys), a batch per statement.
    void grava(const QSqlDatabase& db, const Tabela& t, const std::vector<Linha>& rows, bool substitui,
               const QList<int>& mantem = {})
    {
        if (rows.empty())
            return;
        QStringList atualiza;
        for (int i = 0; i < t.colunas.size(); ++i)
            if (!t.chave.contains(i) && !mantem.contains(i)) {
                const QString c = quoteIdentifier(t.colunas[i]);
                atualiza << c + QStringLiteral(" = VALUES(") + c + u')';
            }
        const QString um = placeholders(t.colunas.size());
        const int lote = std::max(1, std::min(s.fLote, 60000 / std::max(1, int(t.colunas.size()))));
        for (size_t i = 0; i < rows.size(); i += lote) {
            const size_t fim = std::min(rows.size(), i + lote);
            QStringList lugares;
            QVariantList binds;
            binds.reserve(int((fim - i) * t.colunas.size()));
            for (size_t j = i; j < fim; ++j) {
                lugares << um;
                binds << rows[j];
            }
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(t.sql, listaColunas(t), lugares.join(QStringLiteral(", ")));
            if (substitui)
                sql += atualiza.isEmpty() ? QStringLiteral(" ON DUPLICATE KEY UPDATE %1 = %1").arg(quoteIdentifier(t.colunas[t.chave[0]]))
                                          : QStringLiteral(" ON DUPLICATE KEY UPDATE ") + atualiza.join(QStringLiteral(", "));
            s.fRegistroAtual = int(fim);
            exec(db, sql, binds);
            marca();
        }
        refazBusca(db, t, rows);
    }

    void apaga(const QSqlDatabase& db, const Tabela& t, const std::vector<Linha>& chaves)
    {
        porChaves(db, t, chaves, QStringLiteral("DELETE FROM %1 WHERE").arg(t.sql), {});
        std::vector<Linha> linhas;
        for (const Linha& k : chaves) {
            Linha l(t.colunas.size());
            for (int i = 0; i < t.chave.size() && i < k.size(); ++i)
                l[t.chave[i]] = k[i];
            linhas.push_back(std::move(l));
        }
        refazBusca(db, t, linhas);
    }

    // The customers' search index is left alone by its triggers while rows are copied: the
    // customers written or deleted are indexed again here, or the whole index after many of them.
    static bool indexaBusca(const Tabela& t)
    {
        return t.nome.compare(QLatin1String("TABCLIENTE"), Qt::CaseInsensitive) == 0 && t.chave.size() == 1 &&
               t.colunas[t.chave[0]].compare(QLatin1String("CODCLI"), Qt::CaseInsensitive) == 0;
    }

    void refazBusca(const QSqlDatabase& db, const Tabela& t, const QVariantList& clientes)
    {
        if (!indexaBusca(t) || clientes.isEmpty())
            return;
        if (clientes.size() > kRefazTudo) {
            exec(db, QStringLiteral("CALL SP_CLIENTEBUSCA_REFAZ(NULL)"));
            marca();
            return;
        }
        for (const QVariant& c : clientes) {
            exec(db, QStringLiteral("CALL SP_CLIENTEBUSCA_REFAZ(?)"), {c});
            marca();
        }
    }

    void refazBusca(const QSqlDatabase& db, const Tabela& t, const std::vector<Linha>& rows)
    {
        if (!indexaBusca(t))
            return;
        QVariantList clientes;
        for (const Linha& l : rows)
            clientes << l[t.chave[0]];
        refazBusca(db, t, clientes);
    }

    static constexpr int kRefazTudo = 5000;

    QString textoJson(const Tabela& t, const Linha& linha)
    {
        QJsonObject o;
        for (int i = 0; i < t.colunas.size(); ++i)
            o.insert(t.colunas[i], jsonValor(linha[i]));
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    static QString textoChaveJson(const Linha& chave)
    {
        QJsonArray a;
        for (const QVariant& v : chave)
            a << jsonValor(v);
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    }

    qint64 offseq(const Tabela& t, const Linha& l) const { return t.offseq >= 0 ? l[t.offseq].toLongLong() : 0; }

    void escreveLog(const QString& tipo, const Tabela& t, const Linha& l)
    {
        if (s.log && !t.colunas.isEmpty())
            s.log(tipo, t.nome, t.colunas[0], l.isEmpty() ? QString() : l[0].toString());
    }

    // The laptop's columns it keeps, put into rows that go onto it.
    void mantemLocais(const Tabela& t, std::vector<Linha>& rows, const std::map<QString, Linha>& locais)
    {
        if (t.locais.isEmpty())
            return;
        for (Linha& l : rows) {
            const auto it = locais.find(textoChave(chaveDe(t, l)));
            for (int i : t.locais)
                l[i] = it != locais.end() ? it->second[i] : QVariant();
        }
    }

    // The changed keys of one table by its letter; both sides' transactions.
    void parcial(const Tabela& t)
    {
        const QString k = t.nome.toLower();
        const bool desce = t.letra != QChar('E');   // R, A: the server's changes come down
        const bool sobe = t.letra != QChar('R');    // E, A: the laptop's changes go up
        const auto& jS = janelaS[k];
        const auto& jL = janelaL[k];
        std::map<QString, Linha> chaves;
        if (desce)
            chaves.insert(jS.begin(), jS.end());
        if (sobe)
            chaves.insert(jL.begin(), jL.end());
        if (chaves.empty())
            return;
        // a key changed on one side only is read on that side alone (E reads the server's copy of
        // every key); with the log on, both sides are read for its lines
        const auto leS = [&](const QString& texto) { return s.log || t.letra == QChar('E') || jS.count(texto) > 0; };
        const auto leL = [&](const QString& texto) { return s.log || jL.count(texto) > 0; };
        std::vector<Linha> listaS, listaL;
        for (const auto& [texto, v] : chaves) {
            if (leS(texto))
                listaS.push_back(v);
            if (leL(texto))
                listaL.push_back(v);
        }
        const auto rowsS = busca(S, t, listaS);
        const auto rowsL = busca(L, t, listaL);

        std::vector<Linha> insS, updS, insL, updL, apagaS, apagaL;
        struct Conflito { Linha chave; QChar lado; Linha perdedora; };
        std::vector<Conflito> conflitos;
        for (const auto& [texto, chave] : chaves) {
            const bool mS = jS.count(texto) > 0;   // changed on the server
            const bool mL = jL.count(texto) > 0;   // changed on the laptop
            const auto itS = rowsS.find(texto);
            const auto itL = rowsL.find(texto);
            const bool temS = itS != rowsS.end();
            const bool temL = itL != rowsL.end();
            if (!leL(texto)) {
                // changed on the server only (R, A): the laptop takes its copy or its delete
                if (temS)
                    updL.push_back(itS->second);
                else
                    apagaL.push_back(chave);
                continue;
            }
            if (!leS(texto)) {
                // changed on the laptop only (A): the server takes its copy or its delete
                if (temL)
                    updS.push_back(itL->second);
                else
                    apagaS.push_back(chave);
                continue;
            }
            if (temS && temL) {
                if (iguais(itS->second, itL->second))
                    continue;
                bool servidorVence;
                if (t.letra == QChar('R') || t.letra == QChar('E'))
                    servidorVence = true;
                else if (mS && mL)
                    servidorVence = offseq(t, itS->second) >= offseq(t, itL->second);
                else
                    servidorVence = mS;
                if (servidorVence) {
                    if (mL)
                        conflitos.push_back({chave, QChar('T'), itL->second});
                    escreveLog(QStringLiteral("Normal: upd terminal"), t, itS->second);
                    updL.push_back(itS->second);
                } else {
                    if (mS)
                        conflitos.push_back({chave, QChar('S'), itS->second});
                    escreveLog(QStringLiteral("Normal: upd servidor"), t, itL->second);
                    updS.push_back(itL->second);
                }
            } else if (temS) {
                // on the server only: the laptop deleted it, or has not got it yet
                if (t.letra == QChar('E'))
                    continue;
                if (mL && !mS && t.letra == QChar('A'))
                    apagaS.push_back(chave);
                else
                    insL.push_back(itS->second);
            } else if (temL) {
                if (t.letra == QChar('R')) {
                    if (mS)
                        apagaL.push_back(chave);
                    continue;
                }
                if (t.letra == QChar('A') && mS && !mL) {
                    apagaL.push_back(chave);
                    continue;
                }
                escreveLog(QStringLiteral("Normal: ins servidor"), t, itL->second);
                insS.push_back(itL->second);
            }
        }

        // the server first: a stop between the two commits leaves work the next run redoes
        if (!insS.empty() || !updS.empty() || !apagaS.empty() || !conflitos.empty()) {
            corvane::db::Transaction tr(S);
            grava(S, t, insS, false);
            grava(S, t, updS, true);
            apaga(S, t, apagaS);
            for (const Conflito& c : conflitos) {
                exec(S, QStringLiteral("INSERT IGNORE INTO TABOFFCONFLITOS (CODTERM, TABELA, CHAVE, LADO, OFFSEQ, DADOS) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
                     {s.fCodTerminal, t.nome, textoChaveJson(c.chave), QString(c.lado), offseq(t, c.perdedora),
                      textoJson(t, c.perdedora)});
                marca();
            }
            marca();
            tr.commit();
        }
        if (!insL.empty() || !updL.empty() || !apagaL.empty()) {
            corvane::db::Transaction tr(L);
            mantemLocais(t, insL, rowsL);
            mantemLocais(t, updL, rowsL);
            grava(L, t, insL, false);
            grava(L, t, updL, true, t.locais);
            apaga(L, t, apagaL);
            marca();
            tr.commit();
        }
    }

    // SQL that renders column i as a literal of its value, on the server that reads it.
    static QString literalSql(const Tabela& t, int i)
    {
        const QString c = quoteIdentifier(t.colunas[i]);
        if (t.binarias.contains(i))
            return QStringLiteral("IF(%1 IS NULL, 'NULL', CONCAT('X''', HEX(%1), ''''))").arg(c);
        static const QSet<QString> exatos{"tinyint", "smallint", "mediumint", "int", "bigint", "decimal"};
        if (exatos.contains(t.tipos.value(i)))
            return QStringLiteral("IFNULL(%1, 'NULL')").arg(c);
        return QStringLiteral("QUOTE(%1)").arg(c);
    }

    // The columns a reload writes: the ones copied first, then the ones the laptop keeps.
    static QList<int> ordemCarga(const Tabela& t)
    {
        QList<int> r;
        for (int i = 0; i < t.colunas.size(); ++i)
            if (!t.locais.contains(i))
                r << i;
        return r + t.locais;
    }

    // The copied columns of a row as the start of a VALUES tuple, "(v1,v2,...", without its end.
    static QString tuploSql(const Tabela& t)
    {
        QStringList p{QStringLiteral("'('")};
        for (int i = 0; i < t.colunas.size(); ++i)
            if (!t.locais.contains(i)) {
                if (p.size() > 1)
                    p << QStringLiteral("','");
                p << literalSql(t, i);
            }
        return QStringLiteral("CONCAT(") + p.join(QStringLiteral(", ")) + u')';
    }

    // The key of a row as literals, "v1,v2": the same text on both servers for the same values.
    static QString chaveSql(const Tabela& t)
    {
        QStringList p;
        for (int i : t.chave)
            p << literalSql(t, i);
        return p.size() == 1 ? p[0] : QStringLiteral("CONCAT_WS(',', ") + p.join(QStringLiteral(", ")) + u')';
    }

    // The columns the laptop keeps as the end of a tuple, ",v1,v2)".
    static QString fimLocaisSql(const Tabela& t)
    {
        QStringList p;
        for (int i : t.locais)
            p << QStringLiteral("','") << literalSql(t, i);
        p << QStringLiteral("')'");
        return QStringLiteral("CONCAT(") + p.join(QStringLiteral(", ")) + u')';
    }

    static QString fimLocaisNulos(const Tabela& t)
    {
        QString r;
        for (int i = 0; i < t.locais.size(); ++i)
            r += QStringLiteral(",NULL");
        return r + u')';
    }

    static QString alvoChave(const Tabela& t)
    {
        QStringList cols;
        for (int i : t.chave)
            cols << quoteIdentifier(t.colunas[i]);
        return cols.size() == 1 ? cols[0] : u'(' + cols.join(QStringLiteral(", ")) + u')';
    }

    // "PREFIXO <key> IN (...)" over key literals, a batch per statement, with each batch's query.
    void porLiterais(const QSqlDatabase& db, const Tabela& t, const QStringList& chaves, const QString& prefixo,
                     const std::function<void(QSqlQuery&)>& resultado)
    {
        const QString alvo = alvoChave(t);
        const bool composta = t.chave.size() > 1;
        const qsizetype lote = std::max(1, s.fLote);
        for (qsizetype i = 0; i < chaves.size(); i += lote) {
            QString sql = prefixo + u' ' + alvo + QStringLiteral(" IN (");
            const qsizetype fim = std::min(chaves.size(), i + lote);
            for (qsizetype j = i; j < fim; ++j) {
                if (j > i)
                    sql += u',';
                sql += composta ? u'(' + chaves[j] + u')' : chaves[j];
            }
            sql += u')';
            if (resultado) {
                QSqlQuery q = execStatement(db, sql, {}, {}, {}, corvane::db::StatementKind::Open);
                resultado(q);
            } else {
                exec(db, sql);
                marca();
            }
        }
    }

    // Sends tuples to the laptop as multi-row INSERT statements of about a megabyte (at most fLote
    // rows each).
    struct Carga {
        Impl& m;
        QString inicio;
        QString sql;
        int linhas = 0;
        int gravadas = 0;
        static constexpr qsizetype kTamanho = 1 << 20;

        Carga(Impl& dono, const Tabela& t) : m(dono)
        {
            QStringList cols;
            for (int i : ordemCarga(t))
                cols << quoteIdentifier(t.colunas[i]);
            inicio = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(t.sql, cols.join(QStringLiteral(", ")));
        }

        void adiciona(QStringView comeco, QStringView fim)
        {
            if (linhas == 0) {
                sql = inicio;
                sql.reserve(kTamanho + 4096);
            } else {
                sql += u',';
            }
            sql += comeco;
            sql += fim;
            if (++linhas >= m.s.fLote || sql.size() >= kTamanho)
                envia();
        }

        void envia()
        {
            if (linhas == 0)
                return;
            gravadas += linhas;
            m.s.fRegistroAtual = gravadas;
            exec(m.L, sql);
            m.marca();
            linhas = 0;
            sql.clear();
        }
    };

    // Reads a table's pages from the server on a thread of its own (with its own connection), so
    // that the server renders the next page while the laptop stores this one.
    struct LeitorPaginas {
        struct Lida {
            QString tuplo;
            QString chave;
            QString primeira;
        };
        using Pagina = std::vector<Lida>;

        std::mutex m;
        std::condition_variable cv;
        std::deque<Pagina> fila;
        bool fim = false;
        bool parar = false;
        std::exception_ptr erro;
        std::thread th;

        // selecao: "SELECT tuple, key[, first] FROM table"; k the key column, ordered by it
        LeitorPaginas(Impl& impl, const QString& selecao, const QString& k, int pagina, bool comPrimeira)
        {
            th = std::thread([this, &impl, selecao, k, pagina, comPrimeira] {
                QString nome;
                try {
                    QSqlDatabase db = impl.abre(impl.s.fServidor, nome, "leitor");
                    QString ultima;
                    for (bool primeiraPagina = true;; primeiraPagina = false) {
                        const QString onde = primeiraPagina ? QString() : QStringLiteral(" WHERE %1 > %2").arg(k, ultima);
                        QSqlQuery q = execStatement(db, QStringLiteral("%1%2 ORDER BY %3 LIMIT %4").arg(selecao, onde, k).arg(pagina),
                                                    {}, {}, {}, corvane::db::StatementKind::Open);
                        Pagina p;
                        p.reserve(size_t(pagina));
                        while (q.next())
                            p.push_back({q.value(0).toString(), q.value(1).toString(),
                                         comPrimeira ? q.value(2).toString() : QString()});
                        q = QSqlQuery();
                        const bool ultimaPagina = int(p.size()) < pagina;
                        if (!p.empty())
                            ultima = p.back().chave;
                        {
                            std::unique_lock lk(m);
                            cv.wait(lk, [this] { return fila.size() < 2 || parar; });
                            if (parar)
                                break;
                            fila.push_back(std::move(p));
                        }
                        cv.notify_all();
                        if (ultimaPagina)
                            break;
                    }
                    db.close();
                } catch (...) {
                    std::lock_guard lk(m);
                    erro = std::current_exception();
                }
                if (!nome.isEmpty())
                    QSqlDatabase::removeDatabase(nome);
                {
                    std::lock_guard lk(m);
                    fim = true;
                }
                cv.notify_all();
            });
        }

        ~LeitorPaginas()
        {
            {
                std::lock_guard lk(m);
                parar = true;
            }
            cv.notify_all();
            th.join();
        }

        // The next page; false after the last (a failure of the reader is thrown here).
        bool proxima(Pagina& p)
        {
            std::unique_lock lk(m);
            cv.wait(lk, [this] { return !fila.empty() || fim; });
            if (!fila.empty()) {
                p = std::move(fila.front());
                fila.pop_front();
                lk.unlock();
                cv.notify_all();
                return true;
            }
            if (erro)
                std::rethrow_exception(erro);
            return false;
        }
    };

    // Makes the laptop's table the server's, in one transaction. Both sides give each row's key and
    // a digest of its copied columns; the laptop's rows missing from the server or unlike it are
    // deleted first (so no unique index sees a row twice), then the server's rows the laptop lacks
    // are inserted as the literals the server renders, in multi-row statements. Rows alike on both
    // sides are not written, so the laptop's triggers fire only for what changes. A table without
    // a key is emptied and loaded.
    void recarrega(const Tabela& t, bool total, int& recebidos, int totalRegistros)
    {
        const QString tuplo = tuploSql(t);
        const QString nulos = fimLocaisNulos(t);
        const bool comLocais = !t.locais.isEmpty();
        // with the log on, the first column's value of each row comes along for it
        const QString primeiraSql = s.log ? QStringLiteral(", ") + quoteIdentifier(t.colunas[0]) : QString();
        bool primeira = true;
        auto registra = [&](const QSqlQuery& q, int coluna) {
            if (s.log && (!total || primeira))
                s.log(total ? QStringLiteral("Total: download") : QStringLiteral("Normal: download = L "), t.nome,
                      t.colunas[0], q.value(coluna).toString());
            primeira = false;
        };
        auto avanca = [&](int n) {
            recebidos += n;
            if (total && s.progresso)
                s.progresso(recebidos, totalRegistros);
        };
        auto termina = [&](corvane::db::Transaction& tr) {
            if (total && primeira && s.log)
                s.log(QStringLiteral("Total: download"), t.nome, t.colunas[0], {});
            marca();
            tr.commit();
        };

        corvane::db::Transaction tr(L);
        Carga carga(*this, t);
        if (t.chave.isEmpty()) {
            exec(L, QStringLiteral("DELETE FROM ") + t.sql);
            marca();
            QSqlQuery q = execStatement(S, QStringLiteral("SELECT %1%2 FROM %3").arg(tuplo, primeiraSql, t.sql), {}, {},
                                        {}, corvane::db::StatementKind::Open);
            int n = 0;
            while (q.next()) {
                registra(q, 1);
                carga.adiciona(q.value(0).toString(), nulos);
                if (++n % 1000 == 0)
                    avanca(1000);
            }
            carga.envia();
            avanca(n % 1000);
            termina(tr);
            return;
        }

        // the laptop's rows: key -> digest and the end of its tuple (the values it keeps)
        struct Local {
            QByteArray resumo;
            QString fim;
        };
        QHash<QString, Local> local;
        {
            QSqlQuery q = execStatement(L, QStringLiteral("SELECT %1, UNHEX(MD5(%2))%3 FROM %4")
                                               .arg(chaveSql(t), tuplo,
                                                    comLocais ? QStringLiteral(", ") + fimLocaisSql(t) : QString(), t.sql),
                                        {}, {}, {}, corvane::db::StatementKind::Open);
            while (q.next())
                local.insert(q.value(0).toString(), {q.value(1).toByteArray(), comLocais ? q.value(2).toString() : nulos});
        }

        // the server's rows by key: those the laptop has alike stay, the others are deleted there
        // and written again
        const bool vazia = local.isEmpty();
        QHash<QString, QString> falta; // key -> the end of its tuple
        int doServidor = 0;
        QSet<QString> apagados;
        if (!vazia) {
            QStringList apagar;
            QSqlQuery q = execStatement(S, QStringLiteral("SELECT %1, UNHEX(MD5(%2)) FROM %3").arg(chaveSql(t), tuplo, t.sql),
                                        {}, {}, {}, corvane::db::StatementKind::Open);
            while (q.next()) {
                ++doServidor;
                const QString chave = q.value(0).toString();
                const auto it = local.find(chave);
                if (it == local.end()) {
                    falta.insert(chave, nulos);
                    continue;
                }
                if (it->resumo != q.value(1).toByteArray()) {
                    apagar << chave;
                    falta.insert(chave, it->fim);
                }
                local.erase(it);
            }
            for (auto it = local.cbegin(); it != local.cend(); ++it)
                apagar << it.key();
            local.clear();
            porLiterais(L, t, apagar, QStringLiteral("DELETE FROM %1 WHERE").arg(t.sql), {});
            if (indexaBusca(t))
                apagados = QSet<QString>(apagar.cbegin(), apagar.cend());
        }

        // every row into an empty table; else the missing ones, by key when they are few
        const QString colunas = QStringLiteral("%1, %2%3").arg(tuplo, chaveSql(t), primeiraSql);
        // one row read: its tuple, its key and (with the log on) its first column
        auto guarda = [&](const QString& tuplo, const QString& chave, const QString& primeiraColuna, bool filtra) {
            const QString* fim = &nulos;
            QString achado;
            if (filtra) {
                const auto it = falta.constFind(chave);
                if (it == falta.cend())
                    return;
                achado = *it;
                fim = &achado;
            }
            if (s.log && (!total || primeira))
                s.log(total ? QStringLiteral("Total: download") : QStringLiteral("Normal: download = L "), t.nome,
                      t.colunas[0], primeiraColuna);
            primeira = false;
            carga.adiciona(tuplo, *fim);
        };
        auto recebe = [&](QSqlQuery& q, bool filtra) {
            int n = 0;
            while (q.next()) {
                ++n;
                guarda(q.value(0).toString(), q.value(1).toString(), s.log ? q.value(2).toString() : QString(), filtra);
            }
            return n;
        };
        // the server's whole table: in pages by key, read ahead on a thread of their own, when the
        // key is one integer or text column (no result held whole); else in one result
        auto varre = [&](bool filtra) {
            const QString tipo = t.chave.size() == 1 ? t.tipos.value(t.chave[0]) : QString();
            static const QSet<QString> paginaveis{"tinyint", "smallint", "mediumint", "int", "bigint", "char", "varchar"};
            if (!paginaveis.contains(tipo)) {
                QSqlQuery q = execStatement(S, QStringLiteral("SELECT %1 FROM %2").arg(colunas, t.sql), {}, {}, {},
                                            corvane::db::StatementKind::Open);
                avanca(recebe(q, filtra));
                return;
            }
            LeitorPaginas leitor(*this, QStringLiteral("SELECT %1 FROM %2").arg(colunas, t.sql),
                                 quoteIdentifier(t.colunas[t.chave[0]]), 20 * std::max(1, s.fLote), bool(s.log));
            LeitorPaginas::Pagina p;
            while (leitor.proxima(p)) {
                for (const auto& l : p)
                    guarda(l.tuplo, l.chave, l.primeira, filtra);
                if (vazia)
                    avanca(int(p.size()));
            }
            if (!vazia)
                avanca(doServidor);
        };
        if (vazia) {
            varre(false);
        } else if (!falta.isEmpty() && falta.size() * 4 < doServidor) {
            porLiterais(S, t, falta.keys(), QStringLiteral("SELECT %1 FROM %2 WHERE").arg(colunas, t.sql),
                        [&](QSqlQuery& q) { recebe(q, true); });
            avanca(doServidor);
        } else if (!falta.isEmpty()) {
            varre(true);
        } else {
            avanca(doServidor);
        }
        carga.envia();
        if (indexaBusca(t)) {
            QVariantList clientes;
            for (const QString& k : std::as_const(apagados))
                clientes << k;
            for (auto it = falta.cbegin(); it != falta.cend(); ++it)
                if (!apagados.contains(it.key()))
                    clientes << it.key();
            if (vazia)
                exec(L, QStringLiteral("CALL SP_CLIENTEBUSCA_REFAZ(NULL)"));
            else
                refazBusca(L, t, clientes);
        }
        termina(tr);
    }

    void executa()
    {
        L = abre(s.fLocal, nomeL, "local");
        S = abre(s.fServidor, nomeS, "servidor");
        // one run per laptop database (the lock's name is the server's, so it carries the database);
        // a few seconds' wait lets the session of a run whose program has just died be closed
        if (escalar(L, QStringLiteral("SELECT GET_LOCK(CONCAT('corvane_sinc_', MD5(DATABASE())), 5)")).toInt() != 1)
            throw RIZAVADOVuveduduz(MensagemEmAndamento());

        const QVariant inicio = escalar(S, QStringLiteral("SELECT NOW()"));
        const QList<Tabela> lista = tabelas();

        // the windows: from the last run's marks to the marks now
        const auto cfg = linhas(L, QStringLiteral("SELECT SINCMARCALOCAL, SINCMARCASERVIDOR FROM TABCFGOFFLINE"));
        const qint64 deL = cfg.isEmpty() ? 0 : cfg[0][0].toLongLong();
        const qint64 deS = cfg.isEmpty() ? 0 : cfg[0][1].toLongLong();
        const qint64 ateL = marcaAtual(L, deL);
        const qint64 ateS = marcaAtual(S, deS);
        leJanela(L, deL, ateL, 0, janelaL);
        leJanela(S, deS, ateS, s.fCodTerminal, janelaS);

        // what is copied keeps its marks, the laptop logs nothing it receives, and the server logs
        // what this terminal sends under its code (for the other terminals)
        // (a zero in an AUTO_INCREMENT key is copied as zero, as a dump does)
        const QString modo = QStringLiteral(", SQL_MODE = CONCAT_WS(',', NULLIF(@@SQL_MODE, ''), 'NO_AUTO_VALUE_ON_ZERO')");
        exec(L, QStringLiteral("SET @DISABLE_TRIGGERS = 1, @OFFLINE_SEMLOG = 1, FOREIGN_KEY_CHECKS = 0") + modo);
        exec(S, QStringLiteral("SET @DISABLE_TRIGGERS = 1, @OFFLINE_ORIGEM = ?, FOREIGN_KEY_CHECKS = 0") + modo, {s.fCodTerminal});

        const bool total = s.fTipo == TTipoSincronizacao::Total;
        int posicao = 0;
        if (s.progresso)
            s.progresso(0, int(lista.size()));
        for (const Tabela& t : lista) {
            s.fTabelaAtual = t.nome;
            s.fRegistroAtual = 0;
            if (t.letra == QChar('L')) {
                if (!total) {
                    int n = 0;
                    situacao(QStringLiteral("Sincronizando: ") + t.descricao);
                    recarrega(t, false, n, 0);
                }
            } else if (!total || t.letra != QChar('R')) {
                situacao(QStringLiteral("Sincronizando: ") + t.descricao);
                parcial(t);
            }
            if (s.progresso)
                s.progresso(++posicao, int(lista.size()));
        }

        if (total) {
            situacao(QStringLiteral("Preparando para baixar os dados do servidor"));
            int totalRegistros = 0;
            for (const Tabela& t : lista)
                totalRegistros += escalar(S, QStringLiteral("SELECT COUNT(0) FROM ") + t.sql).toInt();
            situacao(QStringLiteral("Fazendo o download das informações"));
            if (s.progresso)
                s.progresso(0, totalRegistros);
            int recebidos = 0;
            for (const Tabela& t : lista) {
                s.fTabelaAtual = t.nome;
                s.fRegistroAtual = 0;
                situacao(QStringLiteral("Recebendo dados: ") + t.descricao);
                recarrega(t, true, recebidos, totalRegistros);
            }
        }
        s.fTabelaAtual.clear();

        // the bookkeeping, after the last table
        situacao(QStringLiteral("Finalizando processo"));
        const auto fim = linhas(S, QStringLiteral("SELECT NOW(), CURDATE()"));
        const QDateTime ini = inicio.toDateTime();
        const QDateTime fimHora = fim[0][0].toDateTime();
        const QDate hoje = fim[0][1].toDate();
        const QChar tipo = total ? QChar('T') : QChar('P');
        {
            corvane::db::Transaction tr(S);
            TabelasOffline::GravaLog(S, s.fCodTerminal, hoje, ini.time(), fimHora.time(), tipo);
            if (total)
                exec(S, QStringLiteral("UPDATE TABTERMINAL SET FORCATOT = 'N' WHERE CODTERM = ?"), {s.fCodTerminal});
            marca();
            tr.commit();
        }
        {
            corvane::db::Transaction tr(L);
            exec(L, QStringLiteral("UPDATE TABCFGOFFLINE SET SINCULTDATA = ?, SINCMARCALOCAL = ?, SINCMARCASERVIDOR = ?%1")
                        .arg(total ? QStringLiteral(", TERMINAL = 'S'") : QString()),
                 {hoje, ateL, ateS});
            TabelasOffline::GravaLog(L, s.fCodTerminal, hoje, ini.time(), fimHora.time(), tipo);
            marca();
            tr.commit();
        }
        // the log entries both sides have passed: the laptop's below its window, the server's below
        // the windows of every terminal (this one's recorded now that the laptop holds it)
        exec(S, QStringLiteral("UPDATE TABTERMINAL SET SINCMARCASERVIDOR = GREATEST(SINCMARCASERVIDOR, ?) WHERE CODTERM = ?"),
             {ateS, s.fCodTerminal});
        marca();
        podaLog(L, ateL);
        podaLog(S, escalar(S, QStringLiteral("SELECT IFNULL(MIN(SINCMARCASERVIDOR), 0) FROM TABTERMINAL WHERE CODTERM <> 1"))
                       .toLongLong());
        for (const QSqlDatabase& db : {L, S})
            exec(db, QStringLiteral("SET @DISABLE_TRIGGERS = NULL, @OFFLINE_SEMLOG = NULL, @OFFLINE_ORIGEM = NULL, "
                                    "FOREIGN_KEY_CHECKS = 1"));
        situacao(QStringLiteral("Concluído"));
    }
};

TSincronizador::TSincronizador(ParametrosBanco local, ParametrosBanco servidor, int codTerminal, TTipoSincronizacao tipo)
    : fLocal(std::move(local)), fServidor(std::move(servidor)), fCodTerminal(codTerminal), fTipo(tipo)
{
}

TSincronizador::~TSincronizador() = default;

void TSincronizador::Executa()
{
    Impl impl(*this);
    impl.executa();
}

QString TSincronizador::MensagemSemChave(const QString& tabela)
{
    return QStringLiteral("A tabela \"%1\" da lista de sincronização não tem chave primária e não pode ser sincronizada.")
        .arg(tabela);
}

QString TSincronizador::MensagemTabelaLocal(const QString& tabela)
{
    return QStringLiteral("A tabela \"%1\" da lista de sincronização não existe no banco de dados deste computador.")
        .arg(tabela);
}

QString TSincronizador::MensagemEmAndamento()
{
    return QStringLiteral("Já existe uma sincronização em andamento neste computador. Aguarde o seu término.");
}
