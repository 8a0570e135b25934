/*
 * Draws a planner with one column per day and one row per time step, and handles its mouse and
 * keyboard input. Changes of items, first day or day count run organiza, which computes fPosicoes,
 * the sorted boxes of the items in view, and fPosicaoDoItem, the way back from an item's index to
 * its box. Painting, hit tests and Tab order read these two. The selection is an index into
 * fItens, while the cursor is a separate day and cell. User actions leave as signals; the items
 * themselves are not changed here.
 */
#include "PlanejadorDia.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kMinutosDia = 24 * 60;
constexpr int kLarguraSeta = 22;
// In milliseconds, as QToolTip::showText takes it.
constexpr int kDuracaoDica = 60000;

const QColor kSelecionado(0xF9, 0xCC, 0x81);
const QColor kSelecionado2(0xFA, 0xB3, 0x5E);

int minutosDe(const QTime& t)
{
    return t.hour() * 60 + t.minute();
}

} // namespace

int Planejador::CelulasPorDia(int passoMinutos)
{
    // A step of 30 gives 48 cells and 15 gives 96. A step of zero or less gives 0, which also
    // avoids the division.
    return passoMinutos > 0 ? kMinutosDia / passoMinutos : 0;
}

// The start time of a cell: cell 17 with a step of 30 is minute 510, so 08:30. Outside the day the
// result is an invalid QTime.
QTime Planejador::HoraDaCelula(int celula, int passoMinutos)
{
    if (passoMinutos <= 0 || celula < 0 || celula >= CelulasPorDia(passoMinutos))
        return {};
    const int minutos = celula * passoMinutos;
    return QTime(minutos / 60, minutos % 60);
}

int Planejador::CelulaDaHora(const QTime& hora, int passoMinutos)
{
    if (!hora.isValid() || passoMinutos <= 0)
        return 0;
    // Rounds down to the cell holding the time: 08:45 is minute 525, which with a step of 30 is
    // cell 17, starting at 08:30.
    return minutosDe(hora) / passoMinutos;
}

TPlanejadorDia::TPlanejadorDia(QWidget* parent)
    : QAbstractScrollArea(parent)
    , fPrimeiroDia(QDate::currentDate())
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tells Qt not to clear the viewport before painting, so pinta must cover every pixel; it
    // begins by filling the whole area.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    const int linha = fontMetrics().height();
    // Cell height, header height and ruler width are pixels taken from the font. The cell height
    // is a divisor in the scrolling and hit-test code and must stay above zero.
    fAlturaCelula = linha * 2;
    fAlturaCabecalho = linha + 10;
    fLarguraRegua = fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 16;
    atualizaBarra();
}

TPlanejadorDia::~TPlanejadorDia() = default;

// Steps other than 15 and 30 become 30. The top row and the cursor are carried over as minutes, so
// the view stays at the same time: with a step of 30, top cell 16 is minute 480, which becomes
// cell 32 with a step of 15. Both must be read before fPasso changes.
void TPlanejadorDia::setPassoMinutos(int minutos)
{
    if (minutos != 15 && minutos != 30)
        minutos = 30;
    if (minutos == fPasso)
        return;
    const int minutoTopo = (verticalScrollBar()->value() / fAlturaCelula) * fPasso;
    const int minutoCursor = fCursorCelula * fPasso;
    fPasso = minutos;
    fCursorCelula = minutoCursor / fPasso;
    // The new range has to be set before the value; going from 30 to 15 doubles the content, and
    // the old range would cut the new position off.
    atualizaBarra();
    verticalScrollBar()->setValue(minutoTopo / fPasso * fAlturaCelula);
    viewport()->update();
}

void TPlanejadorDia::setPrimeiroDia(const QDate& dia)
{
    if (!dia.isValid() || dia == fPrimeiroDia)
        return;
    fPrimeiroDia = dia;
    organiza();
}

