// Ostrelle: the offline configurator, run against the central database.
#include "Login.h"
#include "MensagensDialogo.h"
#include "ReportPreview.h"
#include "fPrincOffline.h"
#include "uDMConexoes.h"
#include "uDmOffline.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrelle"));
    MensagensDialogo dialogos;
    DefineMensagens(&dialogos);
    corvane::report::instalaPreview(); // reports open in the preview window
    int r = 1;
    dmConexoes = new TdmConexoes(qApp, false, ParametrosConexao{});
    if (!dmConexoes->FalhaNaCriacao()) {
        int login = QDialog::Rejected;
        {
            TFrmLogin f;
            f.setNomeModulo(QStringLiteral("Configuração do Módulo Offline"));
            f.setValidarEmpresa(false);
            f.setApenasAdmin(true);
            login = f.exec();
        }
        if (login == QDialog::Accepted) {
            TdmOffline offline(dmConexoes);
            TfrmPrincOffline janela(*dmConexoes, offline, QCoreApplication::applicationDirPath());
            janela.show();
            r = app.exec();
        } else {
            r = 0;
        }
        dmConexoes->EncerrarConexoes();
    }
    delete dmConexoes;
    dmConexoes = nullptr;
    DefineMensagens(nullptr);
    return r;
}
