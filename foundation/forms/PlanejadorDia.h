#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTime>
#include <functional>
#include <vector>

#include <QMenu>

// One item of the day planner: a span of time painted as a gradient box with a caption band.
struct TItemPlanejador {
    qint64 Chave = 0; // the caller's key
    int Id = 0;       // the caller's second code
    QDateTime Inicio;
    QDateTime Fim;
    QString Legenda; // caption band
    QString Texto;   // body, one line per "\n"
    QColor Cor, Cor2;               // body gradient, top to bottom
    QColor CorLegenda, CorLegenda2; // caption band gradient
};

// Cells of a day counted from 0 at midnight, each passoMinutos long (15 or 30).
namespace Planejador {
int CelulasPorDia(int passoMinutos);
// The start time of a cell; invalid outside the day.
QTime HoraDaCelula(int celula, int passoMinutos);
// The cell holding a time.
int CelulaDaHora(const QTime& hora, int passoMinutos);
} // namespace Planejador

// A day planner: one column per day side by side, a time ruler of cells, and the items painted from
// the list given (overlapping items share their column). It reads nothing but that list.
//
// Mouse: a click selects an item, a double click on an item or on a free cell signals it, the right
// button opens the caller's item menu on the item under it; the header's arrows page the days.
// Keyboard: the arrows move the cell cursor (and select the item under it; past the first or last
// day they page), Page Up/Down by a screen, Home/End to the day's first and last cell, Tab and
// Shift+Tab to the next and previous item, Enter acts as a double click, the menu key opens the
// item menu.
class TPlanejadorDia : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPlanejadorDia(QWidget* parent = nullptr);
    ~TPlanejadorDia() override;

    void setPassoMinutos(int minutos); // 15 or 30
    int passoMinutos() const { return fPasso; }
    void setPrimeiroDia(const QDate& dia);
    QDate primeiroDia() const { return fPrimeiroDia; }
    void setNumeroDias(int dias);
    int numeroDias() const { return fDias; }
    QDate ultimoDia() const { return fPrimeiroDia.addDays(fDias - 1); }

    // Replaces the items; the selection follows the item of the same key when there is one.
    void setItens(QList<TItemPlanejador> itens);
    const QList<TItemPlanejador>& itens() const { return fItens; }
    int itemSelecionado() const { return fSelecionado; }
    void selecionaItem(int indice); // -1 clears
    const TItemPlanejador* item(int indice) const;

    // The menu shown on an item (not owned); itemMenuAbrindo comes just before it opens.
    void setMenuItem(QMenu* menu);
    QMenu* menuItem() const { return fMenu; }
    // The hint of an item, asked when the mouse rests on it.
    void setDica(std::function<QString(int indice)> dica) { fDica = std::move(dica); }
    QString dicaDe(int indice) const;
    // The hint over a free cell (empty: none).
    void setDicaCelulaLivre(const QString& dica) { fDicaCelulaLivre = dica; }

    // Hit tests in viewport coordinates.
    int itemEm(const QPoint& pos) const;
    // The day and cell under a point; false over the header or the ruler.
    bool celulaEm(const QPoint& pos, QDate* dia, int* celula) const;
    QRect retanguloItem(int indice) const; // in the viewport, empty when not in view
    QRect retanguloCelula(const QDate& dia, int celula) const;

    // The cell cursor of the keyboard.
    QDate diaCursor() const { return fPrimeiroDia.addDays(fCursorDia); }
    int celulaCursor() const { return fCursorCelula; }
    void posicionaCursor(const QDate& dia, int celula);

    // Pages the days by numeroDias; emits navegou.
    void avanca();
    void recua();
    void rolaPara(const QTime& hora); // the time at the top of the view

    int alturaCelula() const { return fAlturaCelula; }

signals:
    void itemSelecionadoAlterado(int indice);
    void itemDuploClique(int indice);
    void celulaDuploClique(const QDateTime& inicio);
    void itemMenuAbrindo(int indice);
    void navegou(bool frente);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Posicao {
        int indice;
        int dia;        // column
        int inicioMin;  // minutes from the day's midnight
        int fimMin;
        int raia = 0;   // lane in its group of overlapping items
        int raias = 1;
    };
    void organiza();
    void atualizaBarra();
    int larguraDia() const;
    int topoConteudo() const; // y of midnight in the viewport
    QRect retanguloPosicao(const Posicao& p) const;
    void pinta(QPainter& p, const QRect& area);
    void pintaItem(QPainter& p, const Posicao& pos, const QRect& r);
    void moveCursor(int dDia, int dCelula);
    void selecionaNoCursor();
    void abreMenu(int indice, const QPoint& global);
    void duploClique(int indice, const QDate& dia, int celula);
    int proximoItem(int de, bool frente) const;
    int zonaNavegacao(const QPoint& pos) const; // -1 back arrow, 1 forward arrow, 0 none

    QList<TItemPlanejador> fItens;
    std::vector<Posicao> fPosicoes; // items in view, by column then start
    std::vector<int> fPosicaoDoItem; // item index -> fPosicoes index, -1 when not in view
    QDate fPrimeiroDia;
    int fDias = 1;
    int fPasso = 30;
    int fSelecionado = -1;
    int fCursorDia = 0;
    int fCursorCelula = 16;
    QPointer<QMenu> fMenu;
    std::function<QString(int)> fDica;
    QString fDicaCelulaLivre;
    int fAlturaCelula = 22;
    int fAlturaCabecalho = 24;
    int fLarguraRegua = 56;
};