void TPlanejadorDia::setNumeroDias(int dias)
{
    // fDias divides the width in larguraDia, so it never falls below 1.
    dias = std::max(1, dias);
    if (dias == fDias)
        return;
    fDias = dias;
    // The cursor must stay on a shown day when the count shrinks.
    fCursorDia = std::min(fCursorDia, fDias - 1);
    organiza();
}

// Replaces the items and keeps the selection on the one with the same Chave, the first if several
// share it, provided it lies in the days shown. The signal reports indexes: an item that moves
// from index 2 to 0 is announced as 0.
void TPlanejadorDia::setItens(QList<TItemPlanejador> itens)
{
    const int antigo = fSelecionado;
    const qint64 chave = antigo >= 0 && antigo < fItens.size() ? fItens.at(antigo).Chave : 0;
    fItens = std::move(itens);
    // Cleared before organiza, so that it does not test the old index against the new list or send
    // a signal of its own; one signal at most follows below.
    fSelecionado = -1;
    organiza();
    if (antigo >= 0)
        for (int i = 0; i < fItens.size(); ++i)
            if (fItens.at(i).Chave == chave) {
                fSelecionado = fPosicaoDoItem[size_t(i)] >= 0 ? i : -1;
                break;
            }
    if (fSelecionado != antigo)
        emit itemSelecionadoAlterado(fSelecionado);
}

const TItemPlanejador* TPlanejadorDia::item(int indice) const
{
    // The pointer leads into fItens and must not be kept past the next setItens.
    return indice >= 0 && indice < fItens.size() ? &fItens.at(indice) : nullptr;
}

// An index out of range, or of an item outside the days shown, clears the selection. So a selected
// item always has an entry in fPosicoes, which keyPressEvent relies on when it looks the position
// up unchecked. Selecting the same index again sends no signal.
void TPlanejadorDia::selecionaItem(int indice)
{
    if (indice < -1 || indice >= fItens.size() || (indice >= 0 && fPosicaoDoItem[size_t(indice)] < 0))
        indice = -1;
    if (indice == fSelecionado)
        return;
    fSelecionado = indice;
    viewport()->update();
    emit itemSelecionadoAlterado(indice);
}

void TPlanejadorDia::setMenuItem(QMenu* menu)
{
    fMenu = menu;
}

QString TPlanejadorDia::dicaDe(int indice) const
{
    return fDica && item(indice) ? fDica(indice) : QString();
}

// ---- layout ----

