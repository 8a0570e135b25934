/*
 * Builds the backup dialog and runs the job from it. The constructor lays out the widgets,
 * showEvent proposes the configured folder, and btnIniciarClick calls TdmBackup directly, so the
 * call does not return until the backup ends. Meanwhile the signals of TdmBackup feed the bar and
 * the label, and habilita locks the controls. The global FrmBackup points to the form created
 * last.
 */
#include "Backup.h"

#include "ConfiguracaoIni.h"
#include "FuncoesMensagem.h"
#include "VarGlobais.h"
#include "uDmBackup.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFrmBackup* FrmBackup = nullptr;

TFrmBackup::TFrmBackup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmBackup"));
    setWindowTitle(QStringLiteral("Utilitário de Backup"));
    // Closing the form also deletes it, so it must be created with new, and callers must not use
    // their pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    FrmBackup = this;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Caminho do Backup"), this));
    auto* linha = new QHBoxLayout;
    EdtCaminho = new QLineEdit(this);
    EdtCaminho->setObjectName(QStringLiteral("EdtCaminho"));
    btnPasta = new QPushButton(QStringLiteral("..."), this);
    btnPasta->setObjectName(QStringLiteral("btnPasta"));
    linha->addWidget(EdtCaminho);
    linha->addWidget(btnPasta);
    layout->addLayout(linha);

    rgTipoBackup = new QGroupBox(QStringLiteral("Tipo de Backup"), this);
    rgTipoBackup->setObjectName(QStringLiteral("rgTipoBackup"));
    auto* tipos = new QVBoxLayout(rgTipoBackup);
    // The ids given here, 0 for partial and 1 for total, are what btnIniciarClick reads through
    // checkedId(), so a change of id must be made in both places.
    grupoTipo = new QButtonGroup(this);
    auto* parcial = new QRadioButton(QStringLiteral("Parcial - Apenas banco de dados"), rgTipoBackup);
    auto* total = new QRadioButton(QStringLiteral("Total - Banco de dados e arquivo contidos na pasta DATA"), rgTipoBackup);
    parcial->setChecked(true);
    grupoTipo->addButton(parcial, 0);
    grupoTipo->addButton(total, 1);
    tipos->addWidget(parcial);
    tipos->addWidget(total);
    layout->addWidget(rgTipoBackup);

    lblProgresso = new QLabel(this);
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    ProgressoP = new QProgressBar(this);
    ProgressoP->setObjectName(QStringLiteral("ProgressoP"));
    lblProgresso->hide();
    ProgressoP->hide();
    layout->addWidget(lblProgresso);
    layout->addWidget(ProgressoP);

    auto* botoes = new QHBoxLayout;
    btnIniciar = new QPushButton(QStringLiteral("Iniciar"), this);
    btnIniciar->setObjectName(QStringLiteral("btnIniciar"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addStretch();
    botoes->addWidget(btnIniciar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    connect(btnPasta, &QPushButton::clicked, this, [this] {
        const QString pasta = QFileDialog::getExistingDirectory(this, QStringLiteral("Caminho do Backup"), EdtCaminho->text());
        // A cancelled folder dialog returns an empty string; the path already typed is then kept.
        if (!pasta.isEmpty())
            EdtCaminho->setText(pasta);
    });
    connect(btnIniciar, &QPushButton::clicked, this, [this] { btnIniciarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
}

TFrmBackup::~TFrmBackup()
{
    // A newer form may have taken over the global pointer, so only the form it still points to
    // clears it.
    if (FrmBackup == this)
        FrmBackup = nullptr;
}

void TFrmBackup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only an empty field gets the configured path, so text set before the form is shown survives.
    if (EdtCaminho->text().isEmpty())
        EdtCaminho->setText(ConfiguracaoIni(ArquivoIni()).UlBackup());
}

// The path becomes read-only instead of disabled, so its text can still be selected while the
// backup runs.
void TFrmBackup::habilita(bool sim)
{
    rgTipoBackup->setEnabled(sim);
    btnPasta->setEnabled(sim);
    btnIniciar->setEnabled(sim);
    btnFechar->setEnabled(sim);
    EdtCaminho->setReadOnly(!sim);
}

bool TFrmBackup::btnIniciarClick()
{
    TdmBackup backup(ArquivoIni());
    // The handlers pump the event loop because the backup holds this thread; without that the bar
    // and the label would not repaint. Pumping also delivers clicks, which is why habilita(false)
    // comes before the backup starts.
    connect(&backup, &TdmBackup::progresso, this, [this](int posicao, int maximo) {
        ProgressoP->setRange(0, maximo);
        ProgressoP->setValue(posicao);
        QCoreApplication::processEvents();
    });
    connect(&backup, &TdmBackup::situacao, this, [this](const QString& texto) {
        lblProgresso->setText(texto);
        QCoreApplication::processEvents();
    });
    lblProgresso->setText(QStringLiteral("Iniciando o backup..."));
    lblProgresso->show();
    // A range of 0 to 0 makes the bar show a busy animation until the first progresso signal
    // brings a real maximum.
    ProgressoP->setRange(0, 0);
    ProgressoP->show();
    habilita(false);
    const TTipoBackup tipo = grupoTipo->checkedId() == 1 ? TTipoBackup::bkTotal : TTipoBackup::bkParcial;
    const bool concluido = backup.ExecutarBackup(tipo, EdtCaminho->text(), false);
    ProgressoP->hide();
    lblProgresso->hide();
    if (concluido)
        Informa(QStringLiteral("Backup realizado com sucesso!"));
    habilita(true);
    EdtCaminho->setFocus();
    return concluido;
}
