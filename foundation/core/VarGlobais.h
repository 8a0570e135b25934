#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// State of one program run, the fixed code tables of the drop-down lists, and path and text routines.

struct TItemCombo {
    QString Descricao; // text shown in a list
    QString Valor;     // code stored in the database
};

extern int gCodUsuario;
extern QString gNomeUsuario;
extern bool gAdministrador;
extern int gCodEmpresa;
extern bool gUsaPastaLocal;
extern QString gPastaFotos;      // with a trailing separator
extern QString gPastaMiniaturas; // gPastaFotos + "tbs/"
extern QString gSiteFotos;
extern QString gPastaBackup;
extern bool gControlaEstoque;

extern QList<TItemCombo> FormasAquisicao;
extern QList<TItemCombo> PotenciaisCompra;
extern QList<TItemCombo> Temperaturas;
extern QList<TItemCombo> TiposCliente;
extern QList<TItemCombo> CondicoesPesquisa; // "<p>" the typed text, "<i1>|<i2>" a range
extern QStringList OpcoesPesquisa;

void CarregaCondicoesPesquisa();
void CarregaOpcoesPesquisa();
void CarregaPotenciaisCompra();
void CarregaTemperaturas();
void CarregaTiposCliente();
void CarregaFormasAquisicao();

// Folder of the running program, with a trailing separator.
QString PastaExecutavel();
// "Corvane.ini" in the program folder.
QString ArquivoIni();
// A private temporary folder of this process (created on the first call, removed at exit), with a
// trailing separator; the same path on every call.
QString PastaTemp();

// Creates every missing level of a folder path. Levels end with a separator ("/" is the first level
// of an absolute path); text after the last separator is not a level; empty levels are skipped; at
// most the first 10 levels take part; a level that cannot be created is passed over.
void ForcaDiretorios(const QString& Caminho);

// Lays out stored digits: 0 phone "(%s)%s-%s", 1 CEP "%s-%s", 2 CPF "%s.%s.%s-%s",
// 3 CNPJ "%s.%s.%s/%s-%s", 4 mobile "(%s)%s-%s"; any other type gives an empty text.
QString FormataCampo(const QString& Texto, int Tipo);

// "DOMINGO", "SEGUNDA FEIRA", ... "SÁBADO".
QString DiaSemanaExtenso(const QDate& Data);
