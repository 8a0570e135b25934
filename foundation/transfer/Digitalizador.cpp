/*
 * Scans one picture from the first device SANE lists and returns either an RGB image or an error
 * text. A process-wide lock and a session object span the whole scan, so each early return also
 * releases the device and the library. After mode and resolution are adjusted, frames are read
 * until the device marks the last one. Each frame is buffered whole, then its samples are reduced
 * to 8 bits and merged into one image, which lets grey, one-pass colour and three-pass colour
 * share a loop.
 */
#include "Digitalizador.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace {

// SANE is initialised per scan; one scan at a time in the process.
QMutex mutexSane;

QString textoStatus(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// Owns the library's initialisation and, once opened, the device handle. The device is released
// before sane_exit, which invalidates handles. Copying is disabled because two copies would close
// the same handle.
class SessaoSane {
public:
    SessaoSane() { m_status = sane_init(nullptr, nullptr); }
    ~SessaoSane()
    {
        if (m_dispositivo) {
            // SANE expects sane_cancel after the last frame too, not only to break off a running
            // scan.
            sane_cancel(m_dispositivo);
            sane_close(m_dispositivo);
        }
        if (m_status == SANE_STATUS_GOOD)
            sane_exit();
    }
    SessaoSane(const SessaoSane&) = delete;
    SessaoSane& operator=(const SessaoSane&) = delete;

    SANE_Status status() const { return m_status; }
    // Returned by reference so that sane_open writes straight into the member the destructor looks
    // at.
    SANE_Handle& dispositivo() { return m_dispositivo; }

private:
    SANE_Status m_status;
    SANE_Handle m_dispositivo = nullptr;
};

// One frame's bytes until the end of the frame.
SANE_Status leQuadro(SANE_Handle h, QByteArray& dados)
{
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (;;) {
        SANE_Int lidos = 0;
        const SANE_Status s = sane_read(h, reinterpret_cast<SANE_Byte*>(bloco.data()), SANE_Int(bloco.size()), &lidos);
        // EOF is the normal end of a frame, so it is reported as success.
        if (s == SANE_STATUS_EOF)
            return SANE_STATUS_GOOD;
        if (s != SANE_STATUS_GOOD)
            return s;
        // A read may deliver fewer bytes than the block holds; only the count in lidos is valid.
        dados.append(bloco.constData(), lidos);
    }
}

// The sample of one channel as 0..255.
int amostra(const uchar* linha, int x, int canal, int canais, int profundidade)
{
    // The copy avoids an unaligned 16-bit read, and the shift keeps the high byte: 0xABCD becomes
    // 0xAB.
    if (profundidade == 16) {
        quint16 v;
        memcpy(&v, linha + 2 * (x * canais + canal), 2); // native byte order
        return v >> 8;
    }
    // Eight pixels share a byte, the leftmost in the highest bit: x = 10 reads byte 1 shifted
    // right by 5.
    if (profundidade == 1) // a set bit is black
        return (linha[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    return linha[x * canais + canal];
}

constexpr int ResolucaoPreferida = 150; // dpi: a readable document page, a small file

// The nearest value to `alvo` that the option accepts.
SANE_Word valorAceito(const SANE_Option_Descriptor* d, SANE_Word alvo)
{
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range* r = d->constraint.range;
        // The target is clamped first, then rounded down to a step counted from min: with min 75,
        // quant 50 and a target of 150, 75 + 75 / 50 * 50 gives 125.
        SANE_Word v = qBound(r->min, alvo, r->max);
        if (r->quant > 0)
            v = r->min + (v - r->min) / r->quant * r->quant;
        return v;
    }
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word* lista = d->constraint.word_list;
        // Entry 0 of a SANE word list is its length, so values start at index 1. On a tie the
        // earlier value stays: from 100, 200, 300 a target of 150 gives 100. An empty list returns
        // the target itself.
        SANE_Word melhor = lista[0] > 0 ? lista[1] : alvo;
        for (int i = 1; i <= lista[0]; ++i)
            if (qAbs(qint64(lista[i]) - alvo) < qAbs(qint64(melhor) - alvo))
                melhor = lista[i];
        return melhor;
    }
    return alvo;
}

// Colour at a document resolution where the device offers them; other settings stay the device's.
void ajustaOpcoes(SANE_Handle h)
{
    // Option 0 holds the number of options, so settings start at 1; a null descriptor marks the
    // end.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            break;
        if (!d->name || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
            continue;
        const QByteArray nome(d->name);
        if (nome == SANE_NAME_SCAN_MODE && d->type == SANE_TYPE_STRING
            && d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            for (const SANE_String_Const* m = d->constraint.string_list; m && *m; ++m) {
                if (QByteArray(*m) == SANE_VALUE_SCAN_MODE_COLOR) {
                    // The buffer covers the option's declared size, zero-filled, and at least the
                    // word with its terminating zero, since the backend may access that whole
                    // size.
                    QByteArray valor(qMax<int>(d->size, int(qstrlen(*m)) + 1), '\0');
                    memcpy(valor.data(), *m, qstrlen(*m));
                    sane_control_option(h, i, SANE_ACTION_SET_VALUE, valor.data(), nullptr);
                    break;
                }
            }
        } else if (nome == SANE_NAME_SCAN_RESOLUTION && d->size == SANE_Int(sizeof(SANE_Word))
                   && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)) {
            // Fixed-point options use 16 fractional bits, so 150 becomes 150 * 65536 = 9830400.
            // The constraint is in the same unit, which lets valorAceito compare the two directly.
            const SANE_Word alvo = d->type == SANE_TYPE_FIXED ? SANE_FIX(ResolucaoPreferida) : ResolucaoPreferida;
            SANE_Word valor = valorAceito(d, alvo);
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &valor, nullptr);
        }
    }
}

} // namespace