void TPlanejadorDia::organiza()
{
    // Rebuilds the boxes in three steps: collect the visible items as minutes of their day, sort
    // them, then share out lanes among overlapping ones. Items without a valid start or outside
    // the days shown keep -1 in fPosicaoDoItem.
    fPosicoes.clear();
    fPosicaoDoItem.assign(size_t(fItens.size()), -1);
    for (int i = 0; i < fItens.size(); ++i) {
        const TItemPlanejador& it = fItens.at(i);
        if (!it.Inicio.isValid())
            continue;
        const qint64 dia = fPrimeiroDia.daysTo(it.Inicio.date());
        if (dia < 0 || dia >= fDias)
            continue;
        const int inicio = minutosDe(it.Inicio.time());
        // An item ending on a later day is cut at midnight, minute 1440, and shown on its starting
        // day alone. Without a valid end it starts out with no length.
        int fim = it.Fim.isValid() && it.Fim.date() > it.Inicio.date() ? kMinutosDia
                  : it.Fim.isValid()                                   ? minutosDe(it.Fim.time())
                                                                       : inicio;
        // Gives an item without length one step, so there is something to see and click. A start
        // at 23:50 with a step of 30 ends at 1440 and not at 1460.
        if (fim <= inicio)
            fim = std::min(kMinutosDia, inicio + fPasso);
        fPosicoes.push_back({i, int(dia), inicio, fim});
    }
    // The lane pass below needs day and start order. Of two items starting together the longer
    // comes first and gets the lane further left; the index settles the remaining ties, as
    // std::sort does not keep equal elements in order.
    std::sort(fPosicoes.begin(), fPosicoes.end(), [](const Posicao& a, const Posicao& b) {
        if (a.dia != b.dia)
            return a.dia < b.dia;
        if (a.inicioMin != b.inicioMin)
            return a.inicioMin < b.inicioMin;
        if (a.fimMin != b.fimMin)
            return a.fimMin > b.fimMin;
        return a.indice < b.indice;
    });

    // Overlapping items of a day form a group whose members share the column in lanes.
    size_t inicioGrupo = 0;
    // Holds the end minute of the last item in each lane of the current group. Example:
    // 08:00-10:00 takes lane 0, 08:30-09:00 opens lane 1, and 09:15-11:00 reuses lane 1, which is
    // free since 09:00. An item at 11:00 starts a new group, so the first three share two lanes
    // and this one has the full width.
    std::vector<int> fimRaia;
    int fimGrupo = -1;
    int diaGrupo = -1;
    // The lane count is known only when the group is complete, so it is written back to all its
    // members here.
    auto fechaGrupo = [&](size_t ate) {
        for (size_t k = inicioGrupo; k < ate; ++k)
            fPosicoes[k].raias = int(fimRaia.size());
        fimRaia.clear();
        inicioGrupo = ate;
    };
    for (size_t k = 0; k < fPosicoes.size(); ++k) {
        Posicao& p = fPosicoes[k];
        // With the starts in order, an item beginning at or after the latest end so far cannot
        // overlap the group, nor can any later one of that day. The first item always gets here,
        // because diaGrupo starts at -1.
        if (p.dia != diaGrupo || p.inicioMin >= fimGrupo) {
            fechaGrupo(k);
            diaGrupo = p.dia;
            fimGrupo = -1;
        }
        auto livre = std::find_if(fimRaia.begin(), fimRaia.end(), [&](int f) { return f <= p.inicioMin; });
        if (livre == fimRaia.end()) {
            p.raia = int(fimRaia.size());
            fimRaia.push_back(p.fimMin);
        } else {
            p.raia = int(livre - fimRaia.begin());
            *livre = p.fimMin;
        }
        fimGrupo = std::max(fimGrupo, p.fimMin);
    }
    // No following item closes the last group, and retanguloPosicao divides by the raias set here.
    fechaGrupo(fPosicoes.size());
    for (size_t k = 0; k < fPosicoes.size(); ++k)
        fPosicaoDoItem[size_t(fPosicoes[k].indice)] = int(k);

    // Paging or showing fewer days can take the selected item out of view, and the selection goes
    // with it.
    if (fSelecionado >= 0 && (fSelecionado >= fItens.size() || fPosicaoDoItem[size_t(fSelecionado)] < 0)) {
        fSelecionado = -1;
        emit itemSelecionadoAlterado(-1);
    }
    viewport()->update();
}

// The bar counts pixels of the rows below the header: 48 cells of 32 pixels are 1536, and with 400
// visible the range is 0 to 1136. Call it again whenever the step or the viewport size changes.
void TPlanejadorDia::atualizaBarra()
{
    const int total = Planejador::CelulasPorDia(fPasso) * fAlturaCelula;
    const int visivel = std::max(0, viewport()->height() - fAlturaCabecalho);
    verticalScrollBar()->setRange(0, std::max(0, total - visivel));
    verticalScrollBar()->setPageStep(std::max(fAlturaCelula, visivel));
    verticalScrollBar()->setSingleStep(fAlturaCelula);
}

int TPlanejadorDia::larguraDia() const
{
    // The minimum keeps columns usable and the divisor in celulaEm above zero. Pixels left over by
    // the division stay blank at the right.
    return std::max(40, (viewport()->width() - fLarguraRegua) / fDias);
}

int TPlanejadorDia::topoConteudo() const
{
    // The viewport y of midnight, which turns negative when scrolled: a header of 26 and a bar at
    // 320 give -294.
    return fAlturaCabecalho - verticalScrollBar()->value();
}

