/*
 * Declares the modal-style about dialog, whose content is assembled in its constructor.
 */
#pragma once

#include <QDialog>

class QLabel;

// The about box.
class TFrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSobre(QWidget* parent = nullptr);

    QLabel* lblVersao;
};
