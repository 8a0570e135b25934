/*
 * Moves pictures between the local folders and the server, by FTP for upload and deletion and by
 * HTTP for download, and empties the local folders. The public download routines share baixa,
 * which tells a picture absent from the server apart from a real failure; that difference decides
 * how it is reported and whether a list goes on. Single transfers can show progress windows, which
 * the user may close at any moment, so they are held by QPointer and tested before use. The
 * background variant opens none and leaves its reports until the work is over.
 */
#include "FuncoesQueryFotos.h"

#include "AguardeProgresso.h"
#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "SegundoPlano.h"
#include "UrlTransfer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QUrl>
#include <algorithm>
#include <limits>

using namespace corvane::platform;

namespace {

const QString PastaRemotaFotos = QStringLiteral("/Corvane/pic");
const QString PastaRemotaMiniaturas = QStringLiteral("/Corvane/pic/tbs");

// A progress window that belongs to one routine and is freed when it ends, unless closed before.
class JanelaPropria {
public:
    // Maximum 0 at first, since the size of the transfer is not known yet.
    explicit JanelaPropria(const QString& texto)
        : m_janela(new TFrmAguardeProgresso(texto, 0, 0))
    {
    }
    ~JanelaPropria() { delete m_janela.data(); }
    JanelaPropria(const JanelaPropria&) = delete;
    JanelaPropria& operator=(const JanelaPropria&) = delete;

    // Null once the window has been closed, so callers test the object before each use during a
    // transfer.
    TFrmAguardeProgresso* operator->() const { return m_janela.data(); }
    explicit operator bool() const { return !m_janela.isNull(); }

private:
    QPointer<TFrmAguardeProgresso> m_janela;
};

QString nomeDoArquivo(const QString& arquivo)
{
    return QFileInfo(arquivo).fileName();
}

// Limits a 64-bit count to what OnProgress takes: -1 becomes 0, and 5000000000 becomes 4294967295
// instead of wrapping to a small number.
quint32 para32(qint64 v)
{
    return quint32(std::clamp<qint64>(v, 0, std::numeric_limits<quint32>::max()));
}

bool limpaUmaPasta(const QString& pasta)
{
    // cleanPath also drops a trailing slash, so the link test below looks at the link itself and
    // not at its target. The canonical path catches a folder that merely resolves to the root.
    const QString limpa = QDir::cleanPath(pasta);
    if (pasta.trimmed().isEmpty() || QDir(limpa).isRoot() || QFileInfo(limpa).canonicalFilePath() == QLatin1String("/")) {
        qWarning().noquote() << "LimpaPasta: pasta recusada:" << pasta;
        return false;
    }
    const QFileInfo info(limpa);
    if (info.isSymLink() || !info.isDir())
        return false;

    // One file that cannot be removed does not stop the others; it only turns the result false.
    // The iterator has no sub-directory flag, so it stays at this level.
    bool tudo = true;
    QDirIterator it(limpa, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entrada = it.fileInfo();
        // Sub-folders, and links to folders, stay; a link to a file goes as a link.
        if (entrada.isDir())
            continue;
        if (!QFile::remove(entrada.absoluteFilePath()))
            tudo = false;
    }
    return tudo;
}

} // namespace

// Frees the window also when the transfer is left without an explicit stop.
TMeuObjetoInterface::~TMeuObjetoInterface()
{
    OnStopBinding();
}

// Stopping first keeps a second start from leaking the earlier window.
void TMeuObjetoInterface::OnStartBinding()
{
    OnStopBinding();
    m_maximo = 0;
    m_janela = new TFrmAguardeProgresso(QStringLiteral("Carregando... Aguarde"), 0, 0);
    m_janela->show();
}

// The bar is set up again when the total changes or is still 0. With totals 0, 5000, 5000 the
// first two calls set it up and the third only moves it. Without a window, never opened or already
// closed, the transfer simply goes on.
bool TMeuObjetoInterface::OnProgress(quint32 ulProgress, quint32 ulProgressMax)
{
    if (m_janela) {
        if (ulProgressMax != m_maximo || m_janela->Progresso->maximum() == 0) {
            m_maximo = ulProgressMax;
            m_janela->FTPWorkBegin(ulProgressMax);
        }
        m_janela->FTPWork(ulProgress); // also keeps the window painted
    }
    return true;
}

