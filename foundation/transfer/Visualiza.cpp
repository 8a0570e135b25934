/*
 * Shows one picture in a dialog, either just to look at or with a description field and buttons to
 * record it. CarregarImagem chooses the mode, fetches the picture if needed and keeps it in
 * m_imagem; mostra then draws from that full-size image whenever the fit option changes or a
 * fitted window is resized. VisualizaFoto opens a non-modal viewer that frees itself on closing,
 * while in recording mode the window stays alive so that its owner can read Observacoes.
 */
#include "Visualiza.h"

#include "ConversaoImagem.h"
#include "FuncoesMensagem.h"
#include "FuncoesQueryFotos.h"
#include "VarGlobais.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The latest viewer opened by VisualizaFoto; it turns null by itself when that window is deleted.
QPointer<TFrmVisualiza> FrmVisualiza;

namespace {
constexpr int TamanhoObservacoes = 45; // TABCLIENTEDOCSCAN.DESDOC
}

TFrmVisualiza::TFrmVisualiza(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmVisualiza"));
    setWindowTitle(QStringLiteral("Visualização de Fotos"));
    auto* layout = new QVBoxLayout(this);

    sbImagem = new QScrollArea(this);
    sbImagem->setObjectName(QStringLiteral("sbImagem"));
    sbImagem->setAlignment(Qt::AlignCenter);
    imgFoto = new QLabel;
    imgFoto->setObjectName(QStringLiteral("imgFoto"));
    imgFoto->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the label, which is why it was created without a parent.
    sbImagem->setWidget(imgFoto);
    layout->addWidget(sbImagem, 1);

    pnlGravar = new QFrame(this);
    pnlGravar->setObjectName(QStringLiteral("pnlGravar"));
    auto* gravar = new QVBoxLayout(pnlGravar);
    gravar->setContentsMargins(0, 0, 0, 0);
    gravar->addWidget(new QLabel(QStringLiteral("Observações: "), pnlGravar));
    memObservacoes = new QPlainTextEdit(pnlGravar);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    memObservacoes->setMaximumHeight(70);
    gravar->addWidget(memObservacoes);
    layout->addWidget(pnlGravar);

    auto* botoes = new QHBoxLayout;
    chkAjustar = new QCheckBox(QStringLiteral("Ajustar à tela"), this);
    chkAjustar->setObjectName(QStringLiteral("chkAjustar"));
    botoes->addWidget(chkAjustar);
    botoes->addStretch();
    btnGravar = new QPushButton(QStringLiteral("Gravar imagem"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    connect(btnGravar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(chkAjustar, &QCheckBox::toggled, this, [this] { mostra(); });
    // the description goes to a 45-character column
    connect(memObservacoes, &QPlainTextEdit::textChanged, this, [this] {
        const QString texto = memObservacoes->toPlainText();
        // Pasting 50 characters leaves the first 45. setPlainText fires textChanged again, but
        // that nested run finds the length within the limit and ends. It also puts the cursor at
        // the start, hence the move to the end.
        if (texto.size() > TamanhoObservacoes) {
            memObservacoes->setPlainText(texto.left(TamanhoObservacoes));
            memObservacoes->moveCursor(QTextCursor::End);
        }
    });
    // The size the window takes when the user leaves the maximized state.
    resize(900, 700);
    setWindowState(Qt::WindowMaximized);
}

// An empty Foto keeps the picture already loaded and only applies the new mode; the result is
// false if there is none. When loading fails the user is warned and m_imagem keeps its earlier
// content.
bool TFrmVisualiza::CarregarImagem(const QString& Foto, bool Ajusta, bool Gravar)
{
    m_gravar = Gravar;
    pnlGravar->setVisible(Gravar);
    btnGravar->setVisible(Gravar);
    btnCancelar->setVisible(Gravar);
    btnFechar->setVisible(!Gravar);

    if (!Foto.isEmpty()) {
        QString arquivo = Foto;
        // a stored name of a server installation is fetched; a file at hand is shown as it is
        if (!gUsaPastaLocal && !QFileInfo(Foto).isFile()) {
            const QStringList baixados = BaixarArquivosSegundoPlano({Foto}, QStringLiteral("F"));
            // value(0) gives an empty string for a picture that did not arrive, which leads to the
            // warning below.
            arquivo = baixados.value(0);
        }
        const QImage imagem = arquivo.isEmpty() ? QImage() : CarregaImagem(arquivo);
        if (imagem.isNull()) {
            Aviso(QStringLiteral("Não foi possível carregar a imagem"));
            return false;
        }
        m_imagem = imagem;
    }
    // Setting the box would otherwise draw through its toggled signal. Since that signal comes
    // only on a change of state, the drawing is done explicitly, once, with the signal blocked.
    const QSignalBlocker bloqueio(chkAjustar);
    chkAjustar->setChecked(Ajusta);
    mostra();
    return !m_imagem.isNull();
}

QString TFrmVisualiza::Observacoes() const
{
    return memObservacoes->toPlainText();
}

// The picture is scaled from m_imagem and not from the shown pixmap, so repeated resizing does not
// wear it down. Fitting also enlarges: 400 × 300 in a 1200 × 600 area becomes 800 × 600.
void TFrmVisualiza::mostra()
{
    if (m_imagem.isNull()) {
        imgFoto->clear();
        return;
    }
    const QSize area = sbImagem->viewport()->size();
    // Both sides must be strictly smaller than the area. The label then fills the area and centres
    // the picture; otherwise it takes the picture's own size and scrolls.
    const bool menor = m_imagem.width() < area.width() && m_imagem.height() < area.height();
    if (chkAjustar->isChecked()) {
        // proportional, filling the window
        sbImagem->setWidgetResizable(true);
        imgFoto->setPixmap(QPixmap::fromImage(m_imagem.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else if (menor) {
        sbImagem->setWidgetResizable(true);
        imgFoto->setPixmap(QPixmap::fromImage(m_imagem));
    } else {
        // natural size from the origin, scrollable
        sbImagem->setWidgetResizable(false);
        imgFoto->setPixmap(QPixmap::fromImage(m_imagem));
        // With the resizable mode off, the scroll area leaves the label's size alone, so it has to
        // be set here.
        imgFoto->resize(m_imagem.size());
        sbImagem->ensureVisible(0, 0);
    }
}

// The fitted pixmap was made for the previous area and has to be made again.
void TFrmVisualiza::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (chkAjustar->isChecked())
        mostra();
}

// deleteLater waits until the event has been handled. Recording and modal windows are left to
// their owner, who may still need the description.
void TFrmVisualiza::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (!m_gravar && !isModal())
        deleteLater();
}

// A viewer still open from an earlier call stays on screen and frees itself when closed; the
// global just moves on to the new one. A failed load deletes the window before it is ever shown,
// which also clears the pointer.
void VisualizaFoto(const QString& Foto)
{
    FrmVisualiza = new TFrmVisualiza;
    if (!FrmVisualiza->CarregarImagem(Foto, false, false)) {
        delete FrmVisualiza.data();
        return;
    }
    FrmVisualiza->show();
}
