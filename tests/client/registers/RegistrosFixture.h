#pragma once

#include "client/frame/MenuFixture.h"

#include "DBNavegador.h"
#include "FuncoesMensagem.h"
#include "dmConsGerais.h"
#include "fFormGenericoFixo.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

// The registers' tests: ADMIN in company 10, the shared look-ups, one vehicle brand; a click on a
// navigator's button and the texts of the messages shown.
class RegistrosTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (HasFatalFailure())
            return;
        entra(1, "ADMIN", true, 10);
        consultas = std::make_unique<TdmConsultasGerais>();
        dmConsultasGerais = consultas.get();
        exec("INSERT INTO TABVEIMARCA VALUES (1, 'FIAT')");
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmConsultasGerais = nullptr;
        consultas.reset();
        MenuTest::TearDown();
    }
    std::unique_ptr<TdmConsultasGerais> consultas;
};

// A value typed into a field.
struct Valor {
    const char* campo;
    QVariant valor;
};

inline corvane::db::Query* principal(QDialog* f)
{
    return static_cast<TfrmFormGenericoFixo*>(f)->DataSetPrincipal();
}

inline const char* const kGrade = "navCadastro";
inline const char* const kNavegador = "cxDBNavigator1";
inline const char* const kAbas = "cxDBNavigator4";