QRect TPlanejadorDia::retanguloPosicao(const Posicao& p) const
{
    const int largura = larguraDia();
    // Multiplies before dividing, and computes the right edge as the next lane's left one, so
    // neighbours meet without a gap: 100 pixels in 3 lanes split at 33 and 66. Vertically, minute
    // 495 with 32 pixel cells and a step of 30 is 528 pixels down.
    const int x = fLarguraRegua + p.dia * largura + p.raia * largura / p.raias;
    const int x2 = fLarguraRegua + p.dia * largura + (p.raia + 1) * largura / p.raias;
    const int y = topoConteudo() + p.inicioMin * fAlturaCelula / fPasso;
    const int y2 = topoConteudo() + p.fimMin * fAlturaCelula / fPasso;
    // This QRect constructor includes its second corner, hence the minus one.
    return QRect(QPoint(x, y), QPoint(x2 - 1, y2 - 1));
}

QRect TPlanejadorDia::retanguloItem(int indice) const
{
    if (indice < 0 || indice >= fItens.size() || fPosicaoDoItem[size_t(indice)] < 0)
        return {};
    const QRect r = retanguloPosicao(fPosicoes[size_t(fPosicaoDoItem[size_t(indice)])]);
    const QRect area(fLarguraRegua, fAlturaCabecalho, viewport()->width() - fLarguraRegua,
                     viewport()->height() - fAlturaCabecalho);
    // Cut to the part below the header and right of the ruler; empty when the item is scrolled out
    // of sight.
    return r.intersected(area);
}

QRect TPlanejadorDia::retanguloCelula(const QDate& dia, int celula) const
{
    const qint64 d = fPrimeiroDia.daysTo(dia);
    if (d < 0 || d >= fDias || celula < 0 || celula >= Planejador::CelulasPorDia(fPasso))
        return {};
    const int largura = larguraDia();
    return QRect(fLarguraRegua + int(d) * largura, topoConteudo() + celula * fAlturaCelula, largura, fAlturaCelula);
}

int TPlanejadorDia::itemEm(const QPoint& pos) const
{
    if (pos.y() < fAlturaCabecalho || pos.x() < fLarguraRegua)
        return -1;
    // the last painted wins: later positions lie on top
    for (auto it = fPosicoes.rbegin(); it != fPosicoes.rend(); ++it)
        if (retanguloPosicao(*it).contains(pos))
            return it->indice;
    return -1;
}

// False on the header, on the ruler and beyond the last day; the outputs are then left untouched.
// Either pointer may be null, as when the tooltip code just asks whether a cell is there.
bool TPlanejadorDia::celulaEm(const QPoint& pos, QDate* dia, int* celula) const
{
    if (pos.y() < fAlturaCabecalho || pos.x() < fLarguraRegua)
        return false;
    const int d = (pos.x() - fLarguraRegua) / larguraDia();
    const int c = (pos.y() - topoConteudo()) / fAlturaCelula;
    if (d < 0 || d >= fDias || c < 0 || c >= Planejador::CelulasPorDia(fPasso))
        return false;
    if (dia)
        *dia = fPrimeiroDia.addDays(d);
    if (celula)
        *celula = c;
    return true;
}

// Gives -1 for the header corner above the ruler, 1 for the right end of the header, and 0
// elsewhere. Callers also use it as a yes or no.
int TPlanejadorDia::zonaNavegacao(const QPoint& pos) const
{
    if (pos.y() >= fAlturaCabecalho)
        return 0;
    if (pos.x() < fLarguraRegua)
        return -1;
    if (pos.x() >= viewport()->width() - kLarguraSeta)
        return 1;
    return 0;
}

// ---- painting ----

void TPlanejadorDia::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    pinta(p, viewport()->rect());
}

