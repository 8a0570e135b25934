/*
 * Loads pictures, rewrites them as bitmap or JPEG, and checks a logo against size limits before
 * returning its bitmap bytes. A null QImage stands for a failed read, and the conversions answer
 * it with empty bytes or false.
 */
#include "ConversaoImagem.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

QImage CarregaImagem(const QString& Arquivo, QByteArray* formato)
{
    QImageReader leitor(Arquivo);
    leitor.setDecideFormatFromContent(true);
    const QImage imagem = leitor.read();
    if (formato)
        *formato = imagem.isNull() ? QByteArray() : leitor.format().toLower();
    return imagem;
}

QByteArray BytesBmp(const QImage& Imagem)
{
    QByteArray bytes;
    if (Imagem.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save can leave part of a file in the array, so it is emptied to keep "empty" as the
    // sign of failure.
    if (!Imagem.save(&buffer, "BMP"))
        bytes.clear();
    return bytes;
}

bool ConverteJpgParaBmp(const QString& ArquivoBmp, const QString& ArquivoJpg)
{
    const QImage imagem = CarregaImagem(ArquivoJpg);
    return !imagem.isNull() && imagem.save(ArquivoBmp, "BMP");
}

bool ConverteBmpParaJpg(const QString& ArquivoJpg, const QString& ArquivoBmp)
{
    const QImage imagem = CarregaImagem(ArquivoBmp);
    return !imagem.isNull() && imagem.save(ArquivoJpg, "JPEG");
}

TLogotipo LeLogotipo(const QString& Arquivo, int LarguraMaxima, int AlturaMaxima)
{
    TLogotipo logo;
    QImageReader leitor(Arquivo);
    leitor.setDecideFormatFromContent(true);
    // a picture too large is refused from its header, before it is decoded
    const QSize tamanho = leitor.size();
    if (tamanho.isValid() && (tamanho.width() > LarguraMaxima || tamanho.height() > AlturaMaxima)) {
        logo.resultado = TLogotipo::Grande;
        return logo;
    }
    const QImage imagem = leitor.read();
    const QByteArray formato = leitor.format().toLower();
    if (imagem.isNull())
        return logo;
    // Catches formats that gave no size before decoding. The limits are inclusive: with 400 by
    // 400, a width of 400 passes and 401 is Grande.
    if (imagem.width() > LarguraMaxima || imagem.height() > AlturaMaxima) {
        logo.resultado = TLogotipo::Grande;
        return logo;
    }
    if (formato == "bmp") {
        QFile f(Arquivo);
        if (f.open(QIODevice::ReadOnly))
            logo.bmp = f.readAll();
    } else {
        logo.bmp = BytesBmp(imagem);
    }
    // Empty bytes here mean that the file could not be reopened or the conversion failed.
    logo.resultado = logo.bmp.isEmpty() ? TLogotipo::Invalido : TLogotipo::Ok;
    return logo;
}
