/*
 * Builds two sets of editors for a form, the coordinates of a place and the quick data of a
 * customer, and binds each set to its dataset through a TVinculoCampos. montaDadosCliente has to
 * run before grupoDadosCliente, which only arranges the editors the former created. While laying
 * out the rows, grupoDadosCliente fills fRotulosCliente, the list pintaCamposEmBranco walks to
 * colour the labels. In the same way montaCoordenadas fills fLocalizacao, which
 * HabilitaLocalizacao switches on or off as a whole.
 */
#include "EditoresVisita.h"

#include "EditoresPadrao.h"
#include "MemTable.h"
#include "NovoWidget.h"
#include "Query.h"
#include "VinculoCampos.h"
#include "dmConsGerais.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using corvane::db::Field;
using corvane::db::Query;

namespace {

QLabel* rotulo(QWidget* pai, const QByteArray& nome, const QString& texto)
{
    auto* l = NovoWidget<QLabel>(pai, nome.constData());
    l->setText(texto);
    return l;
}

// The maximum length also picks the width: the two-character degrees and minutes get 40 pixels,
// the ten-character seconds get 70.
QLineEdit* coordenada(QWidget* pai, const char* nome, int largura)
{
    auto* e = NovoWidget<QLineEdit>(pai, nome);
    e->setMaxLength(largura);
    e->setFixedWidth(largura > 2 ? 70 : 40);
    return e;
}

} // namespace

// Starts from the label's own palette and replaces only the text colour, so its other colours stay
// as they are.
void TEditoresVisita::ColorirLabel(bool IsNull, QLabel* ALabel)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, IsNull ? Qt::red : Qt::black);
    ALabel->setPalette(p);
}

// The widgets are created under grpCoordenadas, while the binding is handed dono. Until this has
// run, fVinculoLocal is null and HabilitaLocalizacao has no coordinate widget to act on.
void TEditoresVisita::montaCoordenadas(QWidget* dono, Query* propriedades)
{
    grpCoordenadas = NovoWidget<QGroupBox>(dono, "grpCoordenadas");
    grpCoordenadas->setTitle(QStringLiteral("Coordenadas"));
    cmbLatPos = NovoWidget<QComboBox>(grpCoordenadas, "cmbLatPos");
    cmbLatPos->addItems({QString(), QStringLiteral("N"), QStringLiteral("S")});
    edtLatGrau = coordenada(grpCoordenadas, "edtLatGrau", 2);
    edtLatMin = coordenada(grpCoordenadas, "edtLatMin", 2);
    edtLatSec = coordenada(grpCoordenadas, "edtLatSec", 10);
    cmbLongPos = NovoWidget<QComboBox>(grpCoordenadas, "cmbLongPos");
    cmbLongPos->addItems({QString(), QStringLiteral("W"), QStringLiteral("E")});
    edtLongGrau = coordenada(grpCoordenadas, "edtLongGrau", 2);
    edtLongMin = coordenada(grpCoordenadas, "edtLongMin", 2);
    edtLongSec = coordenada(grpCoordenadas, "edtLongSec", 10);
    auto* coord = new QGridLayout(grpCoordenadas);
    // Builds one line of the grid and derives the label names from the prefix: "Lat" gives lblLat,
    // lblLatPos, lblLatGrau, lblLatMin and lblLatSec.
    const auto linha = [&](int l, const QByteArray& p, const QString& titulo, QComboBox* pos, QLineEdit* grau,
                           QLineEdit* min, QLineEdit* sec) {
        QLabel* rotulos[] = {rotulo(grpCoordenadas, "lbl" + p, titulo),
                             rotulo(grpCoordenadas, "lbl" + p + "Pos", QStringLiteral("Pos.")),
                             rotulo(grpCoordenadas, "lbl" + p + "Grau", QStringLiteral("Graus")),
                             rotulo(grpCoordenadas, "lbl" + p + "Min", QStringLiteral("Min.")),
                             rotulo(grpCoordenadas, "lbl" + p + "Sec", QStringLiteral("Seg."))};
        // Each editor follows its own label, so the nine widgets take columns 0 to 8, with the
        // degrees in column 4. Both lines use the same order, which keeps latitude and longitude
        // aligned.
        QWidget* colunas[] = {rotulos[0], rotulos[1], pos, rotulos[2], grau, rotulos[3], min, rotulos[4], sec};
        for (int c = 0; c < int(std::size(colunas)); ++c)
            coord->addWidget(colunas[c], l, c);
        // The labels join the list too, so they are greyed together with their editors.
        for (QLabel* r : rotulos)
            fLocalizacao << r;
        fLocalizacao << pos << grau << min << sec;
    };
    linha(0, "Lat", QStringLiteral("Latitude"), cmbLatPos, edtLatGrau, edtLatMin, edtLatSec);
    linha(1, "Long", QStringLiteral("Longitude"), cmbLongPos, edtLongGrau, edtLongMin, edtLongSec);

    fVinculoLocal = new TVinculoCampos(propriedades, dono);
    const std::pair<QWidget*, const char*> campos[] = {
        {cmbLatPos, "LATPOS"},   {edtLatGrau, "LATGRAU"},   {edtLatMin, "LATMIN"},   {edtLatSec, "LATSEC"},
        {cmbLongPos, "LONGPOS"}, {edtLongGrau, "LONGGRAU"}, {edtLongMin, "LONGMIN"}, {edtLongSec, "LONGSEC"}};
    for (const auto& [editor, campo] : campos)
        fVinculoLocal->vincula(editor, QString::fromLatin1(campo));
}

