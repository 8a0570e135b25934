/*
 * Shows the progress of work that keeps the caller's thread busy: each update moves the bar and
 * then pumps the event loop, so the window repaints although the caller has not returned to it.
 * Positions given as int or as byte counts meet in definePosicao, which clamps them and refreshes
 * the percentage. ConfiguraForm or FTPWorkBegin sets the range first, and FTPWork depends on the
 * divisor that FTPWorkBegin left in m_escala. Live windows are kept in a list, from which the
 * global pointer is recomputed on destruction.
 */
#include "AguardeProgresso.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

TFrmAguardeProgresso* FrmAguardeProgresso = nullptr;

namespace {
// Windows alive, oldest first; the global is the last one.
QList<TFrmAguardeProgresso*>& janelasVivas()
{
    static QList<TFrmAguardeProgresso*> lista;
    return lista;
}
} // namespace

TFrmAguardeProgresso::TFrmAguardeProgresso(const QString& DescEvento, int ProgMax, int ProgInit, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmAguardeProgresso"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(302, 62);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    pnlFundo = new QFrame(this);
    pnlFundo->setObjectName(QStringLiteral("pnlFundo"));
    pnlFundo->setFrameShape(QFrame::Box);
    pnlFundo->setStyleSheet(QStringLiteral(
        "#pnlFundo { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c8d7eb); }"));
    raiz->addWidget(pnlFundo);

    auto* layout = new QVBoxLayout(pnlFundo);
    layout->setContentsMargins(4, 4, 4, 4);
    lbSituacao = new QLabel(QStringLiteral("Situação"), pnlFundo);
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    lbSituacao->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbSituacao, 1);
    Progresso = new QProgressBar(pnlFundo);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Progresso->setTextVisible(true);
    Progresso->setAlignment(Qt::AlignCenter);
    layout->addWidget(Progresso);
    // The bar is public, so this keeps the percentage right when a caller sets its value directly.
    connect(Progresso, &QProgressBar::valueChanged, this, [this] { atualizaTexto(); });

    lbSituacao->setText(DescEvento);
    Progresso->setRange(0, std::max(0, ProgMax));
    definePosicao(ProgInit);

    janelasVivas().append(this);
    FrmAguardeProgresso = this;
}

TFrmAguardeProgresso::~TFrmAguardeProgresso()
{
    // Removal works at any position in the list: closing an older window leaves the global on the
    // newest one.
    janelasVivas().removeAll(this);
    FrmAguardeProgresso = janelasVivas().isEmpty() ? nullptr : janelasVivas().last();
}

void TFrmAguardeProgresso::ConfiguraForm(const QString& Caption, int ValorMaxBarra, int ValorMinBarra)
{
    m_escala = 1;
    lbSituacao->setText(Caption);
    Progresso->setRange(ValorMinBarra, std::max(ValorMinBarra, ValorMaxBarra));
    Progresso->setValue(Progresso->minimum());
    // Setting the value emits nothing when the bar already stands there, so the text is refreshed
    // explicitly for the new range.
    atualizaTexto();
}

void TFrmAguardeProgresso::AlimentaBarraProgresso(int Valor)
{
    definePosicao(Valor);
    QCoreApplication::processEvents();
}

void TFrmAguardeProgresso::IncrementaProgresso(int Valor)
{
    AlimentaBarraProgresso(Valor);
}

void TFrmAguardeProgresso::FTPWorkBegin(qint64 Total)
{
    Total = std::max<qint64>(0, Total);
    constexpr qint64 limite = std::numeric_limits<int>::max();
    // Adding 1 to the quotient keeps the scaled total within int: 5,000,000,000 bytes give 2 + 1 =
    // 3 and a bar maximum of 1,666,666,666. FTPWork must divide by the same number.
    m_escala = Total > limite ? Total / limite + 1 : 1;
    Progresso->setRange(0, int(Total / m_escala));
    Progresso->setValue(0);
    atualizaTexto();
}

void TFrmAguardeProgresso::FTPWork(qint64 Feito)
{
    definePosicao(Feito / m_escala);
    QCoreApplication::processEvents();
}

void TFrmAguardeProgresso::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect area = frameGeometry();
        area.moveCenter(tela->availableGeometry().center());
        move(area.topLeft());
    }
    QCoreApplication::processEvents();
}

void TFrmAguardeProgresso::definePosicao(qint64 valor)
{
    const qint64 v = std::clamp<qint64>(valor, Progresso->minimum(), Progresso->maximum());
    Progresso->setValue(int(v));
    atualizaTexto();
}

void TFrmAguardeProgresso::atualizaTexto()
{
    const double faixa = double(Progresso->maximum()) - Progresso->minimum();
    // The percentage is measured from the minimum: a range of 10 to 60 at 35 gives 25 * 100 / 50 =
    // 50%. An empty range shows 0% instead of dividing by zero.
    const double pct = faixa > 0 ? (Progresso->value() - Progresso->minimum()) * 100.0 / faixa : 0.0;
    Progresso->setFormat(QString::asprintf("%.0f%%", pct));
}
