#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

// The shared progress window: a borderless, always-on-top strip with a text and a bar that shows
// its value as a percentage. Windows may nest: `FrmAguardeProgresso` always points to the newest
// window still alive, and goes back to the one before when that one is destroyed. Deletes itself
// when closed.
class TFrmAguardeProgresso : public QWidget {
    Q_OBJECT
public:
    TFrmAguardeProgresso(const QString& DescEvento, int ProgMax, int ProgInit, QWidget* parent = nullptr);
    ~TFrmAguardeProgresso() override;

    // Text, bar maximum and minimum; the position goes to the minimum.
    void ConfiguraForm(const QString& Caption, int ValorMaxBarra, int ValorMinBarra);
    // Both set the position to Valor (clamped to the bar's range) and let the window repaint.
    void AlimentaBarraProgresso(int Valor);
    void IncrementaProgresso(int Valor);

    // Byte counts of a transfer: the announced total, then the bytes moved so far.
    void FTPWorkBegin(qint64 Total);
    void FTPWork(qint64 Feito);

    QFrame* pnlFundo;
    QLabel* lbSituacao;
    QProgressBar* Progresso;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void definePosicao(qint64 valor);
    void atualizaTexto();

    qint64 m_escala = 1; // byte counts beyond the bar's int range are divided by this
};

extern TFrmAguardeProgresso* FrmAguardeProgresso;
