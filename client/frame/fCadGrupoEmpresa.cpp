/*
 * Edits company groups as master rows and the companies linked to each group as detail rows, on
 * top of a shared master/detail form. The constructor opens the list of companies, describes both
 * queries and hands them to the base class with their tables and key, then declares the fields of
 * each grid. Before a link is written, AntesGravarDetalhe asks the database whether the company is
 * already taken and stops the write with a message and an Abort. fCodEmp holds the last company
 * chosen, set by the grid's lookup and again before a write.
 */
#include "fCadGrupoEmpresa.h"

#include "Abort.h"
#include "FuncoesMensagem.h"
#include "GradeEditores.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include <QLabel>

using namespace corvane::db;

TfrmCadGrupoEmpresa::TfrmCadGrupoEmpresa(QWidget* AOwner) : TfrmCadastroMestreDetalheSimples(AOwner)
{
    setObjectName(QStringLiteral("frmCadGrupoEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro de Grupos de Empresas"));
    lblTituloMestre->setText(QStringLiteral("Grupos"));
    lblTituloDetalhe->setText(QStringLiteral("Empresas vinculadas"));
    const QSqlDatabase db = dmConexoes->MyConnection1();
    qryEmpresas = new Query(db, this);
    qryEmpresas->setObjectName(QStringLiteral("qryEmpresas"));
    qryEmpresas->setSql(QStringLiteral("SELECT CODEMP, NOME FROM EMPRESA ORDER BY NOME"));
    qryEmpresas->setReadOnly(true);
    // Opened here because it is the list behind the lookup column of the detail grid; the master
    // and detail queries are only configured in this constructor.
    ExecutaAcaoDataset([this] { qryEmpresas->open(); });

    qryGrupo = new Query(db, this);
    qryGrupo->setObjectName(QStringLiteral("qryGrupo"));
    qryGrupo->setSql(QStringLiteral("SELECT CODGRUPO, NOMEGRUPO, ATIVO FROM TABGRPEMPRESA ORDER BY NOMEGRUPO"));
    qryGrupo->onNewRecord += [](Dataset& ds) { ds.field(QStringLiteral("ATIVO")).setValue(1); };
    qryEmpresaGrupo = new Query(db, this);
    qryEmpresaGrupo->setObjectName(QStringLiteral("qryEmpresaGrupo"));
    qryEmpresaGrupo->setSql(QStringLiteral(
        "SELECT A.CODGRUPO, A.CODEMP, B.NOME FROM TABEMPRESAGRUPO A INNER JOIN EMPRESA B ON B.CODEMP = A.CODEMP "
        "WHERE A.CODGRUPO = :MSC_CODGRUPO ORDER BY B.NOME"));
    // the company is chosen, never drawn
    qryEmpresaGrupo->setUpdateTable(QStringLiteral("TABEMPRESAGRUPO"));
    // The link row is identified by the pair, not by a code of its own. Since the SELECT also
    // joins EMPRESA, the update table has to be named so that writes go to the link table alone.
    qryEmpresaGrupo->setKeyFields(QStringLiteral("CODGRUPO;CODEMP"));

    setDataSetPrincipal(qryGrupo);
    setTabelaPrincipal(QStringLiteral("TABGRPEMPRESA"));
    setCampoChave(QStringLiteral("CODGRUPO"));
    setChaveOffline(false);
    setDataSetDetalhe(qryEmpresaGrupo);
    setTabelaDetalhe(QStringLiteral("TABEMPRESAGRUPO"));

    ModeloMestre();
    DeclaraCampos(qryGrupo, {
        {.Nome = "CODGRUPO", .Rotulo = "Código", .Editor = TEditorCampo::SomenteLeitura},
        {.Nome = "NOMEGRUPO", .Rotulo = "Nome do Grupo", .Requerido = true, .Editor = TEditorCampo::Maiusculas},
        {.Nome = "ATIVO", .Rotulo = "Ativo", .Editor = TEditorCampo::Check},
    }, grdCadastro);
    ModeloDetalhe();
    // NOME belongs to EMPRESA and is read through the join, so it is marked as not written.
    // CODGRUPO is required but has no column: it ties the row to its group and is not for the user
    // to type.
    DeclaraCampos(qryEmpresaGrupo, {
        {.Nome = "CODEMP", .Rotulo = "Empresa Vinculada", .Requerido = true, .Editor = TEditorCampo::Lookup,
         .Lista = qryEmpresas, .ListaChave = "CODEMP", .ListaTexto = "NOME"},
        {.Nome = "CODGRUPO", .Rotulo = "Grupo", .Requerido = true, .Coluna = false},
        {.Nome = "NOME", .Grava = false, .Coluna = false},
    }, grdDetalhe);
    if (TColunaGrade* c = ColunaLookup(grdDetalhe, QStringLiteral("CODEMP"), qryEmpresas, QStringLiteral("CODEMP"),
                                       QStringLiteral("NOME")))
        c->AoAlterar = [this] { fCodEmp = qryEmpresaGrupo->field(QStringLiteral("CODEMP")).asLongLong(); };
}

// Returning lets the write go on; throwing Abort stops it. For example, company 7 linked to group
// 2 and now being saved under group 3 is refused with the name of group 2.
void TfrmCadGrupoEmpresa::AntesGravarDetalhe()
{
    TfrmCadastroMestreDetalheSimples::AntesGravarDetalhe();
    const qlonglong empresa = qryEmpresaGrupo->field(QStringLiteral("CODEMP")).asLongLong();
    const qlonglong grupo = qryGrupo->field(QStringLiteral("CODGRUPO")).asLongLong();
    fCodEmp = empresa;
    const QVariantHash valores{{QStringLiteral("CodEmp"), empresa}, {QStringLiteral("CodGrupo"), grupo}};
    // Leaving the current group out of the search keeps the company's own link from counting as a
    // conflict. An invalid result means that no other group has it.
    const QVariant outro = scalarSql(qryGrupo->database(),
                                     QStringLiteral("SELECT B.NOMEGRUPO FROM TABEMPRESAGRUPO A "
                                                    "INNER JOIN TABGRPEMPRESA B ON B.CODGRUPO = A.CODGRUPO "
                                                    "WHERE A.CODEMP = :CodEmp AND A.CODGRUPO <> :CodGrupo"),
                                     valores);
    if (outro.isValid()) {
        Aviso(QStringLiteral("Não é possível vincular a empresa selecionada pois ela já faz parte do grupo ")
              + outro.toString() + QStringLiteral("."));
        throw Abort();
    }
    // A row being edited is already in the table, so the duplicate query below would find the row
    // itself and refuse it. Only inserts go further.
    if (qryEmpresaGrupo->state() != DatasetState::Insert)
        return;
    const QVariant atual = scalarSql(qryGrupo->database(),
                                     QStringLiteral("SELECT CODEMP FROM TABEMPRESAGRUPO "
                                                    "WHERE CODEMP = :CodEmp AND CODGRUPO = :CodGrupo"),
                                     valores);
    if (atual.isValid()) {
        Aviso(QStringLiteral("A empresa selecionada já faz parte do grupo atual."));
        throw Abort();
    }
}
