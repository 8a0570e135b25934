/*
 * Seals the laptop's connection settings into a small file and opens it again. Grava renders the
 * settings as ini text, encrypts it under the shared key and writes marker, nonce and sealed text
 * in that order; Le checks and undoes the same layout, then parses the text. Both need a key of
 * exactly secretbox's size, which Chave obtains from the installation's settings or creates.
 * Writing reports failure by exception, reading by an empty optional.
 */
#include "ArquivoControle.h"

#include "uDMConexoes.h"

#include <QFile>
#include <QSaveFile>
#include <sodium.h>
#include <stdexcept>

namespace ArquivoControle {

namespace {
const QByteArray kMarca = QByteArrayLiteral("CVOC1");
const QString kConfiguracao = QStringLiteral("SECRETARQCONTROLE");
} // namespace

QString NomeArquivo() { return QStringLiteral("OrvSyncCon.orv"); }

QByteArray Texto(const TDadosControle& dados)
{
    QByteArray t = "[CONFIG]\r\n";
    t += "ORVSINCHOST=" + dados.Host.toUtf8() + "\r\n";
    t += "ORVSINCPORTA=" + QByteArray::number(dados.Porta) + "\r\n";
    t += "ORVSINCSENHA=" + dados.Senha.toUtf8() + "\r\n";
    return t;
}

void Grava(const QString& arquivo, const TDadosControle& dados, const QByteArray& chave)
{
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and repeated calls are fine.
    if (sodium_init() < 0 || chave.size() != crypto_secretbox_KEYBYTES)
        throw std::runtime_error("control file: no key");
    const QByteArray claro = Texto(dados);
    // A fresh random nonce for each write lets the same key seal many files. It is stored
    // unencrypted because Le needs it to open the text.
    QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    // The sealed text is 16 bytes longer than the plain one: 100 bytes of ini text give a file of
    // 5 + 24 + 116 = 145 bytes.
    QByteArray cifrado(claro.size() + crypto_secretbox_MACBYTES, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(cifrado.data()),
                          reinterpret_cast<const unsigned char*>(claro.constData()), quint64(claro.size()),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(chave.constData()));
    // only the sealed bytes ever reach the disk; the file appears whole or not at all
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(kMarca + nonce + cifrado) < 0 || !f.commit())
        throw std::runtime_error(("control file: " + f.errorString()).toStdString());
}

std::optional<TDadosControle> Le(const QString& arquivo, const QByteArray& chave)
{
    QFile f(arquivo);
    if (sodium_init() < 0 || chave.size() != crypto_secretbox_KEYBYTES || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray todo = f.readAll();
    const int inicio = kMarca.size() + crypto_secretbox_NONCEBYTES;
    // The shortest accepted file has 5 + 24 + 16 = 45 bytes; this check keeps the size computed
    // for claro from going negative.
    if (!todo.startsWith(kMarca) || todo.size() < inicio + int(crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray nonce = todo.mid(kMarca.size(), crypto_secretbox_NONCEBYTES);
    const QByteArray cifrado = todo.mid(inicio);
    QByteArray claro(cifrado.size() - int(crypto_secretbox_MACBYTES), '\0');
    // The authentication tag is verified here, so no text is parsed from a file that fails it.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()),
                                   reinterpret_cast<const unsigned char*>(cifrado.constData()), quint64(cifrado.size()),
                                   reinterpret_cast<const unsigned char*>(nonce.constData()),
                                   reinterpret_cast<const unsigned char*>(chave.constData())) != 0)
        return std::nullopt;
    TDadosControle d;
    bool secao = false;
    for (const QByteArray& bruta : claro.split('\n')) {
        const QByteArray linha = bruta.trimmed();
        if (linha.startsWith('[')) {
            secao = linha == "[CONFIG]";
            continue;
        }
        // Only the first '=' divides the line, so a value may itself contain '='.
        const int igual = linha.indexOf('=');
        if (!secao || igual < 0)
            continue;
        const QByteArray nome = linha.left(igual);
        const QString valor = QString::fromUtf8(linha.mid(igual + 1));
        if (nome == "ORVSINCHOST")
            d.Host = valor;
        else if (nome == "ORVSINCPORTA")
            d.Porta = valor.toInt();
        else if (nome == "ORVSINCSENHA")
            d.Senha = valor;
    }
    // Names missing from the text leave their defaults, such as port 0; a result does not prove
    // that all three were present.
    return d;
}

QByteArray ChaveDeTexto(const QString& hex)
{
    // Needs 64 hexadecimal digits for the 32 bytes; a text of another length yields the empty
    // array that Chave takes as "no key yet".
    const QByteArray k = QByteArray::fromHex(hex.toLatin1());
    return k.size() == crypto_secretbox_KEYBYTES ? k : QByteArray();
}

QByteArray Chave(TdmConexoes& conexoes)
{
    QByteArray k = ChaveDeTexto(conexoes.DefineConfiguracao(kConfiguracao, dcRetornar, QString()));
    if (!k.isEmpty())
        return k;
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium");
    k.resize(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(k.data()));
    conexoes.DefineConfiguracao(kConfiguracao, dcInserir, QString::fromLatin1(k.toHex()));
    return k;
}

} // namespace ArquivoControle
