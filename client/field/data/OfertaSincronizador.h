#pragma once

#include <QDate>
#include <QString>
#include <functional>

class TdmConexoes;

// The agenda's offer, on an offline terminal, to start the synchroniser when the last run is older
// than DIASSINC days.
namespace OfertaSincronizador {

// The question to ask today, or empty when there is none (not a terminal, DIASSINC 0, or the last
// run of this terminal is at most DIASSINC days old).
QString Pergunta(TdmConexoes& conexoes, const QDate& hoje);

// Starts a program detached in its folder; false when it could not be started.
using Inicia = std::function<bool(const QString& programa, const QString& pasta)>;
bool IniciaDestacado(const QString& programa, const QString& pasta);

// The synchroniser beside this program.
QString Programa(const QString& pasta);

// Asks the question (when there is one) and on Yes starts the synchroniser of pasta. True when it
// was started and the client should end; a synchroniser that cannot be started is reported and
// the client goes on.
bool Oferece(TdmConexoes& conexoes, const QDate& hoje, const QString& pasta, const Inicia& inicia = IniciaDestacado);

QString MensagemFalhaInicio(const QString& programa);

} // namespace OfertaSincronizador
