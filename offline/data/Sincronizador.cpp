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
    static qint64 marcaAtual(const QSqlDatabase& db)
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
        return m;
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
        QHash<QString, QStringList> colunas;
        for (const Linha& l : linhas(L, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                                       "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION")))
            colunas[l[0].toString().toLower()] << l[1].toString();
        QHash<QString, QStringList> chaves;
        for (const Linha& l : linhas(L, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                                                       "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_NAME = 'PRIMARY' "
                                                       "ORDER BY TABLE_NAME, ORDINAL_POSITION")))
            chaves[l[0].toString().toLower()] << l[1].toString();
        QHash<QString, QString> nomesLocais;
        for (const Linha& l : linhas(L, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'")))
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
            for (const QString& c : chaves.value(k))
                x.chave << x.colunas.indexOf(c);
            if (x.chave.isEmpty() && x.letra != QChar('L'))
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
    }

    void apaga(const QSqlDatabase& db, const Tabela& t, const std::vector<Linha>& chaves)
    {
        porChaves(db, t, chaves, QStringLiteral("DELETE FROM %1 WHERE").arg(t.sql), {});
    }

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
        std::vector<Linha> lista;
        lista.reserve(chaves.size());
        for (const auto& [_, v] : chaves)
            lista.push_back(v);
        const auto rowsS = busca(S, t, lista);
        const auto rowsL = busca(L, t, lista);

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

    // Makes the laptop's table the server's, in one transaction: the server's rows written over the
    // laptop's (the columns the laptop keeps excepted) and the laptop's other rows deleted. A table
    // without a key is emptied and loaded.
    void recarrega(const Tabela& t, bool total, int& recebidos, int totalRegistros)
    {
        QHash<QString, Linha> sobra;
        if (!t.chave.isEmpty()) {
            QStringList cols;
            for (int i : t.chave)
                cols << quoteIdentifier(t.colunas[i]);
            for (const Linha& k : linhas(L, QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), t.sql)))
                sobra.insert(textoChave(k), k);
        }
        corvane::db::Transaction tr(L);
        if (t.chave.isEmpty()) {
            exec(L, QStringLiteral("DELETE FROM ") + t.sql);
            marca();
        }
        QSqlQuery q = execStatement(S, QStringLiteral("SELECT %1 FROM %2").arg(listaColunas(t), t.sql), {}, {}, {},
                                    corvane::db::StatementKind::Open);
        const int n = t.colunas.size();
        std::vector<Linha> lote;
        bool primeira = true;
        auto descarrega = [&] {
            grava(L, t, lote, !t.chave.isEmpty(), t.locais);
            recebidos += int(lote.size());
            if (total && s.progresso)
                s.progresso(recebidos, totalRegistros);
            lote.clear();
        };
        const int tamanho = std::max(s.fLote, 1);
        while (q.next()) {
            Linha l;
            l.reserve(n);
            for (int i = 0; i < n; ++i)
                l << q.value(i);
            if (total && primeira)
                escreveLog(QStringLiteral("Total: download"), t, l);
            else if (!total)
                escreveLog(QStringLiteral("Normal: download = L "), t, l);
            primeira = false;
            if (!t.chave.isEmpty())
                sobra.remove(textoChave(chaveDe(t, l)));
            // rows new to the laptop get none of the columns it keeps
            if (!t.locais.isEmpty() && !t.chave.isEmpty())
                for (int i : t.locais)
                    l[i] = QVariant();
            lote.push_back(std::move(l));
            if (int(lote.size()) >= tamanho)
                descarrega();
        }
        if (total && primeira)
            escreveLog(QStringLiteral("Total: download"), t, {});
        descarrega();
        std::vector<Linha> apagar;
        apagar.reserve(sobra.size());
        for (const Linha& k : std::as_const(sobra))
            apagar.push_back(k);
        apaga(L, t, apagar);
        marca();
        tr.commit();
    }

    void executa()
    {
        L = abre(s.fLocal, nomeL, "local");
        S = abre(s.fServidor, nomeS, "servidor");
        // one run per laptop database (the lock's name is the server's, so it carries the database)
        if (escalar(L, QStringLiteral("SELECT GET_LOCK(CONCAT('corvane_sinc_', MD5(DATABASE())), 0)")).toInt() != 1)
            throw RIZAVADOVuveduduz(MensagemEmAndamento());

        const QVariant inicio = escalar(S, QStringLiteral("SELECT NOW()"));
        const QList<Tabela> lista = tabelas();

        // the windows: from the last run's marks to the marks now
        const auto cfg = linhas(L, QStringLiteral("SELECT SINCMARCALOCAL, SINCMARCASERVIDOR FROM TABCFGOFFLINE"));
        const qint64 deL = cfg.isEmpty() ? 0 : cfg[0][0].toLongLong();
        const qint64 deS = cfg.isEmpty() ? 0 : cfg[0][1].toLongLong();
        const qint64 ateL = marcaAtual(L);
        const qint64 ateS = marcaAtual(S);
        leJanela(L, deL, ateL, 0, janelaL);
        leJanela(S, deS, ateS, s.fCodTerminal, janelaS);

        // what is copied keeps its marks, the laptop logs nothing it receives, and the server logs
        // what this terminal sends under its code (for the other terminals)
        exec(L, QStringLiteral("SET @DISABLE_TRIGGERS = 1, @OFFLINE_SEMLOG = 1, FOREIGN_KEY_CHECKS = 0"));
        exec(S, QStringLiteral("SET @DISABLE_TRIGGERS = 1, @OFFLINE_ORIGEM = ?, FOREIGN_KEY_CHECKS = 0"), {s.fCodTerminal});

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
