/*
 * Gives typed access to the settings of one INI file: a getter names the section and key and
 * supplies the default, and the matching setter puts a new value in the same m_ini object. Nothing
 * reaches the disk until Grava is called, so a set value is visible to the getters first and to
 * other programs only after that. Passwords take a separate path through segredo and gravaSegredo,
 * which open and protect them with the key file found by arquivoChave. Grava also picks up
 * passwords still held as plain text and protects them before saving.
 */
#include "ConfiguracaoIni.h"

#include "VarGlobais.h"
#include "SecretStore.h"

#include <QFileInfo>
#include <stdexcept>

using corvane::platform::SecretStore;

ConfiguracaoIni::ConfiguracaoIni(const QString& caminho)
    : m_ini(caminho)
{
}

// The folder comes from the INI path, so /a/Corvane.ini uses /a/Corvane.key. A relative path is
// resolved against the current directory at the moment of the call. The two files must stay
// together, because protected values are opened with this key.
QString ConfiguracaoIni::arquivoChave() const
{
    return QFileInfo(m_ini.path()).absolutePath() + "/Corvane.key";
}

QString ConfiguracaoIni::segredo(const QString& secao, const QString& chave) const
{
    const QString guardado = m_ini.readString(secao, chave);
    // A password typed by hand into the file is not marked as protected and is returned as it
    // stands, without using the key.
    if (!SecretStore::isProtected(guardado))
        return guardado;
    SecretStore store(arquivoChave());
    // A failed opening becomes an empty string, so callers cannot tell it from an empty password.
    return store.reveal(guardado).value_or(QString());
}

void ConfiguracaoIni::gravaSegredo(const QString& secao, const QString& chave, const QString& valor)
{
    // An empty value is stored as such, without using the key; Grava skips empty values for the
    // same reason.
    if (valor.isEmpty()) {
        m_ini.writeString(secao, chave, valor);
        return;
    }
    SecretStore store(arquivoChave());
    // protect runs before writeString, so if it throws, the previous value stays in m_ini.
    m_ini.writeString(secao, chave, store.protect(valor));
}

QString ConfiguracaoIni::Host() const { return m_ini.readString(SecConexao, "HOST", HostPadrao); }
int ConfiguracaoIni::Porta() const { return m_ini.readInteger(SecConexao, "PORTA", PortaPadrao); }
QString ConfiguracaoIni::Database() const { return m_ini.readString(SecConexao, "DATABASE"); }
QString ConfiguracaoIni::Usuario() const { return m_ini.readString(SecConexao, "USUARIO", UsuarioPadrao); }
QString ConfiguracaoIni::Senha() const
{
    // The default applies only when the key is absent. A SENHA that is present but empty, or
    // cannot be opened, gives an empty password and not the default.
    return m_ini.contains(SecConexao, "SENHA") ? segredo(SecConexao, "SENHA") : SenhaPadrao;
}
bool ConfiguracaoIni::RedeExt() const { return m_ini.readBool(SecConexao, "REDEEXT", false); }
QString ConfiguracaoIni::CamRedeExt() const { return m_ini.readString(SecConexao, "CAMREDEEXT"); }
bool ConfiguracaoIni::UsaLoc() const { return m_ini.readBool(SecFotos, "USALOC", true); }
QString ConfiguracaoIni::CaminhoLoc() const { return m_ini.readString(SecFotos, "CAMINHOLOC", PastaExecutavel()); }
QString ConfiguracaoIni::ServerName() const { return m_ini.readString(SecFtp, "SERVERNAME"); }
QString ConfiguracaoIni::ServU() const { return m_ini.readString(SecFtp, "SERVU"); }
QString ConfiguracaoIni::Pwss() const { return segredo(SecFtp, "PWSS"); }
QString ConfiguracaoIni::Site() const { return m_ini.readString(SecFtp, "SITE"); }
QString ConfiguracaoIni::Ver() const { return m_ini.readString(SecDiv, "VER"); }
QString ConfiguracaoIni::UlBackup() const { return m_ini.readString(SecDiversos, "UL_BACKUP"); }
QString ConfiguracaoIni::SerialTerminal() const { return m_ini.readString(SecTerminal, "SERIAL"); }
QString ConfiguracaoIni::TellarinConfig() const
{
    return m_ini.readString(SecTellarin, "CONFIG", QStringLiteral("/opt/Tellarin/Config.ini"));
}
int ConfiguracaoIni::TellarinPorta() const { return m_ini.readInteger(SecTellarin, "PORTA", 3306); }
QString ConfiguracaoIni::TellarinUsuario() const { return m_ini.readString(SecTellarin, "USUARIO"); }
QString ConfiguracaoIni::TellarinSenha() const { return segredo(SecTellarin, "SENHA"); }

