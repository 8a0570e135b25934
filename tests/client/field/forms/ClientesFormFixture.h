/*
 * Puts the customer screen on top of the ClientesTest data and gives its tests helpers to open it,
 * search in it and read the listed codes. SetUp loads the shared lists and points the globals
 * dmConsultasGerais and dmPrincipal at modules held by the fixtures, which must happen before a
 * form is created. TearDown goes the other way: the form first, then the globals, then the
 * modules.
 */
#pragma once

#include "Clientes.h"
#include "FuncoesOrv.h"
#include "Query.h"
#include "VarGlobais.h"
#include "client/field/data/ClientesFixture.h"
#include "dmConsGerais.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// The field of ClientesTest with the name and city in the field list, the shared lists and the
// customer module as dmPrincipal.
class ClientesFormTest : public ClientesTest {
protected:
    void SetUp() override
    {
        ClientesTest::SetUp();
        if (HasFatalFailure())
            return;
        // Rows that already exist only get the new description, so the insert cannot fail on a
        // duplicate key.
        exec("INSERT INTO TABCMPOBRIG (TABELA, CAMPO, DESCCAMPO) VALUES "
             "('TABCLIENTE', 'NOMECLI', 'Nome'), ('TABCLIENTE', 'CODCIDADE', 'Cidade') "
             "ON DUPLICATE KEY UPDATE DESCCAMPO = VALUES(DESCCAMPO)");
        exec("UPDATE TABCLIENTE SET ENDERECOPADRAO = 1");
        CarregaOpcoesPesquisa();
        CarregaPotenciaisCompra();
        CarregaTemperaturas();
        CarregaFormasAquisicao();
        consultas = std::make_unique<TdmConsultasGerais>(nullptr, conexoes->MyConnection1());
        dmConsultasGerais = consultas.get();
        principal->DefineTela(nullptr);
        dmPrincipal = principal.get();
    }
    void TearDown() override
    {
        form.reset();
        dmPrincipal = nullptr;
        dmConsultasGerais = nullptr;
        consultas.reset();
        ClientesTest::TearDown();
    }

    void abreTela(int codCli = 0)
    {
        form = std::make_unique<TFrmClientes>();
        // Set before show() so that the screen opens with it: 0 lists the customers, 101 opens the
        // record of that customer.
        form->fCodCliFiltro = codCli;
        form->show();
        QApplication::processEvents();
    }
    void pesquisa(const char* coluna, int criterio, const QString& texto)
    {
        form->cmbCampos->setValor(QString::fromLatin1(coluna));
        form->cmbCriterio->setCurrentIndex(criterio);
        form->edtPesquisa->setText(texto);
        QTest::keyClick(form->edtPesquisa, Qt::Key_Return);
    }
    QList<int> listados() const
    {
        QList<int> r;
        corvane::db::Query& c = *principal->QrCliente;
        for (int i = 0; i < c.recordCount(); ++i)
            r << c.valueAt(i, c.field("CODCLI").index()).toInt();
        // Sorted so that tests can compare codes whatever order the list has.
        std::sort(r.begin(), r.end());
        return r;
    }

    std::unique_ptr<TdmConsultasGerais> consultas;
    std::unique_ptr<TFrmClientes> form;
};

} // namespace
