/*
 * Covers the settings a laptop needs to reach the central database: the sealed control file, the
 * row it is made from and the proxy settings. The first test works on the file alone, writing it
 * with one key and reading it back intact and damaged. The second follows the whole path, from
 * GravarConfiguracoes into TABCFGOFFLINE and from there into a file sealed with the key kept in
 * the configuration. The last one stores the proxy password and reads it back in both its current
 * and its old form.
 */
#include "ArquivoControle.h"
#include "InternetSettings.h"
#include "OfflineFixture.h"
#include "Statement.h"

#include <QFile>
#include <QTemporaryDir>
#include <sodium.h>

namespace {

// Builds a key of the exact length secretbox requires, so 'k' and 'x' give two valid but different
// keys.
QByteArray chave(char c) { return QByteArray(crypto_secretbox_KEYBYTES, c); }

// A file that cannot be opened reads as empty.
QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ArquivoControle, IdaEVoltaSoComAChaveCertaEIntacto)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(ArquivoControle::NomeArquivo());
    const TDadosControle dados{"central.example.com", 3307, "$argon2id$v=19$m=65536,t=2,p=1$abc$def"};
    ArquivoControle::Grava(arquivo, dados, chave('k'));

    const QByteArray selado = conteudo(arquivo);
    EXPECT_FALSE(selado.contains("central.example.com"));
    EXPECT_FALSE(selado.contains("ORVSINC"));
    // nothing else was left in the folder (no plain copy on the way)
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{ArquivoControle::NomeArquivo()});

    const auto lido = ArquivoControle::Le(arquivo, chave('k'));
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->Host, dados.Host);
    EXPECT_EQ(lido->Porta, 3307);
    EXPECT_EQ(lido->Senha, dados.Senha);

    struct Caso {
        const char* nome;
        std::function<QByteArray(QByteArray)> estraga;
        QByteArray chave;
    };
    // Each row starts from the good sealed bytes and spoils one thing. A single flipped bit, near
    // the end or in byte 7, must be enough for rejection, as must one byte missing from the end.
    // "TextoClaro" uses the right key on text that was not sealed, and "ChaveCurta" passes 5 bytes
    // where secretbox needs its full key length.
    const Caso casos[] = {
        {"OutraChave", [](QByteArray b) { return b; }, chave('x')},
        {"UmByteDoTextoTrocado", [](QByteArray b) { b[b.size() - 3] = char(b[b.size() - 3] ^ 1); return b; }, chave('k')},
        {"UmByteDoNonceTrocado", [](QByteArray b) { b[7] = char(b[7] ^ 0x40); return b; }, chave('k')},
        {"Cortado", [](QByteArray b) { return b.left(b.size() - 1); }, chave('k')},
        {"TextoClaro", [](QByteArray) { return ArquivoControle::Texto({"h", 1, "s"}); }, chave('k')},
        {"ChaveCurta", [](QByteArray b) { return b; }, QByteArray("curta")},
    };
    for (const Caso& c : casos) {
        // The file is rewritten from selado for every case, so damage does not add up. Truncation
        // matters for the rows whose result is shorter than the previous content.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.estraga(selado));
        f.close();
        EXPECT_FALSE(ArquivoControle::Le(arquivo, c.chave).has_value()) << c.nome;
    }
}