void TMeuObjetoInterface::OnStopBinding()
{
    // The QPointer turns null with the deletion, so stopping twice does no harm.
    delete m_janela.data();
}

bool TransfereFTP(const QString& Arquivo, const QString& Tipo, const QString& Operacao, bool ExcluiMiniatura,
                  const QString& CaminhoIni)
{
    JanelaPropria janela(QStringLiteral("Enviando arquivo... Aguarde..."));
    if (Tipo != QLatin1String("M"))
        janela->show();
    // Lets the window paint before the blocking transfer begins.
    QCoreApplication::processEvents();

    // Reports and returns false in one go, so each failing exit is a single return.
    const auto falha = [](const QString& mensagem) {
        MostraErroProcesso(QStringLiteral("Function TransfereFTP"), QStringLiteral("Transmissão do arquivo"), mensagem);
        return false;
    };

    FtpAccount conta;
    try {
        const ConfiguracaoIni ini(CaminhoIni);
        conta.host = ini.ServerName();
        conta.user = ini.ServU();
        conta.password = ini.Pwss();
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }

    // Only the file name part reaches the server; Arquivo itself serves as the local path of an
    // upload.
    const QString nome = nomeDoArquivo(Arquivo);
    if (!isSafeRemoteName(nome))
        return falha(QStringLiteral("Nome de arquivo inválido: %1").arg(Arquivo));

    if (Operacao == QLatin1String("U")) {
        const QString pasta = Tipo == QLatin1String("F") ? PastaRemotaFotos : PastaRemotaMiniaturas;
        // The total is announced once, on the first call that knows it. The callback's true lets
        // the transfer continue, even after the window was closed.
        bool anunciado = false;
        const TransferResult r = ftpUpload(conta, pasta, nome, Arquivo, [&](qint64 feito, qint64 total) {
            if (janela) {
                if (!anunciado && total > 0) {
                    janela->FTPWorkBegin(total);
                    anunciado = true;
                }
                janela->FTPWork(feito);
            }
            return true;
        });
        if (!r)
            return falha(r.error);
        return true;
    }

    // Reached by any operation other than "U". The thumbnail is tried only after the picture
    // itself was deleted, and r keeps the result of the last attempt for the report.
    TransferResult r = ftpDelete(conta, PastaRemotaFotos, nome);
    if (r && ExcluiMiniatura)
        r = ftpDelete(conta, PastaRemotaMiniaturas, nome);
    if (!r)
        return falha(r.error);
    return true;
}

namespace {

enum class Baixado { Sim, Ausente, Falha };

// One picture into its local folder; Ausente when the server has no such file. With comJanela the
// download shows its progress window (window thread only).
Baixado baixa(const QString& Arquivo, const QString& Tipo, QString& CaminhoLocal, QString& erro, bool comJanela = true)
{
    CaminhoLocal.clear();
    const bool completa = Tipo == QLatin1String("F") || Tipo == QLatin1String("A");
    const QString pastaRemota = completa ? PastaRemotaFotos : PastaRemotaMiniaturas;
    const QString pastaLocal = completa ? gPastaFotos : gPastaMiniaturas;

    const QString nome = nomeDoArquivo(Arquivo);
    if (!isSafeRemoteName(nome)) {
        erro = QStringLiteral("Nome de arquivo inválido: %1").arg(Arquivo);
        return Baixado::Falha;
    }
    if (pastaLocal.isEmpty()) {
        erro = QStringLiteral("Pasta local de fotos não definida");
        return Baixado::Falha;
    }

    QString site = gSiteFotos;
    // The remote folder begins with a slash, so those at the end of the site are dropped to avoid
    // doubling. The name is percent-encoded: "foto 1.jpg" becomes "foto%201.jpg".
    while (site.endsWith('/'))
        site.chop(1);
    const QString endereco = site + pastaRemota + '/' + QString::fromLatin1(QUrl::toPercentEncoding(nome));
    const QString destino = QDir(pastaLocal).filePath(nome);

    TMeuObjetoInterface retorno;
    if (comJanela)
        retorno.OnStartBinding();
    const TransferResult r = httpDownload(endereco, destino, [&retorno](qint64 feito, qint64 total) {
        return retorno.OnProgress(para32(feito), para32(total));
    });
    // The progress window goes before the caller can show an error.
    retorno.OnStopBinding();

    if (!r) {
        erro = r.error;
        // 404 and 410 are HTTP's answers for a resource that is not there; any other failure
        // counts as a fault of the connection or the site.
        return r.responseCode == 404 || r.responseCode == 410 ? Baixado::Ausente : Baixado::Falha;
    }
    if (!QFileInfo::exists(destino)) {
        erro = QStringLiteral("Arquivo não encontrado: %1").arg(destino);
        return Baixado::Falha;
    }
    CaminhoLocal = destino;
    return Baixado::Sim;
}

const QString kTelaBaixar = QStringLiteral("Proc. Baixar Arquivo Site");
const QString kProcessoBaixar = QStringLiteral("Conexão com o site.");

} // namespace

