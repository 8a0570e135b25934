/*
 * Checks the progress window's text, range and percentage, and the global FrmAguardeProgresso that
 * follows it. Creating a window makes it the global one; when it is destroyed the global goes back
 * to the newest window still alive, or to null. Windows are closed or deleted in varying order to
 * show this.
 */
#include "AguardeProgresso.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// An object freed through deleteLater lives until its event is handled, and no event loop runs in
// these tests, so the pending deletions are carried out here.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AguardeProgresso, CreateShowsTextMaximumAndPositionAsPercentage)
{
    auto* janela = new TFrmAguardeProgresso("Preparando relatório...", 10, 3);
    janela->show();
    EXPECT_EQ(FrmAguardeProgresso, janela);
    EXPECT_EQ(janela->lbSituacao->text(), QStringLiteral("Preparando relatório..."));
    EXPECT_EQ(janela->Progresso->maximum(), 10);
    EXPECT_EQ(janela->Progresso->value(), 3);
    EXPECT_EQ(janela->Progresso->text(), "30%");
    EXPECT_EQ(janela->size(), QSize(302, 62));
    EXPECT_TRUE(janela->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(janela->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    delete janela;
    EXPECT_EQ(FrmAguardeProgresso, nullptr);
}

TEST(AguardeProgresso, StepsSetThePositionAndConfiguraFormRestarts)
{
    TFrmAguardeProgresso janela("Consultando...", 10, 0);
    // The argument is a position, not an amount to add: 2 and then 3 leave the bar at 3, not 5.
    janela.IncrementaProgresso(2);
    janela.IncrementaProgresso(3);
    EXPECT_EQ(janela.Progresso->value(), 3);
    janela.AlimentaBarraProgresso(50); // past the end stays at the end
    EXPECT_EQ(janela.Progresso->value(), 10);
    EXPECT_EQ(janela.Progresso->text(), "100%");

    janela.ConfiguraForm("Gravando...", 20, 5);
    EXPECT_EQ(janela.lbSituacao->text(), "Gravando...");
    // The start position becomes the minimum, so position 5 in the range 5 to 20 reads 0% and not
    // 25%.
    EXPECT_EQ(janela.Progresso->minimum(), 5);
    EXPECT_EQ(janela.Progresso->maximum(), 20);
    EXPECT_EQ(janela.Progresso->value(), 5);
    EXPECT_EQ(janela.Progresso->text(), "0%");
}

TEST(AguardeProgresso, TransferCountsBeyondTheBarsRangeShowTheRightShare)
{
    TFrmAguardeProgresso janela("Enviando arquivo... Aguarde...", 0, 0);
    // These counts do not fit the int range of QProgressBar, so the test checks the percentage and
    // not the raw value.
    janela.FTPWorkBegin(5'000'000'000LL);
    janela.FTPWork(2'500'000'000LL);
    EXPECT_EQ(janela.Progresso->text(), "50%");
    janela.FTPWork(5'000'000'000LL);
    EXPECT_EQ(janela.Progresso->text(), "100%");
}

TEST(AguardeProgresso, NestedWindowsGiveTheGlobalBackToTheirCaller)
{
    // QPointer turns null when the window is destroyed, which shows below that it outlives the
    // inner ones and is freed by its own close.
    QPointer<TFrmAguardeProgresso> externa = new TFrmAguardeProgresso("Externa", 5, 0);
    externa->show();
    auto* meio = new TFrmAguardeProgresso("Meio", 5, 0);
    meio->show();
    auto* interna = new TFrmAguardeProgresso("Interna", 5, 0);
    interna->show();
    EXPECT_EQ(FrmAguardeProgresso, interna);

    delete meio; // out of order: the newest stays in charge
    EXPECT_EQ(FrmAguardeProgresso, interna);
    interna->close(); // closing frees it
    runDeferredDeletes();
    EXPECT_EQ(FrmAguardeProgresso, externa.data());
    ASSERT_FALSE(externa.isNull());
    EXPECT_TRUE(externa->isVisible());
    EXPECT_EQ(externa->lbSituacao->text(), "Externa");

    externa->close();
    runDeferredDeletes();
    EXPECT_TRUE(externa.isNull());
    EXPECT_EQ(FrmAguardeProgresso, nullptr);
}

} // namespace