// Paints from back to front: cells, items, cursor, ruler and then the header, which covers
// whatever has scrolled up beneath it. Moving the header earlier would let rows and ruler show
// through.
void TPlanejadorDia::pinta(QPainter& p, const QRect& area)
{
    const int largura = larguraDia();
    const int celulas = Planejador::CelulasPorDia(fPasso);
    const int topo = topoConteudo();
    const QPalette& pal = palette();
    p.fillRect(area, pal.base());

    // cells: working hours lighter, hour lines stronger
    const int primeira = std::max(0, (fAlturaCabecalho - topo) / fAlturaCelula);
    // Rows outside the area are skipped. The first is the bar's value divided by the cell height:
    // 330 over 32 is row 10, which may be partly under the header.
    const int ultima = std::min(celulas - 1, (area.bottom() - topo) / fAlturaCelula);
    const QColor foraExpediente(0xF2, 0xF2, 0xF2);
    const QColor linhaHora(0xC8, 0xC8, 0xC8);
    const QColor linhaMeia(0xE6, 0xE6, 0xE6);
    const int direita = fLarguraRegua + fDias * largura;
    for (int c = primeira; c <= ultima; ++c) {
        const int y = topo + c * fAlturaCelula;
        const int minuto = c * fPasso;
        // Grey before 08:00 and from 18:00 on; with a step of 30 the cells 16 to 35 stay in the
        // base colour.
        if (minuto < 8 * 60 || minuto >= 18 * 60)
            p.fillRect(QRect(fLarguraRegua, y, direita - fLarguraRegua, fAlturaCelula), foraExpediente);
        p.setPen(minuto % 60 == 0 ? linhaHora : linhaMeia);
        p.drawLine(fLarguraRegua, y, direita, y);
    }
    p.setPen(linhaHora);
    for (int d = 0; d <= fDias; ++d)
        p.drawLine(fLarguraRegua + d * largura, fAlturaCabecalho, fLarguraRegua + d * largura, area.bottom());

    // items in view
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect visivel(fLarguraRegua, fAlturaCabecalho, area.width() - fLarguraRegua, area.height() - fAlturaCabecalho);
    p.save();
    // Keeps boxes and cursor off the ruler and header; the restore below lifts the clip before
    // those are painted.
    p.setClipRect(visivel);
    for (const Posicao& pos : fPosicoes) {
        const QRect r = retanguloPosicao(pos);
        if (r.intersects(visivel))
            pintaItem(p, pos, r);
    }
    // the keyboard's cell
    if (hasFocus()) {
        const QRect c = retanguloCelula(diaCursor(), fCursorCelula);
        if (!c.isEmpty()) {
            QPen caneta(pal.color(QPalette::Highlight));
            caneta.setWidth(2);
            caneta.setStyle(Qt::DotLine);
            p.setPen(caneta);
            p.setBrush(Qt::NoBrush);
            p.drawRect(c.adjusted(1, 1, -1, -1));
        }
    }
    p.restore();

    // ruler
    p.fillRect(QRect(0, fAlturaCabecalho, fLarguraRegua, area.height()), pal.window());
    p.setPen(pal.color(QPalette::WindowText));
    for (int c = primeira; c <= ultima; ++c) {
        const int minuto = c * fPasso;
        const int y = topo + c * fAlturaCelula;
        if (y < fAlturaCabecalho)
            continue;
        const QString hora = QTime(minuto / 60, minuto % 60).toString(QStringLiteral("HH:mm"));
        QFont f = font();
        f.setBold(minuto % 60 == 0);
        p.setFont(f);
        p.drawText(QRect(0, y, fLarguraRegua - 6, fAlturaCelula), Qt::AlignRight | Qt::AlignVCenter, hora);
    }
    p.setFont(font());

    // header with the days and the page arrows
    const QRect cabecalho(0, 0, area.width(), fAlturaCabecalho);
    p.fillRect(cabecalho, pal.button());
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, fAlturaCabecalho - 1, area.width(), fAlturaCabecalho - 1);
    p.setPen(pal.color(QPalette::ButtonText));
    const QDate hoje = QDate::currentDate();
    for (int d = 0; d < fDias; ++d) {
        const QDate dia = fPrimeiroDia.addDays(d);
        QFont f = font();
        f.setBold(dia == hoje);
        p.setFont(f);
        QRect r(fLarguraRegua + d * largura, 0, largura, fAlturaCabecalho);
        // Keeps the last date centred in the space left of the arrow.
        if (d == fDias - 1)
            r.setRight(std::min(r.right(), area.width() - kLarguraSeta));
        p.drawText(r, Qt::AlignCenter, dia.toString(QStringLiteral("dd/MM/yyyy")));
    }
    p.setFont(font());
    p.drawText(QRect(0, 0, fLarguraRegua, fAlturaCabecalho), Qt::AlignCenter, QStringLiteral("◀"));
    p.drawText(QRect(area.width() - kLarguraSeta, 0, kLarguraSeta, fAlturaCabecalho), Qt::AlignCenter,
               QStringLiteral("▶"));
}