TEST_F(OfflineTest, ConfiguracoesGravadasNumaTransacaoEArquivoDasGravadas)
{
    // the configurator works on the central database
    conexoes.reset();
    ConfiguracaoIni ini(dir.filePath("Corvane.ini"));
    ini.SetHost("127.0.0.1");
    ini.SetPorta(central->server().port);
    ini.SetDatabase(central->name());
    ini.SetUsuario(central->server().user);
    ini.SetSenha(central->server().password);
    ini.Grava();
    ParametrosConexao p;
    p.arquivoIni = ini.caminho();
    // The connections are rebuilt from the new ini, and offline must be created after them because
    // it is given their raw pointer.
    conexoes = std::make_unique<TdmConexoes>(nullptr, false, p);
    offline = std::make_unique<TdmOffline>(conexoes.get());
    const QString antes = central->scalar("SELECT CONCAT_WS('|', SINCSERVIDOR, SINCPORTA, SINCSENHA) FROM TABCFGOFFLINE").toString();

    try {
        // The port is typed text, here with a letter O in place of the zero. It must be refused
        // before anything is written, which the comparison with antes confirms.
        offline->GravarConfiguracoes("novo.host", "33O7", "nova", "");
        ADD_FAILURE();
    } catch (const RIZAVADOVuveduduz& e) {
        EXPECT_EQ(e.Message(), TdmOffline::MensagemPortaInvalida("33O7"));
    }
    EXPECT_EQ(central->scalar("SELECT CONCAT_WS('|', SINCSERVIDOR, SINCPORTA, SINCSENHA) FROM TABCFGOFFLINE").toString(), antes);

    const QString totalAntes = central->scalar("SELECT SINCSENHATOT FROM TABCFGOFFLINE").toString();
    offline->GravarConfiguracoes("novo.host", "3310", "nova", "");
    // COUNT(*) OVER () adds the number of rows in the table to the row itself, so one query also
    // shows that the settings were updated in place and no second row was inserted.
    const auto linha = corvane::db::firstRowText(central->db(),
        "SELECT SINCSERVIDOR, SINCPORTA, SINCSENHA, SINCSENHATOT, TERMINAL, UTILOFFLINE, COUNT(*) OVER () FROM TABCFGOFFLINE");
    EXPECT_EQ(linha[0].toString(), "novo.host");
    EXPECT_EQ(linha[1].toInt(), 3310);
    // The password is stored as a digest, so it can only be verified, not compared as text.
    EXPECT_TRUE(TdmConexoes::VerificaPassword("nova", linha[2].toString()));
    EXPECT_EQ(linha[3].toString(), totalAntes); // an empty box keeps the stored digest
    // TERMINAL must be "N" and UTILOFFLINE "S".
    EXPECT_EQ(linha[4].toString() + linha[5].toString(), "NS");
    EXPECT_EQ(linha[6].toInt(), 1);

    // the file carries the stored row, sealed under the installation's key
    QTemporaryDir pasta;
    const QString arquivo = offline->GerarArquivoControle(pasta.path());
    // Read after the file was generated and checked for emptiness first, as an empty key could not
    // open it.
    const QByteArray k = ArquivoControle::ChaveDeTexto(conexoes->DefineConfiguracao("SECRETARQCONTROLE", dcRetornar, {}));
    ASSERT_FALSE(k.isEmpty());
    const auto lido = ArquivoControle::Le(arquivo, k);
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->Host, "novo.host");
    EXPECT_EQ(lido->Porta, 3310);
    // The file carries the stored digest, not the password typed by the user.
    EXPECT_EQ(lido->Senha, linha[2].toString());
    // the key stays the same for the next file
    offline->GerarArquivoControle(pasta.path());
    EXPECT_TRUE(ArquivoControle::Le(arquivo, k).has_value());
}

TEST(ProxyConfig, SenhaProtegidaELidaTambemNoFormatoAntigo)
{
    QTemporaryDir pasta;
    const QString chaveArq = pasta.filePath("chave.key");
    {
        // The inner block ends the life of this object, so the next one has to get its values from
        // disk. In an empty folder the proxy starts inactive with port 0.
        TProxyConfig p(pasta.path(), chaveArq);
        EXPECT_FALSE(p.Ativo());
        EXPECT_EQ(p.Porta(), 0);
        p.SetSenha("s3nh@ proxy");
        p.SetAtivo(true);
        p.SetPorta(8080);
    }
    TProxyConfig p(pasta.path(), chaveArq);
    EXPECT_EQ(p.Senha(), "s3nh@ proxy");
    EXPECT_TRUE(p.Ativo());
    EXPECT_EQ(p.Porta(), 8080);
    const QByteArray arquivo = conteudo(p.Caminho());
    EXPECT_FALSE(arquivo.contains("s3nh@"));
    // The prefix marks the current format; the value follows it in protected form.
    EXPECT_TRUE(arquivo.contains("SENHA=CVSB1:"));

    // a file of the old format
    const QString antiga = TProxyConfig::CifraAntiga("velha~senha", false);
    EXPECT_NE(antiga, "velha~senha");
    QFile f(p.Caminho());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The old format has no prefix before the value. That difference is visible in the file
    // itself, and the password must come back unchanged, tilde included.
    f.write("[GERAL]\r\nATIVO=1\r\nSENHA=" + antiga.toUtf8() + "\r\n");
    f.close();
    // A new object is built because p was loaded before the file was replaced.
    EXPECT_EQ(TProxyConfig(pasta.path(), chaveArq).Senha(), "velha~senha");
}
