#pragma once

#include <QProxyStyle>

// The programs' look: Fusion, with plain scroll bars (a flat groove and a framed handle) and tab
// frames drawn in opaque colours only. Fusion draws both with translucent lines and gradients,
// which the raster engine blends row by row: a screen of many tabs and grids took milliseconds
// to repaint each at every move.
class TEstiloCorvane : public QProxyStyle {
public:
    TEstiloCorvane();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Installs TEstiloCorvane on the running QApplication.
void InstalaEstiloCorvane();
