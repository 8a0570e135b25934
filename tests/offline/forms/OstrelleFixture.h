#pragma once

#include "VarGlobais.h"
#include "offline/OfflineFixture.h"

#include <QApplication>
#include <QTimer>
#include <functional>

// The configurator on the test database (the central one), logged in as an administrator.
class OstrelleTest : public ComDmConexoes<> {
protected:
    void SetUp() override
    {
        ComDmConexoes::SetUp();
        if (HasFatalFailure())
            return;
        usuarioAnterior = gCodUsuario;
        exec("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, ADMINISTRADOR) VALUES (1, 'ADM', 1) "
             "ON DUPLICATE KEY UPDATE ADMINISTRADOR = 1");
        gCodUsuario = 1;
        offline = std::make_unique<TdmOffline>(conexoes.get());
    }

    void TearDown() override
    {
        offline.reset();
        gCodUsuario = usuarioAnterior;
        ComDmConexoes::TearDown();
    }

    int terminal(const char* serial, const char* responsavel, bool bloqueado = false)
    {
        const TDadosTerminal d{serial, responsavel, "senha", QString::fromLatin1(responsavel).toLower() + "@campo.test"};
        const int c = TerminaisOffline::Registra(conexoes->MyConnection1(), d);
        if (bloqueado)
            TerminaisOffline::Atualiza(conexoes->MyConnection1(), c, {d.Serial, d.Responsavel, {}, d.Email}, true);
        return c;
    }

    // Runs acao on the first modal dialog of class T that comes up (once), while the caller's
    // own call opens it.
    template <typename T>
    static void quandoAbrir(std::function<void(T*)> acao)
    {
        auto* t = new QTimer(qApp);
        t->setInterval(20);
        QObject::connect(t, &QTimer::timeout, qApp, [t, acao, vezes = 0]() mutable {
            if (++vezes > 500) { // nothing came up within 10 s
                t->stop();
                t->deleteLater();
                return;
            }
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                t->stop();
                t->deleteLater();
                acao(d);
            }
        });
        t->start();
    }

    std::unique_ptr<TdmOffline> offline;
    int usuarioAnterior = 0;
};