TDigitalizacao DigitalizaPrimeiraFonte()
{
    // Declared before sessao and therefore destroyed after it: the lock is still held while the
    // session shuts SANE down.
    QMutexLocker trava(&mutexSane);
    TDigitalizacao r;
    SessaoSane sessao;
    if (sessao.status() != SANE_STATUS_GOOD) {
        r.Erro = QStringLiteral("O serviço de digitalização não pôde ser iniciado: %1").arg(textoStatus(sessao.status()));
        return r;
    }
    const SANE_Device** dispositivos = nullptr;
    // SANE_TRUE limits the list to devices attached to this machine.
    SANE_Status s = sane_get_devices(&dispositivos, SANE_TRUE);
    if (s != SANE_STATUS_GOOD || !dispositivos || !dispositivos[0]) {
        r.Erro = QStringLiteral("Nenhum scanner foi encontrado.");
        return r;
    }
    const QString nome = QString::fromLocal8Bit(dispositivos[0]->name);
    s = sane_open(dispositivos[0]->name, &sessao.dispositivo());
    if (s != SANE_STATUS_GOOD) {
        // Cleared so that the session's destructor does not cancel and close a device that was not
        // opened.
        sessao.dispositivo() = nullptr;
        r.Erro = QStringLiteral("O scanner %1 não pôde ser aberto: %2").arg(nome, textoStatus(s));
        return r;
    }

    ajustaOpcoes(sessao.dispositivo());

    // RGB from one frame or from three (red, green, blue), or a grey frame
    int largura = 0, altura = 0;
    QImage imagem;
    bool ultimo = false;
    while (!ultimo) {
        // Each frame needs its own start, so a three-pass scan comes through here three times.
        s = sane_start(sessao.dispositivo());
        if (s != SANE_STATUS_GOOD) {
            r.Erro = QStringLiteral("A digitalização falhou: %1").arg(textoStatus(s));
            return r;
        }
        SANE_Parameters p;
        // Asked after sane_start, because before it SANE gives only an estimate.
        s = sane_get_parameters(sessao.dispositivo(), &p);
        if (s != SANE_STATUS_GOOD) {
            r.Erro = QStringLiteral("A digitalização falhou: %1").arg(textoStatus(s));
            return r;
        }
        QByteArray dados;
        s = leQuadro(sessao.dispositivo(), dados);
        if (s != SANE_STATUS_GOOD) {
            r.Erro = QStringLiteral("A digitalização falhou: %1").arg(textoStatus(s));
            return r;
        }
        ultimo = p.last_frame;
        if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0
            || (p.depth != 1 && p.depth != 8 && p.depth != 16)) {
            r.Erro = QStringLiteral("O scanner enviou uma imagem em formato não suportado.");
            return r;
        }
        // Counted from the bytes received, since SANE may report an unknown height as -1. An
        // incomplete last row is dropped: 1000 bytes at 300 per line make 3 rows.
        const int linhas = int(dados.size() / p.bytes_per_line);
        if (linhas <= 0) {
            r.Erro = QStringLiteral("O scanner não enviou nenhuma imagem.");
            return r;
        }
        // The first frame fixes the size; later ones are cut to it by the qMin bounds below. The
        // black fill gives channels that have not arrived yet the value 0.
        if (imagem.isNull()) {
            largura = p.pixels_per_line;
            altura = linhas;
            imagem = QImage(largura, altura, QImage::Format_RGB32);
            imagem.fill(Qt::black);
        }
        const int canais = p.format == SANE_FRAME_RGB ? 3 : 1;
        for (int y = 0; y < qMin(altura, linhas); ++y) {
            // Rows advance by bytes_per_line, not by the pixel width, because a row may end in
            // padding.
            const auto* linha = reinterpret_cast<const uchar*>(dados.constData()) + qsizetype(y) * p.bytes_per_line;
            auto* destino = reinterpret_cast<QRgb*>(imagem.scanLine(y));
            for (int x = 0; x < qMin(largura, p.pixels_per_line); ++x) {
                const QRgb atual = destino[x];
                switch (p.format) {
                case SANE_FRAME_GRAY: {
                    const int v = amostra(linha, x, 0, 1, p.depth);
                    destino[x] = qRgb(v, v, v);
                    break;
                }
                case SANE_FRAME_RGB:
                    destino[x] = qRgb(amostra(linha, x, 0, canais, p.depth), amostra(linha, x, 1, canais, p.depth),
                                      amostra(linha, x, 2, canais, p.depth));
                    break;
                // A single-colour frame replaces its own channel and keeps the other two: red 200
                // gives (200, 0, 0), then green 100 gives (200, 100, 0).
                case SANE_FRAME_RED:
                    destino[x] = qRgb(amostra(linha, x, 0, 1, p.depth), qGreen(atual), qBlue(atual));
                    break;
                case SANE_FRAME_GREEN:
                    destino[x] = qRgb(qRed(atual), amostra(linha, x, 0, 1, p.depth), qBlue(atual));
                    break;
                case SANE_FRAME_BLUE:
                    destino[x] = qRgb(qRed(atual), qGreen(atual), amostra(linha, x, 0, 1, p.depth));
                    break;
                }
            }
        }
    }
    // Assigned only after the last frame, so a scan that fails midway returns its error without a
    // partial picture.
    r.Imagem = imagem;
    return r;
}