// Creates and binds the editors but gives them no layout; they stay loose children of dono until
// grupoDadosCliente places them.
void TEditoresVisita::montaDadosCliente(QWidget* dono, Query* cliente, int alturaObservacoes)
{
    cmbPotencial = NovoWidget<TLookupCombo>(dono, "cmbPotencial");
    edtFone = NovoWidget<QLineEdit>(dono, "edtFone");
    edtCelular = NovoWidget<QLineEdit>(dono, "edtCelular");
    for (QLineEdit* e : {edtFone, edtCelular})
        e->setMaxLength(15);
    edtDataNasc = NovoWidget<QLineEdit>(dono, "edtDataNasc");
    edtDataNasc->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    cmbMarcaFid = NovoWidget<TLookupCombo>(dono, "cmbMarcaFid");
    edtProximaVisita = NovoWidget<QLineEdit>(dono, "edtProximaVisita");
    edtEmail = NovoWidget<QLineEdit>(dono, "edtEmail");
    edtEmail->setMaxLength(50);
    memObservacoes = NovoWidget<QPlainTextEdit>(dono, "memObservacoes");
    memObservacoes->setMaximumHeight(alturaObservacoes);
    cmbFichaLimpa = NovoWidget<QComboBox>(dono, "cmbFichaLimpa");
    cmbClienteEfet = NovoWidget<QComboBox>(dono, "cmbClienteEfet");
    // The empty first entry stands beside S and N so that an unanswered question can be shown as
    // such.
    for (QComboBox* c : {cmbFichaLimpa, cmbClienteEfet})
        c->addItems({QString(), QStringLiteral("S"), QStringLiteral("N")});
    // Without dmConsultasGerais the two lookups are still created and bound, but get no list to
    // choose from.
    if (dmConsultasGerais) {
        cmbPotencial->setLista(dmConsultasGerais->memPotencial, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
        cmbMarcaFid->setLista(dmConsultasGerais->QMarcas, QStringLiteral("ID"), QStringLiteral("MARCA"));
    }

    fVinculoCliente = new TVinculoCampos(cliente, dono);
    const std::pair<QWidget*, const char*> campos[] = {
        {cmbPotencial, "POTENCIAL"},         {edtFone, "FONECOBCLI"},    {edtCelular, "CELCOBCLI"},
        {edtDataNasc, "DATANASC"},           {cmbMarcaFid, "IDMARCAFID"}, {edtProximaVisita, "PROXIMAVISITA"},
        {edtEmail, "EMAILCOBCLI"},           {memObservacoes, "OBSERVACOES"}, {cmbFichaLimpa, "FICHALIMPA"},
        {cmbClienteEfet, "CLIENTEEFET"}};
    for (const auto& [editor, campo] : campos)
        fVinculoCliente->vincula(editor, QString::fromLatin1(campo));
}

// Reads the editor pointers set by montaDadosCliente, which are null before it. Adding them to
// this layout moves them from dono into grpCliente.
QGroupBox* TEditoresVisita::grupoDadosCliente(QWidget* dono, QFormLayout** linhas)
{
    auto* grpCliente = NovoWidget<QGroupBox>(dono, "grpCliente");
    grpCliente->setTitle(QStringLiteral("Dados do Cliente"));
    auto* direita = new QFormLayout(grpCliente);
    struct Linha {
        const char* nome;
        const char* texto;
        QWidget* editor;
        const char* campo; // null: never painted as empty
    };
    const Linha linhasCliente[] = {
        {"lblPotencial", "Potencial", cmbPotencial, "POTENCIAL"},
        {"lblFone", "Telefone", edtFone, "FONECOBCLI"},
        {"lblCelular", "Celular", edtCelular, "CELCOBCLI"},
        {"lblDataNasc", "Data de Nascimento", edtDataNasc, "DATANASC"},
        {"lblMarcaFid", "Fidelizado à Marca", cmbMarcaFid, "IDMARCAFID"},
        {"lblProximaVisita", "Intervalo entre visitas (dias)", edtProximaVisita, "PROXIMAVISITA"},
        {"lblEmail", "E-mail", edtEmail, "EMAILCOBCLI"},
        {"lblObservacoes", "Observações", memObservacoes, "OBSERVACOES"},
        {"lblFichaLimpa", "Ficha limpa?", cmbFichaLimpa, nullptr},
        {"lblClienteEfet", "Já é cliente", cmbClienteEfet, nullptr},
    };
    for (const Linha& l : linhasCliente) {
        QLabel* r = rotulo(grpCliente, l.nome, QString::fromUtf8(l.texto));
        direita->addRow(r, l.editor);
        // The list keeps the bare pointer to the field name, which stays valid because the names
        // are string literals. A second call would append a second set of labels.
        if (l.campo)
            fRotulosCliente.append({r, l.campo});
    }
    *linhas = direita;
    return grpCliente;
}

void TEditoresVisita::pintaCamposEmBranco(const Query& c)
{
    // A closed or empty dataset has no customer to judge, so the loop then paints the labels black
    // instead of marking them all as blank.
    const bool temLinha = c.active() && !c.isEmpty();
    for (const auto& [rotuloCampo, campo] : std::as_const(fRotulosCliente)) {
        const Field* f = temLinha ? c.findField(QString::fromLatin1(campo)) : nullptr;
        // With a row present, a field the query does not have counts as blank, and so does text
        // made of spaces: "   " trims to nothing and turns the label red.
        ColorirLabel(temLinha && (!f || f->isNull() || f->asString().trimmed().isEmpty()), rotuloCampo);
    }
}

void TEditoresVisita::HabilitaLocalizacao(bool Habilita)
{
    for (QWidget* w : std::as_const(fLocalizacao))
        w->setEnabled(Habilita);
}
