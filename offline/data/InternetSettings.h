#pragma once

#include "IniFile.h"

#include <QString>

// The synchroniser's proxy settings in "InternetSet.ini" beside it (section GERAL). The password is
// kept protected by the installation's secret store; a file of the old format (the password
// enciphered with the program's fixed two-letter key) is still read.
class TProxyConfig {
public:
    // Pasta: the program folder; ArquivoChave: the secret store's key file.
    TProxyConfig(const QString& Pasta, const QString& ArquivoChave);

    bool Ativo() const;
    QString Host() const;
    int Porta() const;
    QString Usuario() const;
    QString Senha() const;
    void SetAtivo(bool v);
    void SetHost(const QString& v);
    void SetPorta(int v);
    void SetUsuario(const QString& v);
    void SetSenha(const QString& v);

    QString Caminho() const { return ArqConfig.path(); }
    // The old format's cipher (both ways), for files written before the secret store.
    static QString CifraAntiga(const QString& texto, bool decifra);

private:
    void grava();
    corvane::platform::IniFile ArqConfig;
    QString fArquivoChave;
};
