#pragma once

#include "Decimal.h"
#include "VarGlobais.h"
#include "client/sales/data/InteresseFixture.h"
#include "uDmPedidoVenda.h"

#include <memory>
#include <optional>

// The field of InteresseTest with version 1 "CAB" of model 1, customers with a district and postal
// code, open interest 500 of customer 100 (model 1, R$ 150.000,50, financed) and a sales-order module
// whose screens answer from the fixture: the version in `versao`, the number prompt's text in
// `numero`, the composer's e-mails in `emails`.
class PedidoTest : public InteresseTest {
protected:
    void SetUp() override
    {
        InteresseTest::SetUp();
        if (HasFatalFailure())
            return;
        controlaEstoque = gControlaEstoque;
        gControlaEstoque = false;
        exec("UPDATE TABCLIENTE SET BAIRROCOBCLI = 'Centro', CEPCOBCLI = '99010000'");
        exec("INSERT INTO TABMODELOVERSAO (CODMODVERSAO, CODMODELO, VERSAO, DETALHES) VALUES (1, 1, 'CAB', 'Cabine')");
        interesse(500, 100);
        TTelasPedidoVenda t;
        t.SelecionaVersao = [this](qint64) { return versao; };
        t.PedeNumero = [this](const QString&) { return numero; };
        t.AbreEmail = [this](const TEmailPedido& e) { emails.push_back(e); };
        DefineTelasPedidoVenda(t);
        dm = std::make_unique<TdmPedidoVenda>(nullptr, conexoes->MyConnection1());
    }
    void TearDown() override
    {
        dm.reset();
        DefineTelasPedidoVenda({});
        gControlaEstoque = controlaEstoque;
        InteresseTest::TearDown();
    }
    void interesse(int codigo, int cliente, const char* valor = "150000.50", const char* aquisicao = "F",
                   const char* observacao = "NULL")
    {
        exec(QStringLiteral("INSERT INTO TABCLIEQUIPINTERESSE (CODIGO, CODCLI, CODMODELO, ANO, VALOR, TIPOAQUISICAO, "
                            "TEMPERATURA, SATATUSNEGOCIACAO, OBSERVACAO) VALUES (%1, %2, 1, 2026, %3, '%4', 'M', 'A', %5)")
                 .arg(codigo)
                 .arg(cliente)
                 .arg(QString::fromLatin1(valor), QString::fromLatin1(aquisicao), QString::fromLatin1(observacao)));
    }
    static corvane::db::Decimal dinheiro(const char* texto)
    {
        return *corvane::db::Decimal::parse(QString::fromLatin1(texto));
    }
    // An order of customer 100 and seller 1 with one item from interest 500; the order is loaded.
    int pedidoComItem(const QString& condicao = QStringLiteral("F"), int interesseItem = 500)
    {
        const int n = dm->NovoPedido(100, 1, condicao, QStringLiteral("Entrega em março"));
        EXPECT_GT(n, 0);
        dm->NovoItemPedido(n, interesseItem, 1, 2026, dinheiro("150000.50"));
        dm->CarregaPedidoVenda(n, false);
        return n;
    }
    QString texto(const QString& sql) const { return scalar(sql).toString(); }

    std::unique_ptr<TdmPedidoVenda> dm;
    std::optional<TVersaoEscolhida> versao = TVersaoEscolhida{1, QStringLiteral("CAB"), QStringLiteral("Cabine")};
    std::optional<QString> numero;
    std::vector<TEmailPedido> emails;

private:
    bool controlaEstoque = false;
};
