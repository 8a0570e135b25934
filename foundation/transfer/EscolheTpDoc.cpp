/*
 * Stores, deletes and measures customer picture files, makes their thumbnails, and asks for a
 * document type in a small dialog. Storing copies the source under a free random name and derives
 * the thumbnail from that copy. When gUsaPastaLocal is false it then uploads both through
 * TransfereFTP and drops the local copies. Deletion runs the other way, the server first and the
 * local folder after it. The folders and the local-or-server choice come from shared globals, so
 * gPastaFotos and gPastaMiniaturas must be set before pictures are stored or deleted.
 */
#include "EscolheTpDoc.h"

#include "AguardeProgresso.h"
#include "ConversaoImagem.h"
#include "FuncoesMensagem.h"
#include "FuncoesQueryFotos.h"
#include "Statement.h"
#include "UrlTransfer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

const QString Alfabeto = QStringLiteral("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// Rounds halves to even, as the thumbnail sizes and averages need.
int arredonda(double v)
{
    // nearbyint follows the current rounding mode, which by default takes halves to the even
    // neighbour: 12.5 gives 12 and 13.5 gives 14.
    return int(std::nearbyint(v));
}

// False as well when the process has no QApplication, because the cast then gives null; the
// resampling can so run without touching widgets.
bool naThreadDaTela()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The hourglass while a thumbnail is made, on the window thread only.
class CursorEspera {
public:
    // m_ativo keeps the answer given at construction, so the destructor restores a cursor exactly
    // when one was set. Override cursors form a stack, and an unmatched restore would take away
    // somebody else's.
    CursorEspera()
        : m_ativo(naThreadDaTela())
    {
        if (m_ativo)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CursorEspera()
    {
        if (m_ativo)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;

private:
    bool m_ativo;
};

void erroGravacao()
{
    mensagensAtuais().exibe({TipoMensagem::Erro, QStringLiteral("Erro"), QStringLiteral("Erro ao salvar arquivo"), {}, false});
}

// An empty path or an absent file counts as success; false means that the file is there and could
// not be removed.
bool removeSeExiste(const QString& caminho)
{
    return caminho.isEmpty() || !QFileInfo::exists(caminho) || QFile::remove(caminho);
}

} // namespace

// Each character is an independent draw of an index from 0 to 58. A zero or negative Tamanho gives
// an empty name, and qMax keeps the reservation from going negative.
QString NomeArquivoAleatorio(int Tamanho)
{
    QString nome;
    nome.reserve(qMax(0, Tamanho));
    auto* gerador = QRandomGenerator::system();
    for (int i = 0; i < Tamanho; ++i)
        nome += Alfabeto.at(int(gerador->bounded(quint32(Alfabeto.size()))));
    return nome;
}

// Extensao must bring its own dot. The loop ends only when Gera delivers a free name, so a
// replacement generator has to vary its results. A folder that does not exist holds no names, and
// the first one is taken.
QString NovoNomeArquivo(const QString& Pasta, const QString& Extensao, const std::function<QString(int)>& Gera)
{
    const QDir pasta(Pasta);
    QString nome = Gera(25) + Extensao;
    while (pasta.exists(nome))
        nome = Gera(40) + Extensao;
    return nome;
}

// 800 × 600 gives 200 × 150, and 400 × 25 gives 200 × 12, since 12.5 rounds to even. Smaller
// pictures are enlarged: 100 × 50 becomes 200 × 100. The lower limit of 1 matters for extreme
// shapes: 1000 × 2 would otherwise round 0.4 to a height of 0. An empty size comes back as an
// invalid one.
QSize TamanhoMiniatura(const QSize& Original)
{
    const int w = Original.width(), h = Original.height();
    if (w <= 0 || h <= 0)
        return {};
    if (h < w)
        return {200, qMax(1, arredonda(h * 200.0 / w))};
    return {qMax(1, arredonda(w * 200.0 / h)), 200};
}

void RedimensionaBitmap(const QImage& Origem, QImage& Destino, int Largura, int Altura)
{
    if (Origem.isNull() || Largura <= 0 || Altura <= 0) {
        Destino = QImage();
        return;
    }
    // RGB32 gives four bytes per pixel, which the QRgb casts below rely on. fonte holds its own
    // reference to the pixels, so Origem and Destino may be the same image.
    const QImage fonte = Origem.convertToFormat(QImage::Format_RGB32);
    const int w = fonte.width(), h = fonte.height();
    Destino = QImage(Largura, Altura, QImage::Format_RGB32);

    std::unique_ptr<TFrmAguardeProgresso> progresso;
    if (naThreadDaTela()) {
        progresso = std::make_unique<TFrmAguardeProgresso>(QStringLiteral("Gerando Miniatura..."), Altura - 1, 0);
        progresso->show();
    }

    // Source pixels per target pixel, kept as fractions so that rounding errors do not add up
    // across the image. Reducing 400 columns to 200 gives a step of 2: the first box covers
    // columns 0 to 2 and the next 2 to 4, sharing column 2.
    const double passoY = double(h) / Altura, passoX = double(w) / Largura;
    double c = 0;
    for (int y = 0; y < Altura; ++y) {
        // The end of the box is held at the last row, because both ends are read: in the example
        // the last box would end at 400 and is cut to 399. As the start never passes the end, each
        // box has at least one pixel and n is not zero.
        const double d = qMin(c + passoY, double(h - 1));
        const int y0 = arredonda(c), y1 = arredonda(d);
        auto* linha = reinterpret_cast<QRgb*>(Destino.scanLine(y));
        double e = 0;
        for (int x = 0; x < Largura; ++x) {
            const double f = qMin(e + passoX, double(w - 1));
            const int x0 = arredonda(e), x1 = arredonda(f);
            qint64 r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy <= y1; ++sy) {
                const auto* fonteLinha = reinterpret_cast<const QRgb*>(fonte.constScanLine(sy));
                for (int sx = x0; sx <= x1; ++sx) {
                    const QRgb p = fonteLinha[sx];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    ++n;
                }
            }
            linha[x] = qRgb(arredonda(double(r) / n), arredonda(double(g) / n), arredonda(double(b) / n));
            e = f;
        }
        c = d;
        if (progresso)
            progresso->AlimentaBarraProgresso(y);
    }
}

// The folder is created on demand. The format is given explicitly, so the content is JPEG even
// when the name copied from Foto ends in another extension such as .bmp.
bool GeraMiniatura(const QString& Foto)
{
    const CursorEspera cursor;
    const QImage imagem = CarregaImagem(Foto);
    if (imagem.isNull() || gPastaMiniaturas.isEmpty())
        return false;
    const QSize tamanho = TamanhoMiniatura(imagem.size());
    QImage miniatura;
    RedimensionaBitmap(imagem, miniatura, tamanho.width(), tamanho.height());
    QDir().mkpath(gPastaMiniaturas);
    return miniatura.save(QDir(gPastaMiniaturas).filePath(QFileInfo(Foto).fileName()), "JPG");
}

QString CaminhoArquivoImagem(const QString& Pasta, const QString& Arquivo)
{
    if (Pasta.isEmpty() || !corvane::platform::isSafeRemoteName(Arquivo))
        return {};
    return QDir(Pasta).filePath(Arquivo);
}

// A cancelled dialog returns false without a message. Failures of the local copy are reported
// here, while those of the transfer are reported by TransfereFTP itself.
bool GravaArquivoImagem(const QString& Arquivo, bool Miniatura, QString& NovoNome, QWidget* Dono,
                        const QString& CaminhoIni)
{
    NovoNome.clear();
    QString origem = Arquivo;
    if (origem.isEmpty()) {
        origem = QFileDialog::getOpenFileName(Dono, {}, {}, QStringLiteral("Arquivos JPG (*.jpg);;Arquivos BMP (*.bmp)"));
        if (origem.isEmpty())
            return false;
    }

    const QString sufixo = QFileInfo(origem).suffix();
    const QString extensao = sufixo.isEmpty() ? QString() : QLatin1Char('.') + sufixo;
    QDir().mkpath(gPastaFotos);
    const QString nome = NovoNomeArquivo(gPastaFotos, extensao);
    const QString copia = QDir(gPastaFotos).filePath(nome);
    // QFile::copy does not overwrite, so the target has to be out of the way first. The test for
    // an empty folder comes before both, as the path would otherwise fall in the current
    // directory.
    if (gPastaFotos.isEmpty() || !removeSeExiste(copia) || !QFile::copy(origem, copia)) {
        erroGravacao();
        return false;
    }

    // A thumbnail that cannot be made does not stop the storing: the picture goes on alone.
    const bool comMiniatura = Miniatura && GeraMiniatura(copia);
    const QString miniatura = QDir(gPastaMiniaturas).filePath(nome);

    if (!gUsaPastaLocal) {
        if (!TransfereFTP(copia, QStringLiteral("F"), QStringLiteral("U"), false, CaminhoIni))
            return false;
        if (comMiniatura && !TransfereFTP(miniatura, QStringLiteral("M"), QStringLiteral("U"), false, CaminhoIni)) {
            // no picture without its thumbnail on the server
            TransfereFTP(copia, QStringLiteral("F"), QStringLiteral("D"), false, CaminhoIni);
            return false;
        }
        // The local copies are the source of the uploads and may go only after both have
        // succeeded.
        QFile::remove(copia);
        if (comMiniatura)
            QFile::remove(miniatura);
    }
    NovoNome = nome;
    return true;
}

// Both paths are checked before anything is deleted. The server comes first, so a failed remote
// deletion leaves the local files in place. Without Miniatura the thumbnail path is empty, which
// removeSeExiste accepts as done.
bool ExcluiArquivoImagem(const QString& Arquivo, bool Miniatura, QString& Erro, const QString& CaminhoIni)
{
    Erro.clear();
    const QString foto = CaminhoArquivoImagem(gPastaFotos, Arquivo);
    const QString miniatura = Miniatura ? CaminhoArquivoImagem(gPastaMiniaturas, Arquivo) : QString();
    if (foto.isEmpty() || (Miniatura && miniatura.isEmpty())) {
        Erro = QStringLiteral("Nome de arquivo inválido: %1").arg(Arquivo);
        return false;
    }
    if (!gUsaPastaLocal
        && !TransfereFTP(Arquivo, QStringLiteral("F"), QStringLiteral("D"), Miniatura, CaminhoIni)) {
        Erro = QStringLiteral("Não foi possível excluir o arquivo %1 do servidor.").arg(Arquivo);
        return false;
    }
    // local files, or the copies fetched from the server
    if (!removeSeExiste(foto) || !removeSeExiste(miniatura)) {
        Erro = QStringLiteral("Não foi possível excluir o arquivo %1.").arg(foto);
        return false;
    }
    return true;
}

// An empty file gives 0, and a folder gives -1 like a missing file.
qint64 TamanhoArquivo(const QString& Arquivo)
{
    const QFileInfo info(Arquivo);
    return info.exists() && info.isFile() ? info.size() : -1;
}

TFrmEscolheTpDoc::TFrmEscolheTpDoc(QWidget* parent, const QSqlDatabase& db)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEscolheTpDoc"));
    setWindowTitle(QStringLiteral("Definir Tipo de Documento"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Tipo de Documento:"), this));
    cbTipoDocumento = new QComboBox(this);
    cbTipoDocumento->setObjectName(QStringLiteral("cbTipoDocumento"));
    layout->addWidget(cbTipoDocumento);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    layout->addLayout(botoes);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    // The description is the visible text and the code travels as item data, which CodTipDoc reads
    // back.
    for (const QVariantList& tipo :
         corvane::db::rowsSql(db, QStringLiteral("SELECT CODTIPDOC, DESTIPDOC FROM TABTIPODOCUMENTO ORDER BY DESTIPDOC")))
        cbTipoDocumento->addItem(tipo.value(1).toString(), tipo.value(0));
    btnOK->setEnabled(cbTipoDocumento->count() > 0);
}

QVariant TFrmEscolheTpDoc::CodTipDoc() const
{
    return cbTipoDocumento->currentData();
}

QString TFrmEscolheTpDoc::DesTipDoc() const
{
    return cbTipoDocumento->currentText();
}

// CodTipDoc is written only on success, so the caller's earlier value survives a cancelled dialog.
bool EscolheTipoDocumento(QWidget* Dono, QVariant& CodTipDoc, const QSqlDatabase& db)
{
    TFrmEscolheTpDoc dialogo(Dono, db);
    if (dialogo.exec() != QDialog::Accepted || !dialogo.CodTipDoc().isValid())
        return false;
    CodTipDoc = dialogo.CodTipDoc();
    return true;
}
