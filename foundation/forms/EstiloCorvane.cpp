/*
 * Paints tab widget frames and scroll bars with opaque fills and leaves all other drawing to
 * Fusion. The positions of the scroll bar's parts still come from the base style through
 * subControlRect, so mouse hits match what is drawn. The arrows pass through drawPrimitive, which
 * hands them on to Fusion.
 */
#include "EstiloCorvane.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

TEstiloCorvane::TEstiloCorvane() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TEstiloCorvane::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const auto* aba = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
    // An option of another type carries no tab shape, so the base style draws it.
    if (element != PE_FrameTabWidget || !aba) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion's colours: a light panel, a darker outline, a faint shadow under it (the window's
    // colour, a little darker, in place of a translucent black line)
    const QColor janela = option->palette.color(QPalette::Window);
    const QColor contorno = janela.darker(140);
    const QRect r = option->rect;
    const bool embaixo = aba->shape == QTabBar::RoundedSouth || aba->shape == QTabBar::TriangularSouth;
    // Leaves room for the shadow row unless the tabs are below. Example: a frame of 100 by 50 at
    // 0,0 has right 99 and bottom 49, so the outline lies on columns 0 and 98 and rows 0 and 47,
    // with the shadow on row 49.
    const QRect quadro = r.adjusted(0, 0, -1, embaixo ? -1 : -2);
    painter->fillRect(r.adjusted(0, 0, -1, -1), janela.lighter(105));
    if (!embaixo)
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), janela.darker(106));
    // One-pixel fills instead of drawn lines leave the painter's pen and brush as they were, so
    // this method needs no save and restore.
    const auto linha = [painter, &contorno](int x, int y, int w, int h) { painter->fillRect(QRect(x, y, w, h), contorno); };
    linha(quadro.left(), quadro.top(), quadro.width() + 1, 1);
    linha(quadro.left(), quadro.bottom(), quadro.width() + 1, 1);
    linha(quadro.left(), quadro.top(), 1, quadro.height() + 1);
    linha(quadro.right(), quadro.top(), 1, quadro.height() + 1);
}

void TEstiloCorvane::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const
{
    const auto* barra = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !barra) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QPalette& pal = option->palette;
    const QColor botao = pal.color(QPalette::Button);
    // Sunken belongs to the whole bar, so the active part is tested as well; otherwise pressing
    // one arrow would darken all the parts.
    const auto pressionada = [barra, option](SubControl parte) {
        return (barra->activeSubControls & parte) && (option->state & State_Sunken);
    };
    painter->save();
    painter->fillRect(option->rect, pal.color(QPalette::Window).darker(104));
    QRect alca = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // A disabled bar shows its groove and arrows but no handle.
    if ((option->state & State_Enabled) && alca.isValid()) {
        // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's width and height.
        // A handle over columns 0 to 15 becomes 1 to 13 and its frame covers 1 to 14, a margin of
        // one pixel on both sides.
        alca.adjust(1, 1, -2, -2);
        painter->fillRect(alca, pressionada(SC_ScrollBarSlider) ? botao.darker(110) : botao);
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawRect(alca);
    }
    const bool vertical = barra->orientation == Qt::Vertical;
    const std::pair<SubControl, PrimitiveElement> setas[] = {
        {SC_ScrollBarSubLine, vertical ? PE_IndicatorArrowUp : PE_IndicatorArrowLeft},
        {SC_ScrollBarAddLine, vertical ? PE_IndicatorArrowDown : PE_IndicatorArrowRight}};
    for (const auto& [parte, seta] : setas) {
        // A copy, because the option is const and each arrow needs its own rectangle; palette and
        // state carry over.
        QStyleOption o(*option);
        o.rect = subControlRect(control, option, parte, widget);
        if (pressionada(parte))
            painter->fillRect(o.rect, botao.darker(110));
        drawPrimitive(seta, &o, painter, widget);
    }
    painter->restore();
}

void InstalaEstiloCorvane() { QApplication::setStyle(new TEstiloCorvane); }