void TPlanejadorDia::pintaItem(QPainter& p, const Posicao& pos, const QRect& r)
{
    const TItemPlanejador& it = fItens.at(pos.indice);
    const bool selecionado = pos.indice == fSelecionado;
    const QRect caixa = r.adjusted(1, 1, -1, -1);
    if (caixa.width() < 2 || caixa.height() < 2)
        return;

    QFont negrito = font();
    negrito.setBold(true);
    // In a short item the caption takes the whole box, the body height becomes 0 and its filling
    // and text are skipped.
    const int alturaLegenda = std::min(caixa.height(), QFontMetrics(negrito).height() + 4);
    const QRect legenda(caixa.left(), caixa.top(), caixa.width(), alturaLegenda);
    const QRect corpo(caixa.left(), caixa.top() + alturaLegenda, caixa.width(), caixa.height() - alturaLegenda);

    auto gradiente = [](const QRect& area, const QColor& a, const QColor& b) {
        QLinearGradient g(area.topLeft(), area.bottomLeft());
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        return g;
    };
    // A selected item has one gradient over caption and body in place of its own colours, with
    // black caption text because white would be hard to read on it.
    if (selecionado) {
        p.fillRect(caixa, gradiente(caixa, kSelecionado, kSelecionado2));
    } else {
        p.fillRect(legenda, gradiente(legenda, it.CorLegenda, it.CorLegenda2));
        if (corpo.height() > 0)
            p.fillRect(corpo, gradiente(corpo, it.Cor, it.Cor2));
    }
    p.setPen(selecionado ? QColor(0x80, 0x50, 0x00) : it.CorLegenda2.darker(130));
    p.setBrush(Qt::NoBrush);
    p.drawRect(caixa.adjusted(0, 0, -1, -1));

    if (caixa.width() < 24)
        return; // no room for a word
    p.setFont(negrito);
    p.setPen(selecionado ? Qt::black : Qt::white);
    const QRect textoLegenda = legenda.adjusted(3, 0, -3, 0);
    p.drawText(textoLegenda, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(it.Legenda, Qt::ElideRight, textoLegenda.width()));
    p.setFont(font());
    if (corpo.height() > 4) {
        p.setPen(Qt::black);
        p.drawText(corpo.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, it.Texto);
    }
}

// ---- interaction ----

void TPlanejadorDia::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    atualizaBarra();
}

void TPlanejadorDia::scrollContentsBy(int, int)
{
    // Repaints everything instead of shifting pixels, because the header is part of the viewport
    // and must not move.
    viewport()->update();
}

void TPlanejadorDia::rolaPara(const QTime& hora)
{
    verticalScrollBar()->setValue(Planejador::CelulaDaHora(hora, fPasso) * fAlturaCelula);
}

