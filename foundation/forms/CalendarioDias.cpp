/*
 * Keeps a continuous run of days on top of the single date that QCalendarWidget selects. The event
 * filter records whether Shift is held before the base class handles the click or key; the signals
 * that follow reach aoSelecionar, which restarts the run or stretches it from fAncora. fInicio
 * never lies after fFim, and paintCell reads both together with fMarcados to draw each day.
 */
#include "CalendarioDias.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

TCalendarioDias::TCalendarioDias(QWidget* parent)
    : QCalendarWidget(parent)
{
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setFirstDayOfWeek(Qt::Sunday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(true);
    fAncora = fInicio = fFim = selectedDate();
    connect(this, &QCalendarWidget::selectionChanged, this, &TCalendarioDias::aoSelecionar);
    connect(this, &QCalendarWidget::clicked, this, &TCalendarioDias::aoSelecionar); // the same day again
    // Clicks and keys arrive at the calendar's inner table and its viewport rather than at this
    // widget, so both are watched.
    if (auto* tabela = findChild<QTableView*>()) {
        tabela->installEventFilter(this);
        tabela->viewport()->installEventFilter(this);
    }
}

void TCalendarioDias::aoSelecionar()
{
    if (fDefinindo)
        return;
    const QDate dia = selectedDate();
    const QDate inicio = fInicio, fim = fFim;
    // The anchor does not move while stretching: from the 10th, Shift on the 7th gives 7 to 10,
    // and Shift on the 15th then gives 10 to 15.
    if (fEstende) {
        fInicio = std::min(fAncora, dia);
        fFim = std::max(fAncora, dia);
    } else {
        fAncora = fInicio = fFim = dia;
    }
    // One click on a new day can arrive through both connected signals; the second finds the run
    // unchanged and emits nothing.
    if (fInicio == inicio && fFim == fim)
        return;
    updateCells();
    emit diasSelecionadosAlterados();
}

bool TCalendarioDias::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        fEstende = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        fEstende = static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier;
        break;
    default:
        break;
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void TCalendarioDias::selecionaDias(const QDate& inicio, int dias)
{
    if (!inicio.isValid())
        return;
    // setSelectedDate emits selectionChanged at once. Without the flag, aoSelecionar would set the
    // run itself and send an extra notification before the real one.
    fDefinindo = true;
    setSelectedDate(inicio);
    setCurrentPage(inicio.year(), inicio.month());
    fDefinindo = false;
    fAncora = fInicio = inicio;
    // The first day counts: 3 days from 30 April end on 2 May. Zero or a negative count selects
    // just inicio.
    fFim = inicio.addDays(std::max(1, dias) - 1);
    updateCells();
    emit diasSelecionadosAlterados();
}

void TCalendarioDias::setDiasMarcados(QSet<QDate> dias)
{
    fMarcados = std::move(dias);
    updateCells();
}

void TCalendarioDias::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const bool naSelecao = date >= fInicio && date <= fFim;
    painter->save();
    if (naSelecao) {
        painter->fillRect(rect, palette().color(QPalette::Highlight));
    } else {
        // The base paintCell is not called, so unselected cells need their background filled here
        // too.
        painter->fillRect(rect, palette().color(QPalette::Base));
    }
    if (fMarcados.contains(date)) {
        const int lado = std::min(rect.width(), rect.height()) - 4;
        QRect circulo(0, 0, lado, lado);
        circulo.moveCenter(rect.center());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xFF, 0xE0, 0x40));
        painter->drawEllipse(circulo);
    }
    QFont f = font();
    f.setBold(date == QDate::currentDate());
    painter->setFont(f);
    const bool doMes = date.month() == monthShown() && date.year() == yearShown();
    // On a marked day the yellow circle covers the highlight behind the number, so the normal text
    // colour is kept even inside the run.
    QColor cor = naSelecao && !fMarcados.contains(date) ? palette().color(QPalette::HighlightedText)
                                                         : palette().color(QPalette::Text);
    // Days of the neighbouring months are greyed last, overriding the selection colour.
    if (!doMes)
        cor = palette().color(QPalette::Disabled, QPalette::Text);
    painter->setPen(cor);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
