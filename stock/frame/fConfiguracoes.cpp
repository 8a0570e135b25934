/*
 * Lets the user pick a skin and the three default movement types, then saves them together. The
 * constructor builds the lists, the first showing opens them and fills in the stored values, and
 * "Gravar" passes the choices to GravaConfiguracoesEstoque.
 */
#include "fConfiguracoes.h"

#include "AcaoDataset.h"
#include "ConfiguracoesEstoque.h"
#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "ModuloDados.h"
#include "NovoWidget.h"
#include "Query.h"
#include "VarGlobais.h"
#include "uDMConexoes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace corvane::db;

TfrmConfiguracoes::TfrmConfiguracoes(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmConfiguracoes"));
    setWindowTitle(QStringLiteral("Configurações"));
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    cmbSkin = NovoWidget<QComboBox>(this, "cmbSkin");
    cmbSkin->addItems(SkinsEstoque());
    campos->addRow(QStringLiteral("Aparência"), cmbSkin);
    const QSqlDatabase db = dmConexoes->MyConnection1();
    // Builds one look-up row: a query limited to one operation code, a combo that stores the
    // type's code and shows its description, and the form label. The operation is pasted into the
    // SQL text, so it must stay a fixed literal like the three passed below.
    const auto lista = [&](const char* nome, const char* operacao, const QString& rotulo) {
        Query* q = NovaConsulta(this, db, nome,
                                QStringLiteral("SELECT codtipoMovEstoque, descricao FROM TABESTTIPOSMOVESTOQUE "
                                               "WHERE operacao = '%1' ORDER BY descricao")
                                    .arg(QLatin1String(operacao)));
        q->setReadOnly(true);
        auto* combo = repLookupComboDef(this);
        combo->setLista(q, QStringLiteral("codtipoMovEstoque"), QStringLiteral("descricao"));
        campos->addRow(rotulo, combo);
        return combo;
    };
    cmbMovReserva = lista("qryMovReserva", "R", QStringLiteral("Operação padrão de reserva de estoque"));
    cmbMovReserva->setObjectName(QStringLiteral("cmbMovReserva"));
    cmbMovEntrada = lista("qryMovEntrada", "+", QStringLiteral("Operação padrão de entrada de estoque"));
    cmbMovEntrada->setObjectName(QStringLiteral("cmbMovEntrada"));
    cmbMovSaida = lista("qryMovSaida", "-", QStringLiteral("Operação padrão de saída de estoque"));
    cmbMovSaida->setObjectName(QStringLiteral("cmbMovSaida"));
    layout->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    btnGravar = NovoWidget<QPushButton>(this, "btnGravar");
    btnGravar->setText(QStringLiteral("Gravar configurações"));
    btnCancelar = NovoWidget<QPushButton>(this, "btnCancelar");
    btnCancelar->setText(QStringLiteral("Cancelar"));
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnGravar, &QPushButton::clicked, this, &TfrmConfiguracoes::btnGravarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads on the first showing only; hiding and showing the same dialog again keeps what is on
// screen.
void TfrmConfiguracoes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (fCarregado)
        return;
    // Set before the load, so a load that fails is not tried again by this instance.
    fCarregado = true;
    ExecutaAcaoDataset([this] {
        for (TLookupCombo* c : {cmbMovReserva, cmbMovEntrada, cmbMovSaida})
            c->lista()->open();
        const TConfiguracoesEstoque v = LeConfiguracoesEstoque(gCodUsuario);
        // findText gives -1 for an empty or unknown skin, which leaves the combo without a
        // selection. Saving then writes an empty name.
        cmbSkin->setCurrentIndex(cmbSkin->findText(v.Skin));
        // 0 means no default and becomes a null value here; on saving, a null value turns back
        // into 0 through toInt().
        cmbMovReserva->setValor(v.MovReserva ? QVariant(v.MovReserva) : QVariant());
        cmbMovEntrada->setValor(v.MovEntrada ? QVariant(v.MovEntrada) : QVariant());
        cmbMovSaida->setValor(v.MovSaida ? QVariant(v.MovSaida) : QVariant());
    });
}

// Answering no skips the save and closes the dialog, so an accepted result does not prove that
// anything was written.
void TfrmConfiguracoes::btnGravarClick()
{
    if (Confirma(QStringLiteral("Deseja salvar as configurações atuais?"))) {
        TConfiguracoesEstoque v;
        v.Skin = cmbSkin->currentText();
        v.MovReserva = cmbMovReserva->valor().toInt();
        v.MovEntrada = cmbMovEntrada->valor().toInt();
        v.MovSaida = cmbMovSaida->valor().toInt();
        // A failed save returns here and leaves the dialog open with the choices intact.
        if (!ExecutaAcaoDataset([&] { GravaConfiguracoesEstoque(gCodUsuario, v); }))
            return;
    }
    accept();
}