// Ignores a day that is not shown and limits the cell to the day, so callers may pass any offset.
void TPlanejadorDia::posicionaCursor(const QDate& dia, int celula)
{
    const qint64 d = fPrimeiroDia.daysTo(dia);
    if (d < 0 || d >= fDias)
        return;
    fCursorDia = int(d);
    fCursorCelula = std::clamp(celula, 0, Planejador::CelulasPorDia(fPasso) - 1);
    // keep the cell in view
    const int y = fCursorCelula * fAlturaCelula;
    // Scrolls just as far as needed: cell 20 of 32 pixels ends at 672, so with 300 pixels visible
    // and the bar at 0 it moves to 372.
    const int visivel = viewport()->height() - fAlturaCabecalho;
    QScrollBar* barra = verticalScrollBar();
    if (y < barra->value())
        barra->setValue(y);
    else if (y + fAlturaCelula > barra->value() + visivel)
        barra->setValue(y + fAlturaCelula - visivel);
    viewport()->update();
}

// Moves by a whole page of fDias days. The signal follows the change, so receivers already find
// the new first day; the selection may have been cleared before it.
void TPlanejadorDia::avanca()
{
    setPrimeiroDia(fPrimeiroDia.addDays(fDias));
    emit navegou(true);
}

void TPlanejadorDia::recua()
{
    setPrimeiroDia(fPrimeiroDia.addDays(-fDias));
    emit navegou(false);
}

void TPlanejadorDia::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (const int zona = zonaNavegacao(pos)) {
            zona > 0 ? avanca() : recua();
            return;
        }
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    QDate dia;
    int celula = 0;
    if (celulaEm(pos, &dia, &celula))
        posicionaCursor(dia, celula);
    const int indice = itemEm(pos);
    selecionaItem(indice);
    if (event->button() == Qt::RightButton && indice >= 0)
        abreMenu(indice, event->globalPosition().toPoint());
}

void TPlanejadorDia::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (zonaNavegacao(pos))
        return;
    QDate dia;
    int celula = 0;
    if (!celulaEm(pos, &dia, &celula))
        return;
    duploClique(itemEm(pos), dia, celula);
}

// Shared by the mouse and the Enter key: an item is selected and reported by its index, a free
// cell by the date and time at which it begins.
void TPlanejadorDia::duploClique(int indice, const QDate& dia, int celula)
{
    if (indice >= 0) {
        selecionaItem(indice);
        emit itemDuploClique(indice);
        return;
    }
    emit celulaDuploClique(QDateTime(dia, Planejador::HoraDaCelula(celula, fPasso)));
}

void TPlanejadorDia::abreMenu(int indice, const QPoint& global)
{
    if (!fMenu || indice < 0)
        return;
    // Sent before the menu appears, so a receiver can still adapt its entries to the item.
    emit itemMenuAbrindo(indice);
    fMenu->popup(global);
}

// Takes the first item in layout order that covers the start minute of the cursor's cell; with
// none there, the selection is cleared.
void TPlanejadorDia::selecionaNoCursor()
{
    const int minuto = fCursorCelula * fPasso;
    int achado = -1;
    for (const Posicao& p : fPosicoes)
        if (p.dia == fCursorDia && p.inicioMin <= minuto && minuto < p.fimMin) {
            achado = p.indice;
            break;
        }
    selecionaItem(achado);
}

// Stepping past either edge turns the page and lands on the adjoining day: with 7 days, Left on
// the first goes back 7 and stands on the last, which is the day before. Rows do not run over into
// another day; posicionaCursor stops them at the ends.
void TPlanejadorDia::moveCursor(int dDia, int dCelula)
{
    int dia = fCursorDia + dDia;
    if (dia < 0) {
        recua();
        dia = fDias - 1;
    } else if (dia >= fDias) {
        avanca();
        dia = 0;
    }
    posicionaCursor(fPrimeiroDia.addDays(dia), fCursorCelula + dCelula);
    selecionaNoCursor();
}

