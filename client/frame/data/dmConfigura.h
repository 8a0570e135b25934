#pragma once

#include "Statement.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace corvane::db {
class Query;
}
struct ChaveConfiguracao;

// The local options of this computer in "Corvane.ini". The FTP password is never read back into
// the screen: an empty Pwss keeps the stored one.
struct TOpcoesLocais {
    bool UsaLoc = true;
    QString CaminhoLoc;
    QString ServerName, ServU, Pwss, Site;
    bool TemPwss = false;
    bool RedeExt = false;
    QString CamRedeExt;
};

// An installation-wide option of the settings screen and how its control holds it.
enum class TTipoOpcao { Booleano, Inteiro, Texto };
struct TOpcaoConfigura {
    const ChaveConfiguracao* Chave;
    TTipoOpcao Tipo;
    QString Rotulo; // for the warning of an integer option
};

// The settings screen without its window: the ini options, the installation options of
// TABCONFIGURACAO, the field rules of TABCMPOBRIG for customers and their banks, and the
// recomputation of CADPENDENTE.
class TdmConfigura : public QObject {
    Q_OBJECT
public:
    explicit TdmConfigura(const QSqlDatabase& db, QObject* parent = nullptr);

    static TOpcoesLocais LeOpcoesLocais(const QString& arquivoIni);
    // Writes every key. In local mode the stored FTP server, user and password stay as they are.
    static void GravaOpcoesLocais(const QString& arquivoIni, const TOpcoesLocais& opcoes);

    static const QList<TOpcaoConfigura>& Opcoes();
    // The stored values (the default of each when missing); Booleans as "True"/"False".
    QHash<QString, QString> LeOpcoesBanco() const;
    // Throws the warning for an integer option whose value is empty or not a number.
    static void ValidaOpcoesBanco(const QHash<QString, QString>& valores);
    // Checks every integer option first (nothing is written when one is refused), then writes all
    // in one transaction; Booleans as -1/0.
    void GravaOpcoesBanco(const QHash<QString, QString>& valores);
    // The installation setting with the address of the page that explains the NPS metric.
    static const ChaveConfiguracao& EnderecoNPS();
    // "True", "-1" or any non-zero number: true.
    static bool TextoParaBooleano(const QString& texto);

    // The rule grids: TABCMPOBRIG rows of TABCLIENTE and TABCLIENTEBANCO, by label. A rule that is
    // not required does not block; a stored rule marks its table for the recomputation.
    corvane::db::Query* qryCmpCliente;
    corvane::db::Query* qryCmpBanco;
    bool AtualizarPendenciaCliente = false;
    bool AtualizarPendenciaClienteBanco = false;
    void AbreRegras();

    // Progress of a recomputation: the row reached and the total.
    using Progresso = std::function<void(int atual, int total)>;
    // CADPENDENTE of every customer ("S" when a required field is empty under the rules for its
    // person type), in one transaction; the number of rows whose mark changed. A second call while
    // one runs is refused.
    int AtualizaCadastroCliente(const Progresso& progresso = {});
    // The same for the customers' bank accounts under the rules of TABCLIENTEBANCO.
    int AtualizaCadastroClienteBanco(const Progresso& progresso = {});
    bool Atualizando() const { return fAtualizando; }

    void setStatementHook(corvane::db::StatementHook hook) { fHook = std::move(hook); }

private:
    int atualiza(const QString& tabela, const QString& chave, bool cliente, const Progresso& progresso);

    QSqlDatabase fDb;
    corvane::db::StatementHook fHook;
    bool fAtualizando = false;
};
