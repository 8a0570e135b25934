#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// "Visualização de Fotos": one picture, fitted to the window or at its natural size. In save mode
// the caller asks for a description ("Gravar imagem" / "Cancelar"), otherwise it only shows
// ("Fechar"). Closed in view mode it frees itself; in save mode it only hides, so the caller can
// read the memo.
class TFrmVisualiza : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVisualiza(QWidget* parent = nullptr);

    // Foto: a local file, or on server installations the stored name to fetch (empty: the picture
    // already loaded). False with "Não foi possível carregar a imagem" when it cannot be shown.
    bool CarregarImagem(const QString& Foto, bool Ajusta, bool Gravar);

    QString Observacoes() const;
    QSize TamanhoImagem() const { return m_imagem.size(); }

    QScrollArea* sbImagem;
    QLabel* imgFoto;
    QCheckBox* chkAjustar;
    QFrame* pnlGravar;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;
    QPlainTextEdit* memObservacoes;
    QPushButton* btnFechar;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void mostra();

    QImage m_imagem;
    bool m_gravar = false;
};

extern QPointer<TFrmVisualiza> FrmVisualiza;

// Shows the picture file in a new viewer, not fitted, modeless.
void VisualizaFoto(const QString& Foto);