// Follows the order of fPosicoes, by day and then start time, not that of fItens. Without a
// selection it begins at the first or last item; past the end it gives -1.
int TPlanejadorDia::proximoItem(int de, bool frente) const
{
    if (fPosicoes.empty())
        return -1;
    const int k = de >= 0 && de < fItens.size() ? fPosicaoDoItem[size_t(de)] : -1;
    if (k < 0)
        return fPosicoes[frente ? 0 : fPosicoes.size() - 1].indice;
    const int n = k + (frente ? 1 : -1);
    return n < 0 || n >= int(fPosicoes.size()) ? -1 : fPosicoes[size_t(n)].indice;
}

// Qt calls this for Tab and Shift+Tab. They step through the items, and after the last one the
// base class moves the focus on, so the keyboard is not trapped here.
bool TPlanejadorDia::focusNextPrevChild(bool next)
{
    const int proximo = proximoItem(fSelecionado, next);
    if (proximo < 0)
        return QAbstractScrollArea::focusNextPrevChild(next);
    const Posicao& p = fPosicoes[size_t(fPosicaoDoItem[size_t(proximo)])];
    posicionaCursor(fPrimeiroDia.addDays(p.dia), p.inicioMin / fPasso);
    selecionaItem(proximo);
    return true;
}

void TPlanejadorDia::keyPressEvent(QKeyEvent* event)
{
    // One page is the number of whole rows in view, and at least one so that the keys still move
    // in a very low window.
    const int pagina = std::max(1, (viewport()->height() - fAlturaCabecalho) / fAlturaCelula);
    switch (event->key()) {
    case Qt::Key_Up:
        moveCursor(0, -1);
        break;
    case Qt::Key_Down:
        moveCursor(0, 1);
        break;
    case Qt::Key_Left:
        moveCursor(-1, 0);
        break;
    case Qt::Key_Right:
        moveCursor(1, 0);
        break;
    case Qt::Key_PageUp:
        moveCursor(0, -pagina);
        break;
    case Qt::Key_PageDown:
        moveCursor(0, pagina);
        break;
    case Qt::Key_Home:
        moveCursor(0, -fCursorCelula);
        break;
    case Qt::Key_End:
        moveCursor(0, Planejador::CelulasPorDia(fPasso) - 1 - fCursorCelula);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter opens the selected item if it covers the cursor's cell; a selection elsewhere is
        // ignored and the cell counts as free.
        const int minuto = fCursorCelula * fPasso;
        int indice = -1;
        if (fSelecionado >= 0) {
            const Posicao& p = fPosicoes[size_t(fPosicaoDoItem[size_t(fSelecionado)])];
            if (p.dia == fCursorDia && p.inicioMin <= minuto && minuto < p.fimMin)
                indice = fSelecionado;
        }
        duploClique(indice, diaCursor(), fCursorCelula);
        break;
    }
    case Qt::Key_Menu:
        if (fSelecionado >= 0)
            abreMenu(fSelecionado, viewport()->mapToGlobal(retanguloItem(fSelecionado).center()));
        break;
    default:
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier && fSelecionado >= 0) {
            abreMenu(fSelecionado, viewport()->mapToGlobal(retanguloItem(fSelecionado).center()));
            break;
        }
        QAbstractScrollArea::keyPressEvent(event);
        // Leaves without accept, so the base class decides on keys not handled here.
        return;
    }
    event->accept();
}

bool TPlanejadorDia::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* ajuda = static_cast<QHelpEvent*>(event);
        const int indice = itemEm(ajuda->pos());
        QString texto = dicaDe(indice);
        // Over free cells the common hint replaces the item's. On the header or ruler the text
        // stays empty and an open hint is hidden.
        if (indice < 0 && celulaEm(ajuda->pos(), nullptr, nullptr))
            texto = fDicaCelulaLivre;
        if (texto.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The rectangle makes the hint vanish when the mouse leaves the item; for a free cell
            // it is empty and sets no such limit.
            QToolTip::showText(ajuda->globalPos(), texto, viewport(), retanguloItem(indice), kDuracaoDica);
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TPlanejadorDia::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The cursor frame is drawn with focus alone, so gaining or losing it needs a repaint.
    viewport()->update();
}

void TPlanejadorDia::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
