/*
 * Edits equipment types on a tabbed form, with the medium and high thresholds of purchase
 * potential, and starts the recalculation of that potential. The constructor builds the query and
 * the procedure call, then creates the editors and binds each one to its field. The button passes
 * the current type to RecalculaPotencialCompra, a free function that takes the procedure, question
 * and screen name as arguments, so other screens can use it with a crop instead.
 */
#include "fCadTipoEquipamento.h"

#include "EditoresPadrao.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "Transaction.h"
#include "uDMConexoes.h"

#include <QApplication>
#include <QGroupBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace corvane::db;

TfrmCadTipoEquipamento::TfrmCadTipoEquipamento(QWidget* AOwner) : TfrmCadastroPadraoAbas(AOwner)
{
    setObjectName(QStringLiteral("frmCadTipoEquipamento"));
    setWindowTitle(QStringLiteral("Cadastro de Tipos de Equipamento"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryTipoEquip = new Query(db, this);
    qryTipoEquip->setObjectName(QStringLiteral("qryTipoEquip"));
    qryTipoEquip->setSql(QStringLiteral("SELECT CODTIPOEQUIP, NOMETIPOEQUIP, PARPOTMEDIO, PARPOTALTO FROM TABTIPOEQUIP "
                                        "&MACROPESQUISA ORDER BY NOMETIPOEQUIP"));
    stpAtualizaPotencialCompra = new Query(db, this);
    stpAtualizaPotencialCompra->setObjectName(QStringLiteral("stpAtualizaPotencialCompra"));
    stpAtualizaPotencialCompra->setSql(
        QStringLiteral("CALL SP_ATRIBUI_POTENCIAL_CLIENTE(:P_CODCLI, :P_CODCULTURA, :P_CODTIPOEQUIP)"));

    setDataSetPrincipal(qryTipoEquip);
    setTabelaPrincipal(QStringLiteral("TABTIPOEQUIP"));
    setCampoChave(QStringLiteral("CODTIPOEQUIP"));
    setChaveOffline(true);
    setCampoPrincipalBusca(QStringLiteral("NOMETIPOEQUIP"));
    DeclaraCampos({
        {.Nome = "CODTIPOEQUIP", .Rotulo = "Código", .Tag = 1},
        {.Nome = "NOMETIPOEQUIP", .Rotulo = "Descrição", .Requerido = true, .Tag = 1},
        {.Nome = "PARPOTMEDIO", .Rotulo = "Valor potencial médio"},
        {.Nome = "PARPOTALTO", .Rotulo = "Valor potencial alto"},
    });

    auto edit = [](const char* nome, QWidget* pai) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtCodigo = edit("edtCodigo", abas->pnlCampos);
    // The code is shown but not typed by the user.
    edtCodigo->setReadOnly(true);
    edtDescricao = edit("edtDescricao", abas->pnlCampos);
    Maiusculas(edtDescricao);
    auto* grupo = new QGroupBox(QStringLiteral("Parâmetros para cálculo de potencial de compra do cliente"),
                                abas->pnlCampos);
    auto* layGrupo = new QFormLayout(grupo);
    edtMedio = edit("edtMedio", grupo);
    edtAlto = edit("edtAlto", grupo);
    layGrupo->addRow(QStringLiteral("Médio"), edtMedio);
    layGrupo->addRow(QStringLiteral("Alto"), edtAlto);
    cxButton1 = new QPushButton(QStringLiteral("Redefinir potencial de compra de todos os clientes"), abas->pnlCampos);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));

    TVinculoCampos* v = Vinculo();
    abas->AdicionaCampo(QStringLiteral("Código"), edtCodigo);
    v->vincula(edtCodigo, QStringLiteral("CODTIPOEQUIP"));
    abas->AdicionaCampo(QStringLiteral("Descrição"), edtDescricao);
    v->vincula(edtDescricao, QStringLiteral("NOMETIPOEQUIP"));
    // The group goes in as a single row, so its two editors are bound directly below without an
    // AdicionaCampo call of their own.
    abas->layCampos->addRow(grupo);
    v->vincula(edtMedio, QStringLiteral("PARPOTMEDIO"));
    v->vincula(edtAlto, QStringLiteral("PARPOTALTO"));
    abas->layCampos->addRow(cxButton1);
    setComponentePrincipal(edtDescricao);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmCadTipoEquipamento::cxButton1Click);
}

bool RecalculaPotencialCompra(Query& stp, const QString& pergunta, const QVariant& cultura, const QVariant& tipoEquip,
                              const QString& tela)
{
    if (!Confirma(pergunta))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Opened on the connection that stp itself uses, since the call would otherwise run
        // outside this transaction. It is declared inside the try, so on a failure it is destroyed
        // before the handler shows the error.
        Transaction t(stp.database());
        // The null customer code makes the procedure cover every customer; crop and equipment type
        // are passed on as given, and either may be null.
        stp.param(QStringLiteral("P_CODCLI")).setValue(QVariant());
        stp.param(QStringLiteral("P_CODCULTURA")).setValue(cultura);
        stp.param(QStringLiteral("P_CODTIPOEQUIP")).setValue(tipoEquip);
        stp.exec();
        t.commit();
    } catch (const std::exception& e) {
        // Each way out after the wait cursor is set must restore it once, because Qt stacks
        // override cursors. It is done before the message, so the user does not answer a dialog
        // under a wait cursor.
        QApplication::restoreOverrideCursor();
        MostraErroProcesso(tela, QStringLiteral("Recálculo de potencial"), QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    Informa(QStringLiteral("Processo concluído"));
    return true;
}

void TfrmCadTipoEquipamento::cxButton1Click()
{
    // The crop is null and the type is the one on the current row: with type 4 selected, the call
    // receives (null, null, 4). The result is not needed, as the function reports success and
    // failure itself.
    RecalculaPotencialCompra(*stpAtualizaPotencialCompra,
                             QStringLiteral("Deseja recalcular o potencial de compra de TODOS os clientes?"), QVariant(),
                             qryTipoEquip->field(QStringLiteral("CODTIPOEQUIP")).value(),
                             QStringLiteral("Cadastro de Tipos de Equipamento"));
}