bool BaixarArquivoSite(const QString& Arquivo, const QString& Tipo, QString& CaminhoLocal)
{
    QString erro;
    const Baixado b = baixa(Arquivo, Tipo, CaminhoLocal, erro);
    // a picture the server does not have is no error of the user's: callers show no picture
    if (b != Baixado::Sim)
        MostraErroProcesso(kTelaBaixar, kProcessoBaixar, erro, b == Baixado::Ausente);
    return b == Baixado::Sim;
}

// One entry is appended per name whatever happens, so indexes match Arquivos. If the second of
// three downloads fails, the result is the first path and two empty strings.
QStringList BaixarArquivosSite(const QStringList& Arquivos, const QString& Tipo)
{
    QStringList locais;
    QString falha;
    for (const QString& arquivo : Arquivos) {
        QString local, erro;
        if (falha.isEmpty()) {
            const Baixado b = baixa(arquivo, Tipo, local, erro);
            if (b == Baixado::Ausente)
                MostraErroProcesso(kTelaBaixar, kProcessoBaixar, erro, true);
            else if (b == Baixado::Falha)
                falha = erro; // the site is out of reach: the others are not tried
        }
        locais << local;
    }
    if (!falha.isEmpty())
        MostraErroProcesso(kTelaBaixar, kProcessoBaixar, falha);
    return locais;
}

QStringList BaixarArquivosSegundoPlano(const QStringList& Arquivos, const QString& Tipo)
{
    const bool completa = Tipo == QLatin1String("F") || Tipo == QLatin1String("A");
    const QString pastaLocal = completa ? gPastaFotos : gPastaMiniaturas;
    QStringList locais;
    QStringList ausentes;
    QString falha;
    // The lists are captured by reference and read right after this call, so it must return only
    // when the work has ended. Reports are gathered here and shown below, back on the calling
    // thread.
    ExecutaForaDaThread([&] {
        for (const QString& arquivo : Arquivos) {
            const QString nome = nomeDoArquivo(arquivo);
            const QString jaBaixado = pastaLocal.isEmpty() || !isSafeRemoteName(nome) ? QString() : QDir(pastaLocal).filePath(nome);
            QString local, erro;
            // The local copy is tested before falha, so pictures already at hand are still
            // delivered after the site has failed. Its content is not compared with the server's.
            if (!jaBaixado.isEmpty() && QFileInfo(jaBaixado).isFile()) {
                local = jaBaixado;
            } else if (falha.isEmpty()) {
                const Baixado b = baixa(arquivo, Tipo, local, erro, false);
                if (b == Baixado::Ausente)
                    ausentes << erro;
                else if (b == Baixado::Falha)
                    falha = erro; // the site is out of reach: the others are not tried
            }
            locais << local;
        }
    });
    for (const QString& ausente : std::as_const(ausentes))
        MostraErroProcesso(kTelaBaixar, kProcessoBaixar, ausente, true);
    if (!falha.isEmpty())
        MostraErroProcesso(kTelaBaixar, kProcessoBaixar, falha);
    return locais;
}

// Both folders are cleared before the results are joined; a direct && would skip the thumbnails
// when the first folder fails. A Pasta of blanks is not empty here and is refused by
// limpaUmaPasta.
bool LimpaPasta(const QString& Pasta)
{
    if (!Pasta.isEmpty())
        return limpaUmaPasta(Pasta);
    const bool fotos = limpaUmaPasta(gPastaFotos);
    const bool miniaturas = limpaUmaPasta(gPastaMiniaturas);
    return fotos && miniaturas;
}
