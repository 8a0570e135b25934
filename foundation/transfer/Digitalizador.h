#pragma once

#include <QImage>
#include <QString>

// One page from the first scanner SANE finds, with the device's current settings. Blocking and free
// of widgets: callers run it off the window thread. A null image comes with the reason in Erro.
struct TDigitalizacao {
    QImage Imagem;
    QString Erro;
};
TDigitalizacao DigitalizaPrimeiraFonte();
