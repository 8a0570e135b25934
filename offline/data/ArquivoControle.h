#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class TdmConexoes;

// What the control file carries to a laptop (section CONFIG: ORVSINCHOST, ORVSINCPORTA,
// ORVSINCSENHA, the last being the stored digest of the server's password).
struct TDadosControle {
    QString Host;
    int Porta = 0;
    QString Senha;
};

// The control file "OrvSyncCon.orv": the ini text sealed with libsodium's secretbox under the key
// the configurator and the laptops share through the setting SECRETARQCONTROLE. It is written only
// sealed (a failed write leaves no file), and a file changed on the way or sealed under another key
// is refused.
namespace ArquivoControle {

QString NomeArquivo();                        // "OrvSyncCon.orv"
QByteArray Texto(const TDadosControle& dados); // the ini text inside
void Grava(const QString& arquivo, const TDadosControle& dados, const QByteArray& chave);
std::optional<TDadosControle> Le(const QString& arquivo, const QByteArray& chave);
// The shared key: the installation's setting, made (at random) when there is none yet.
QByteArray Chave(TdmConexoes& conexoes);
// A key of the right size, or empty (hexadecimal text of the setting).
QByteArray ChaveDeTexto(const QString& hex);

} // namespace ArquivoControle
