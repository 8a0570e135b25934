#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QSet>

// A month calendar on which a run of days is selected: a click selects one day, Shift with a click
// or an arrow key stretches the run from the day first chosen. Marked days show a yellow circle.
// Day and month names follow the widget's locale (Portuguese of Brazil by default).
class TCalendarioDias : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TCalendarioDias(QWidget* parent = nullptr);

    QDate primeiroDiaSelecionado() const { return fInicio; }
    QDate ultimoDiaSelecionado() const { return fFim; }
    int diasSelecionados() const { return int(fInicio.daysTo(fFim)) + 1; }
    // Selects `dias` days from `inicio` (at least one); the page shows the first.
    void selecionaDias(const QDate& inicio, int dias);

    void setDiasMarcados(QSet<QDate> dias);
    bool marcado(const QDate& dia) const { return fMarcados.contains(dia); }

signals:
    // The run of selected days changed (by the user or by selecionaDias).
    void diasSelecionadosAlterados();

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aoSelecionar();
    QDate fAncora;
    QDate fInicio;
    QDate fFim;
    QSet<QDate> fMarcados;
    bool fDefinindo = false;
    bool fEstende = false; // Shift held on the last click or key
};
