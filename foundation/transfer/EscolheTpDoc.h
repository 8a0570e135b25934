#pragma once

#include "VarGlobais.h"

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QComboBox;
class QPushButton;
class QWidget;

// Customer pictures and documents: stored in gPastaFotos under a new random name, with a JPEG
// thumbnail of the same name in gPastaMiniaturas; on installations that keep pictures on the server
// (gUsaPastaLocal false) both travel there and the local copies go.

// Tamanho characters drawn from the 59 letters and digits that cannot be mistaken for one another
// (no zero, no capital I or O), from the system's random generator.
QString NomeArquivoAleatorio(int Tamanho);
// A name that no file of Pasta has yet: Gera(25) + Extensao, or Gera(40) + Extensao while taken.
QString NovoNomeArquivo(const QString& Pasta, const QString& Extensao,
                        const std::function<QString(int)>& Gera = NomeArquivoAleatorio);

// Thumbnail size: 200 on the longer side (width when they are equal), the other side in
// proportion, halves rounded to even.
QSize TamanhoMiniatura(const QSize& Original);
// Box-filter resampling of Origem into a Largura × Altura Destino: each target pixel is the average
// of the source pixels its box covers, both ends of the box included.
void RedimensionaBitmap(const QImage& Origem, QImage& Destino, int Largura, int Altura);
// Writes the thumbnail of the picture file Foto to gPastaMiniaturas under Foto's file name; false
// when Foto is no picture or the thumbnail cannot be written.
bool GeraMiniatura(const QString& Foto);

// Stores the file Arquivo (asked for in a dialog when empty) under a new name, with its thumbnail
// when Miniatura. On server installations the file (and the thumbnail, when made) are uploaded and
// the local copies deleted. NovoNome is the stored name, empty when nothing was stored.
bool GravaArquivoImagem(const QString& Arquivo, bool Miniatura, QString& NovoNome, QWidget* Dono = nullptr,
                        const QString& CaminhoIni = ArquivoIni());
// Deletes a stored file and, with Miniatura, its thumbnail: the local files, or the server's on server
// installations. A local file already gone counts as deleted. False with the reason in Erro.
bool ExcluiArquivoImagem(const QString& Arquivo, bool Miniatura, QString& Erro,
                         const QString& CaminhoIni = ArquivoIni());
// The path of a stored file in Pasta; empty when Arquivo is not a bare file name.
QString CaminhoArquivoImagem(const QString& Pasta, const QString& Arquivo);

// Size of the file in bytes, -1 when there is none.
qint64 TamanhoArquivo(const QString& Arquivo);

// "Definir Tipo de Documento": the document types in a combo and "OK".
class TFrmEscolheTpDoc : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEscolheTpDoc(QWidget* parent = nullptr, const QSqlDatabase& db = QSqlDatabase::database());

    // The chosen type; invalid while the list is empty.
    QVariant CodTipDoc() const;
    QString DesTipDoc() const;

    QComboBox* cbTipoDocumento;
    QPushButton* btnOK;
};

// The chooser as a modal dialog: true with the chosen type when closed with "OK".
bool EscolheTipoDocumento(QWidget* Dono, QVariant& CodTipDoc, const QSqlDatabase& db = QSqlDatabase::database());