void ConfiguracaoIni::SetHost(const QString& v) { m_ini.writeString(SecConexao, "HOST", v); }
void ConfiguracaoIni::SetPorta(int v) { m_ini.writeInteger(SecConexao, "PORTA", v); }
void ConfiguracaoIni::SetDatabase(const QString& v) { m_ini.writeString(SecConexao, "DATABASE", v); }
void ConfiguracaoIni::SetUsuario(const QString& v) { m_ini.writeString(SecConexao, "USUARIO", v); }
void ConfiguracaoIni::SetSenha(const QString& v) { gravaSegredo(SecConexao, "SENHA", v); }
void ConfiguracaoIni::SetRedeExt(bool v) { m_ini.writeBool(SecConexao, "REDEEXT", v); }
void ConfiguracaoIni::SetCamRedeExt(const QString& v) { m_ini.writeString(SecConexao, "CAMREDEEXT", v); }
void ConfiguracaoIni::SetUsaLoc(bool v) { m_ini.writeBool(SecFotos, "USALOC", v); }
void ConfiguracaoIni::SetCaminhoLoc(const QString& v) { m_ini.writeString(SecFotos, "CAMINHOLOC", v); }
void ConfiguracaoIni::SetServerName(const QString& v) { m_ini.writeString(SecFtp, "SERVERNAME", v); }
void ConfiguracaoIni::SetServU(const QString& v) { m_ini.writeString(SecFtp, "SERVU", v); }
void ConfiguracaoIni::SetPwss(const QString& v) { gravaSegredo(SecFtp, "PWSS", v); }
void ConfiguracaoIni::SetSite(const QString& v) { m_ini.writeString(SecFtp, "SITE", v); }
void ConfiguracaoIni::SetVer(const QString& v) { m_ini.writeString(SecDiv, "VER", v); }
void ConfiguracaoIni::SetUlBackup(const QString& v) { m_ini.writeString(SecDiversos, "UL_BACKUP", v); }
void ConfiguracaoIni::SetSerialTerminal(const QString& v) { m_ini.writeString(SecTerminal, "SERIAL", v); }
void ConfiguracaoIni::SetTellarinConfig(const QString& v) { m_ini.writeString(SecTellarin, "CONFIG", v); }
void ConfiguracaoIni::SetTellarinPorta(int v) { m_ini.writeInteger(SecTellarin, "PORTA", v); }
void ConfiguracaoIni::SetTellarinUsuario(const QString& v) { m_ini.writeString(SecTellarin, "USUARIO", v); }
void ConfiguracaoIni::SetTellarinSenha(const QString& v) { gravaSegredo(SecTellarin, "SENHA", v); }

void ConfiguracaoIni::Grava()
{
    // A new secret key must be added to this list as well as given a setter that uses
    // gravaSegredo, or a plain value typed in the file would stay plain.
    for (const auto& [secao, chave] : {std::pair{SecConexao, QStringLiteral("SENHA")}, std::pair{SecFtp, QStringLiteral("PWSS")},
                                       std::pair{SecTellarin, QStringLiteral("SENHA")}}) {
        // Read raw and not through segredo, which would return the opened text and make a
        // protected value look plain.
        const QString guardado = m_ini.readString(secao, chave);
        if (!guardado.isEmpty() && !SecretStore::isProtected(guardado))
            gravaSegredo(secao, chave, guardado);
    }
    // Reached only when the protection above succeeded; an exception there leaves the file
    // unsaved.
    if (!m_ini.save())
        throw std::runtime_error("cannot write " + m_ini.path().toStdString());
}
