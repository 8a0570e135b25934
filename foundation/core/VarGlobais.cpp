/*
 * Holds the state of one program run and supplies small routines for code tables, folders and
 * text. The globals start empty, zero or false and are plain variables without locking. Each
 * drop-down table stays empty until its Carrega routine runs, and running that again rebuilds the
 * list instead of extending it. ArquivoIni builds on PastaExecutavel, while FormataCampo and
 * DiaSemanaExtenso depend only on their arguments.
 */
#include "VarGlobais.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

int gCodUsuario = 0;
QString gNomeUsuario;
bool gAdministrador = false;
int gCodEmpresa = 0;
bool gUsaPastaLocal = false;
QString gPastaFotos;
QString gPastaMiniaturas;
QString gSiteFotos;
QString gPastaBackup;
bool gControlaEstoque = false;

QList<TItemCombo> FormasAquisicao;
QList<TItemCombo> PotenciaisCompra;
QList<TItemCombo> Temperaturas;
QList<TItemCombo> TiposCliente;
QList<TItemCombo> CondicoesPesquisa;
QStringList OpcoesPesquisa;

void CarregaCondicoesPesquisa()
{
    // The typed text replaces "<p>", so "abc" under the first entry becomes "abc%".
    CondicoesPesquisa = {
        {"Começando por: ", "<p>%"}, {"Terminando por: ", "%<p>"}, {"Contém: ", "%<p>%"},
        {"É igual a: ", "<p>"},      {"É maior que: ", "> <p>"},  {"É menor que: ", "< <p>"},
        {"Período de: ", "<i1>|<i2>"},
    };
}

void CarregaOpcoesPesquisa()
{
    OpcoesPesquisa = {"Contém: ", "É igual a: ", "Começando por: ", "Terminando por: "};
}

void CarregaPotenciaisCompra()
{
    PotenciaisCompra = {{"Alto", "A"}, {"Médio", "M"}, {"Baixo", "B"}};
}

void CarregaTemperaturas()
{
    Temperaturas = {{"Quente", "Q"}, {"Morno", "M"}, {"Frio", "F"}};
}

void CarregaTiposCliente()
{
    // This table is filled by appending, so without the clear a second call would double its eight
    // entries. Valor stays empty for all of them.
    TiposCliente.clear();
    for (const char* t : {"Agricultor", "Banco", "Cartório", "Fornecedor", "Frotista: ", "Outros", "Org. Governo",
                          "Prest. de Serviços"})
        TiposCliente.append({QString::fromUtf8(t), QString()});
}

void CarregaFormasAquisicao()
{
    FormasAquisicao = {{"À vista", "V"}, {"Consórcio", "C"}, {"Financiado", "F"}};
}

QString PastaExecutavel()
{
    // Needs the application object. The path usually ends without a separator, but the root folder
    // is "/" itself and must not get a second one.
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

QString ArquivoIni()
{
    return PastaExecutavel() + "Corvane.ini";
}

QString PastaTemp()
{
    // Concurrent first calls still create one folder. If creation failed, or once the folder was
    // released with the application object, the result is the system temporary folder, without a
    // new attempt.
    static std::once_flag once;
    static std::unique_ptr<QTemporaryDir> dir;
    std::call_once(once, [] {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/corvane-XXXXXX");
        // removed when the application object goes, while Qt is still up
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { dir.reset(); });
    });
    if (!dir || !dir->isValid())
        return QDir::tempPath() + '/';
    return dir->path() + '/';
}

void ForcaDiretorios(const QString& Caminho)
{
    QStringList levels;
    QString current;
    // "/a//b/c" yields the levels "/", "a/" and "b/": the doubled separator adds none and "c" has
    // no separator after it.
    for (const QChar c : Caminho) {
        current += c;
        if (c == '/') {
            // a lone separator is an empty level, except the root of an absolute path
            if (current != "/" || (levels.isEmpty() && Caminho.startsWith(QLatin1Char('/'))))
                levels.append(current);
            current.clear();
        }
    }
    QString path;
    for (int i = 0; i < levels.size() && i < 10; ++i) {
        path += levels[i];
        if (!QFileInfo(path).isDir())
            QDir().mkdir(path);
    }
}

QString FormataCampo(const QString& Texto, int Tipo)
{
    // Positions count from 1. Short text is cut without failing and the punctuation stays, so
    // "123" as type 1 gives "123-".
    const auto p = [&](int start, int length) { return Texto.mid(start - 1, length); };
    switch (Tipo) {
    case 0:
        return QStringLiteral("(%1)%2-%3").arg(p(1, 2), p(3, 4), p(7, 4));
    case 1:
        return QStringLiteral("%1-%2").arg(p(1, 5), p(6, 3));
    case 2:
        return QStringLiteral("%1.%2.%3-%4").arg(p(1, 3), p(4, 3), p(7, 3), p(10, 2));
    case 3:
        return QStringLiteral("%1.%2.%3/%4-%5").arg(p(1, 2), p(3, 3), p(6, 3), p(9, 4), p(13, 2));
    case 4:
        return QStringLiteral("(%1)%2-%3").arg(p(1, 2), p(3, 5), p(8, 4));
    default:
        return {};
    }
}

QString DiaSemanaExtenso(const QDate& Data)
{
    static const char* const nomes[] = {"SEGUNDA FEIRA", "TERÇA FEIRA", "QUARTA FEIRA", "QUINTA FEIRA",
                                        "SEXTA FEIRA",   "SÁBADO",      "DOMINGO"};
    // Qt counts from 1 for Monday to 7 for Sunday and gives 0 for an invalid date, which ends as
    // an empty text.
    const int d = Data.dayOfWeek();
    return d >= 1 && d <= 7 ? QString::fromUtf8(nomes[d - 1]) : QString();
}
