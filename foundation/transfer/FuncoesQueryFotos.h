#pragma once

#include "AguardeProgresso.h"
#include "VarGlobais.h"

#include <QPointer>
#include <QString>
#include <QStringList>

// Customer pictures between the local picture folders and the picture server: full pictures in
// "/Corvane/pic", thumbnails in "/Corvane/pic/tbs", over FTP for upload and deletion and below
// gSiteFotos over HTTP for download. Kinds: "F" a full picture, "M" a thumbnail ("A" is also a full
// picture for downloads). Remote names are bare file names; a name with "/", "\" or ".." is refused.

// Progress of one download: its own progress window, from the start to the stop of the transfer.
class TMeuObjetoInterface {
public:
    TMeuObjetoInterface() = default;
    ~TMeuObjetoInterface();
    TMeuObjetoInterface(const TMeuObjetoInterface&) = delete;
    TMeuObjetoInterface& operator=(const TMeuObjetoInterface&) = delete;

    // Opens the window with "Carregando... Aguarde" at position 0.
    void OnStartBinding();
    // Bar maximum and position; keeps the window painted. True to go on.
    bool OnProgress(quint32 ulProgress, quint32 ulProgressMax);
    // Frees the window.
    void OnStopBinding();

    TFrmAguardeProgresso* janela() const { return m_janela.data(); }

private:
    QPointer<TFrmAguardeProgresso> m_janela;
    quint32 m_maximo = 0;
};

// Uploads the local file Arquivo (Operacao "U"), replacing a remote file of its name, or deletes
// the remote file of its name (any other operation), with the thumbnail of the same name when
// ExcluiMiniatura. The account is "Corvane.ini"'s FTPCONN section. Failures go to the error report
// and give false.
bool TransfereFTP(const QString& Arquivo, const QString& Tipo, const QString& Operacao, bool ExcluiMiniatura,
                  const QString& CaminhoIni = ArquivoIni());

// Downloads the picture named by Arquivo (its file name part) into gPastaFotos (kinds "F", "A") or
// gPastaMiniaturas; CaminhoLocal is the local path, or empty when the file did not arrive. True when
// the file arrived. A picture the server does not have gives false and a log line; any other failure
// goes to the error report.
bool BaixarArquivoSite(const QString& Arquivo, const QString& Tipo, QString& CaminhoLocal);

// The pictures of a list (thumbnails, say), each as BaixarArquivoSite would: their local paths in the
// same order, empty for those that did not arrive. Missing pictures are log lines only; when the site
// cannot be reached the rest is not tried and one error report tells it.
QStringList BaixarArquivosSite(const QStringList& Arquivos, const QString& Tipo);

// The same downloads off the calling thread and without progress windows (the window thread keeps
// painting meanwhile); a picture already in its local folder is taken from there, not fetched again.
QStringList BaixarArquivosSegundoPlano(const QStringList& Arquivos, const QString& Tipo);

// Deletes the files of a folder, leaving its sub-folders; links are removed, never followed. With an
// empty argument, of gPastaFotos and then gPastaMiniaturas. An empty or root folder, or a folder that
// is itself a link, is refused. False when a folder was refused or a file could not be deleted.
bool LimpaPasta(const QString& Pasta);
