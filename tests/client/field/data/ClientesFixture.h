/*
 * Gives the customer tests a data module wired to a screen that only takes notes. SetUp builds the
 * module on the connection opened by CampoTest and hands it the fake screen, so feedback such as
 * focus moves, totals and detail requests ends up in plain fields that a test can compare. A test
 * usually opens the customers with abre, starts or edits a record, and saves it with grava, which
 * turns a refusal into text.
 */
#pragma once

#include "CampoFixture.h"
#include "DMTerravel.h"
#include "Abort.h"
#include "Query.h"

#include <memory>

// The customer-file screen as the module sees it: records what it is asked to do.
class TelaFalsa : public TTelaCadastroClientes {
public:
    void FocaCampo(const QString& Campo) override { focos << Campo; }
    void AbreListaPessoa() override { listaPessoa = true; }
    QDate InicioServicos() const override { return QDate(2024, 1, 1); }
    QDate FimServicos() const override { return QDate(2024, 12, 31); }
    // Keeps the size of the last call only, so a list that grew from one call to the next would
    // show.
    void PintaRotulos(const corvane::db::Dataset&, const QStringList& Campos) override { rotulos = Campos.size(); }
    void MostraPotencialCultura(TFaixaPotencial f) override { cultura = f; }
    void MostraPotencialEquipamento(TFaixaPotencial f) override { equipamento = f; }
    void MostraTotaisCulturas(const TTotaisCulturas& t) override
    {
        totais = t;
        ++totalizacoes;
    }
    void InsereDetalhe(TDetalheCliente d) override { detalhes << d; }

    QStringList focos;
    bool listaPessoa = false;
    int rotulos = 0;
    TFaixaPotencial cultura = TFaixaPotencial::Nenhuma;
    TFaixaPotencial equipamento = TFaixaPotencial::Nenhuma;
    TTotaisCulturas totais;
    int totalizacoes = 0;
    QList<TDetalheCliente> detalhes;
};

// The customer data module on the field of CampoTest, with a screen that records its feedback.
class ClientesTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        if (HasFatalFailure())
            return;
        // customer 100 holds CPF 529.982.247-25, customer 101 CNPJ 11.222.333/0001-81
        exec("UPDATE TABCLIENTE SET FISJUR = 'F', CPF = '52998224725', FONECOBCLI = '5433330000', "
             "CELCOBCLI = '54999990000' WHERE CODCLI = 100");
        exec("UPDATE TABCLIENTE SET FISJUR = 'J', CNPJ = '11222333000181', FONECOBCLI = '5433330001', "
             "CELCOBCLI = '54999990001' WHERE CODCLI = 101");
        principal = std::make_unique<TdmPrincipal>(nullptr, conexoes->MyConnection1(), conexoes->ZcTerravel());
        principal->DefineTela(&tela);
    }
    void TearDown() override
    {
        // The module works on the connection that the parent's TearDown destroys, so it goes
        // first.
        principal.reset();
        CampoTest::TearDown();
    }

    void configura(const char* nome, const char* valor)
    {
        exec(QStringLiteral("INSERT INTO TABCONFIGURACAO (SEQ, CONNOME, CONVAL) SELECT IFNULL(MAX(SEQ), 0) + 1, '%1', '%2' "
                            "FROM TABCONFIGURACAO")
                 .arg(nome, valor));
    }

    corvane::db::Query& abre(const QVariant& codCli = {})
    {
        // Without a code the parameter is null and the query brings all the customers the user may
        // see. The returned reference is always the same dataset, so references from earlier calls
        // follow the reopening.
        corvane::db::Query& c = *principal->QrCliente;
        c.close();
        c.param("CODCLI").setValue(codCli);
        c.open();
        return c;
    }

    // A new customer with every field the fixed levels ask for.
    void novo(const QString& nome, const QString& fisjur = QStringLiteral("F"))
    {
        // The dataset must be open already. An empty fisjur is stored as null, meaning no person
        // kind chosen.
        corvane::db::Query& c = *principal->QrCliente;
        c.append();
        c.field("NOMECLI").setValue(nome);
        c.field("FISJUR").setValue(fisjur.isEmpty() ? QVariant() : QVariant(fisjur));
        c.field("FONECOBCLI").setValue("5433331111");
        c.field("CELCOBCLI").setValue("54999991111");
        c.field("CODVENDEDOR").setValue(1);
        c.field("CODCIDADE").setValue(1);
    }

    // Posts; the warning shown when the save was refused, empty when it went through.
    QString grava()
    {
        // Only Abort counts as a refusal; a database error goes through to the test. A refusal
        // without notice gets its own text, so it can't be mistaken for a save.
        mensagens.clear();
        try {
            principal->QrCliente->post();
        } catch (const corvane::db::Abort&) {
            const QStringList avisos = textos(TipoMensagem::Aviso);
            return avisos.isEmpty() ? QStringLiteral("(recusado sem aviso)") : avisos.join(" | ");
        }
        return {};
    }

    // Declared before the module that holds its address, so it is destroyed after it.
    TelaFalsa tela;
    std::unique_ptr<TdmPrincipal> principal;
};

