#pragma once

#include "support/ConexoesFixture.h"
#include "DBNavegador.h"
#include "VarGlobais.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>

// The connection module on the test database (also as dmConexoes), two companies and four users
// with the password "segredo":
//   1 ADMIN     administrator, companies 10 and 20
//   2 RESTRITO  right 48 only, companies 10 and 20
//   3 NINGUEM   no rights, company 20
//   4 SEMEMPRESA no company
// Company 10 is of segment 3 (farm implements), 20 of segment 1.
class MenuTest : public ConexoesTest {
protected:
    static inline const QString Senha = QStringLiteral("segredo");

    void SetUp() override
    {
        ConexoesTest::SetUp();
        if (HasFatalFailure())
            return;
        static const QString digest = TdmConexoes::Password(Senha);
        exec("INSERT INTO TABCIDADE (CODIGO, CIDADE, UF) VALUES (1, 'Passo Fundo', 'RS')");
        exec("INSERT INTO EMPRESA (CODEMP, NOME, NOME_FANTASIA, INSCRICAO_ESTADUAL, CODCIDADE, EMAIL, SEGMENTO) VALUES "
             "(10, 'Agro Implementos Ltda', 'Implementos', 'ISENTO', 1, 'i@x.br', 3), "
             "(20, 'Agro Vendas Ltda', 'Vendas', 'ISENTO', 1, 'v@x.br', 1)");
        exec(QStringLiteral("INSERT INTO TABUSUARIO (CODUSU, NOMEUSU, NOMECOMPUSU, SENHA, ADMINISTRADOR, ATIVO) VALUES "
                            "(1, 'ADMIN', 'Administrador', '%1', 1, 'S'), (2, 'RESTRITO', 'Usuário Restrito', '%1', 0, 'S'), "
                            "(3, 'NINGUEM', 'Sem Direitos', '%1', 0, 'S'), (4, 'SEMEMPRESA', 'Sem Empresa', '%1', 0, 'S')")
                 .arg(digest));
        exec("INSERT INTO TABUSUEMP (CODUSU, CODEMP) VALUES (1, 10), (1, 20), (2, 10), (2, 20), (3, 20)");
        exec("INSERT INTO TABUSUDIREITOS (CODUSU, CODLIB) VALUES (2, 48)");
        conecta();
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmConexoes = nullptr;
        conexoes.reset();
        ConexoesTest::TearDown();
    }

    void conecta(const QString& serial = {})
    {
        dmConexoes = nullptr;
        conexoes = cria(false, serial);
        ASSERT_TRUE(conexoes->MyConnection1().isOpen());
        dmConexoes = conexoes.get();
    }

    static void entra(int codUsu, const QString& nome, bool administrador, int empresa)
    {
        gCodUsuario = codUsu;
        gNomeUsuario = nome;
        gAdministrador = administrador;
        gCodEmpresa = empresa;
    }

    // Runs f on the first modal dialog of type W that shows (from inside its modal loop).
    template <typename W> static void quandoModal(std::function<void(W*)> f)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
            if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                f(w);
            }
        });
        timer->start();
    }

    // Presses a button of the form's navigator as a user does; it must be enabled.
    static void clica(QWidget* form, const char* navegador, TDBNavegador::Botao botao)
    {
        auto* nav = form->findChild<TDBNavegador*>(navegador);
        ASSERT_NE(nav, nullptr) << navegador;
        QToolButton* b = nav->botao(botao);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << int(botao);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The texts of the messages shown so far.
    QStringList avisos() const
    {
        QStringList out;
        for (const Mensagem& m : mensagens.records())
            out << m.texto;
        return out;
    }
    std::unique_ptr<TdmConexoes> conexoes;
};
