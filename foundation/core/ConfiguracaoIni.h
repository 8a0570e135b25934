#pragma once

#include "IniFile.h"

#include <QString>

// "Corvane.ini": its sections, keys and defaults. The passwords SENHA (of CONEXAO and TELLARIN) and PWSS are kept protected by
// the installation key "Corvane.key" beside the file; a plain value is still read, and any write of
// the file stores it protected.
class ConfiguracaoIni {
public:
    explicit ConfiguracaoIni(const QString& caminho);

    static inline const QString SecConexao = QStringLiteral("CONEXAO");
    static inline const QString SecFotos = QStringLiteral("FOTOS");
    static inline const QString SecFtp = QStringLiteral("FTPCONN");
    static inline const QString SecDiv = QStringLiteral("DIV");
    static inline const QString SecDiversos = QStringLiteral("DIVERSOS");
    static inline const QString SecTerminal = QStringLiteral("TERMINAL");
    static inline const QString SecTellarin = QStringLiteral("TELLARIN");

    static inline const QString HostPadrao = QStringLiteral("localhost");
    static constexpr int PortaPadrao = 3307;
    static inline const QString UsuarioPadrao = QStringLiteral("tellarin");
    static inline const QString SenhaPadrao = QStringLiteral("k7m4p9"); // the installation's delivered account

    const QString& caminho() const { return m_ini.path(); }
    QString arquivoChave() const; // "Corvane.key" beside the file

    // CONEXAO
    QString Host() const;
    int Porta() const;
    QString Database() const;
    QString Usuario() const;
    QString Senha() const; // empty when a protected value cannot be opened
    bool RedeExt() const;
    QString CamRedeExt() const;
    // FOTOS
    bool UsaLoc() const;
    QString CaminhoLoc() const; // default: the program folder
    // FTPCONN
    QString ServerName() const;
    QString ServU() const;
    QString Pwss() const;
    QString Site() const;
    // DIV, DIVERSOS
    QString Ver() const;
    QString UlBackup() const;
    // TERMINAL SERIAL: the terminal serial number for cloned machines and tests (empty: the machine's)
    QString SerialTerminal() const;
    // TELLARIN: the maker-side installation on this machine: its settings file, its server's port and
    // the account its backups use (no default account).
    QString TellarinConfig() const; // default "/opt/Tellarin/Config.ini"
    int TellarinPorta() const;      // default 3306
    QString TellarinUsuario() const;
    QString TellarinSenha() const;

    void SetHost(const QString& v);
    void SetPorta(int v);
    void SetDatabase(const QString& v);
    void SetUsuario(const QString& v);
    void SetSenha(const QString& v);
    void SetRedeExt(bool v);
    void SetCamRedeExt(const QString& v);
    void SetUsaLoc(bool v);
    void SetCaminhoLoc(const QString& v);
    void SetServerName(const QString& v);
    void SetServU(const QString& v);
    void SetPwss(const QString& v);
    void SetSite(const QString& v);
    void SetVer(const QString& v);
    void SetUlBackup(const QString& v);
    void SetSerialTerminal(const QString& v);
    void SetTellarinConfig(const QString& v);
    void SetTellarinPorta(int v);
    void SetTellarinUsuario(const QString& v);
    void SetTellarinSenha(const QString& v);

    // Writes the file, storing plain passwords protected first. Throws std::runtime_error when the
    // file or the key cannot be written.
    void Grava();

    corvane::platform::IniFile& ini() { return m_ini; }

private:
    QString segredo(const QString& secao, const QString& chave) const;
    void gravaSegredo(const QString& secao, const QString& chave, const QString& valor);

    corvane::platform::IniFile m_ini;
};
