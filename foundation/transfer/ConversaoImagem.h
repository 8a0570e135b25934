#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures read by their content, whatever their extension says, and written as bitmap or JPEG.

// The picture of a file in any format Qt reads; a null image when the file cannot be read or is not
// a picture. `formato` gets the format found in the content ("png", "bmp", "jpeg" ...).
QImage CarregaImagem(const QString& Arquivo, QByteArray* formato = nullptr);

// The bytes of a bitmap file of the picture (empty for a null picture).
QByteArray BytesBmp(const QImage& Imagem);

// The bitmap file ArquivoBmp from the picture ArquivoJpg (any format Qt reads); false when it
// cannot be read or written.
bool ConverteJpgParaBmp(const QString& ArquivoBmp, const QString& ArquivoJpg);
// The JPEG file ArquivoJpg (the codec's default quality) from the picture ArquivoBmp.
bool ConverteBmpParaJpg(const QString& ArquivoJpg, const QString& ArquivoBmp);

// A logo for the register: the file's bytes as a bitmap file (a bitmap is kept as it is, any other
// picture converted), refused when it is wider or taller than the limits.
struct TLogotipo {
    enum Resultado { Ok, Invalido, Grande };
    Resultado resultado = Invalido;
    QByteArray bmp;
};
TLogotipo LeLogotipo(const QString& Arquivo, int LarguraMaxima = 400, int AlturaMaxima = 400);
