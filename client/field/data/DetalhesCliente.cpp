// The rules of the customer's detail records: properties, crops, machines and accessories,
// purchase interests with their reminder visit, bank accounts, and the screen's feedback.
#include "DMTerravel.h"

#include "FuncoesMensagem.h"
#include "FuncoesOrv.h"
#include "FuncoesQuery.h"
#include "VarGlobais.h"
#include "Abort.h"
#include "DisplayFormat.h"
#include "Query.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include <QTime>

using corvane::db::Abort;
using corvane::db::Dataset;
using corvane::db::DatasetState;
using corvane::db::Query;

namespace {

// An unknown or empty code gives an empty text, which leaves a blank after the caption in the
// reminder. The letters differ between the two lists: F is financing here and cold in
// descricaoTemperatura.
QString descricaoAquisicao(const QString& tipo)
{
    if (tipo == u"V")
        return QStringLiteral("À Vista");
    if (tipo == u"C")
        return QStringLiteral("Consórcio");
    if (tipo == u"F")
        return QStringLiteral("Financiamento");
    return {};
}

QString descricaoTemperatura(const QString& temperatura)
{
    if (temperatura == u"Q")
        return QStringLiteral("Quente");
    if (temperatura == u"M")
        return QStringLiteral("Morno");
    if (temperatura == u"F")
        return QStringLiteral("Frio");
    return {};
}

int contagem(const QSqlDatabase& db, const QString& sql, const QVariantHash& valores)
{
    return corvane::db::scalarSql(db, sql, valores).toInt();
}

} // namespace

// Null when the customer query is closed or empty. Callers rely on that: regrasBanco refuses the
// post, Solicita_Preencher_Cadastro asks nothing, and TotalizaCulturas turns it into code 0.
QVariant TdmPrincipal::codigoCliente() const
{
    if (!QrCliente->active() || QrCliente->isEmpty())
        return {};
    return QrCliente->field(QStringLiteral("CODCLI")).value();
}

// Used after the customer's stored row may have changed outside QrCliente. A customer in edit is
// skipped so that a refresh does not disturb what is being typed; it then shows the old values
// until a later refresh.
void TdmPrincipal::atualizaClienteSemEditar()
{
    if (QrCliente->active() && !QrCliente->editing())
        QrCliente->refresh();
}

// Meant to run once for each module: the handlers are added with +=, so a second call would make
// each of them run twice.
void TdmPrincipal::regrasDetalhes()
{
    regrasPropriedade();
    regrasCultura();
    regrasEquipamento();
    regrasInteresse();
    regrasBanco();
}

// A saved property goes through two stages: beforePost stops it while a required field is empty,
// and afterPost, with the row already stored, settles the default address and brings the customer
// and the crop totals up to date.
void TdmPrincipal::regrasPropriedade()
{
    for (const char* c : {"NOMEPROP", "CODCIDADE"})
        qryPropriedade->declareField(QString::fromLatin1(c)).setRequired(true);
    qryPropriedade->afterInsert += [this](Dataset&) {
        // Set before the question, so the new property belongs to the customer even when the copy
        // is declined.
        qryPropriedade->field(QStringLiteral("CODCLI")).setValue(codigoCliente());
        if (!Confirma(QStringLiteral("Deseja utilizar os mesmos dados de endereço e contato do cadastro de cliente?")))
            return;
        const std::pair<const char*, const char*> copias[] = {
            {"ENDCOBCLI", "ENDPROP"},       {"BAIRROCOBCLI", "BAIRROPROP"},   {"CEPCOBCLI", "CEPPROP"},
            {"CODCIDADE", "CODCIDADE"},     {"FONECOBCLI", "FONEPROP"},       {"FONECOMCOBCLI", "FONECOMPROP"},
            {"CELCOBCLI", "CELPROP"},       {"EMAILCOBCLI", "EMAILPROP"},     {"CNPJ", "CNPJ"},
        };
        for (const auto& [de, para] : copias)
            qryPropriedade->field(QString::fromLatin1(para))
                .setValue(QrCliente->field(QString::fromLatin1(de)).value());
    };
    qryPropriedade->beforePost += [this](Dataset&) {
        if (!ValidaCamposRequeridos(*qryPropriedade))
            throw Abort();
    };
    qryPropriedade->afterPost += [this](Dataset&) {
        const int codCli = qryPropriedade->field(QStringLiteral("CODCLI")).asInt();
        // The row has been saved by now. Declining puts it back in edit so that a default can be
        // marked, and everything below waits for the next post.
        if (!EnderecoPadraoCliente(codCli) &&
            !Confirma(QStringLiteral("Não foi definido um endereço padrão. Deseja salvar mesmo assim?"))) {
            qryPropriedade->edit();
            return;
        }
        // Leaves one default address per customer, counting the customer's own. If property 11 was
        // the default and 12 is saved as such, the first statement clears 11 and the second clears
        // the flag in tabcliente.
        if (qryPropriedade->field(QStringLiteral("ENDERECOPADRAO")).asBool()) {
            const QVariantHash valores{{QStringLiteral("CodCli"), codCli},
                                       {QStringLiteral("CodProp"), qryPropriedade->field(QStringLiteral("CODPROP")).value()}};
            corvane::db::execSql(fConexao,
                                 QStringLiteral("update tabprop set ENDERECOPADRAO = 0 "
                                                "where CODCLI = :CodCli and CODPROP <> :CodProp"),
                                 valores);
            qryPropriedade->refresh();
            corvane::db::execSql(fConexao, QStringLiteral("update tabcliente set ENDERECOPADRAO = 0 where CODCLI = :CodCli"),
                                 valores);
            atualizaClienteSemEditar();
        }
        AtualizouCliente = true;
        fAreaCultura.reset();
        Solicita_Preencher_Cadastro();
        TotalizaCulturas();
    };
    qryPropriedade->beforeDelete += [this](Dataset&) {
        if (contagem(fConexao, QStringLiteral("select COUNT(*) from tabhistorico where CODPROP = :CodProp"),
                     {{QStringLiteral("CodProp"), qryPropriedade->field(QStringLiteral("CODPROP")).value()}}) > 0) {
            Aviso(QStringLiteral("Não é possível excluir essa propriedade pois ela está em uso em um ou mais apontamentos."));
            throw Abort();
        }
    };
}

void TdmPrincipal::regrasCultura()
{
    qryCultura->declareField(QStringLiteral("CODCULTURA")).setRequired(true);
    qryCultura->afterInsert += [this](Dataset&) {
        // A crop hangs on the property that is current at this moment, so that property must
        // already have its CODPROP.
        qryCultura->field(QStringLiteral("CODPROP")).setValue(qryPropriedade->field(QStringLiteral("CODPROP")).value());
    };
    qryCultura->beforePost += [this](Dataset&) {
        if (!ValidaCamposRequeridos(*qryCultura))
            throw Abort();
    };
    // A removed crop changes the potential and the totals as a saved one does.
    auto recalcula = [this](bool solicita) {
        // The order matters. The cached area goes first, or AtualizaPotencialCultura would grade
        // the crop with the old total; the customer's potential is then recalculated, and the list
        // is reread before its band is shown.
        fAreaCultura.reset();
        const QVariant codCli = codigoCliente();
        AtualizaPotencialCliente(codCli);
        if (qryCultura->active())
            qryCultura->refresh();
        AtualizaPotencialCultura();
        TotalizaCulturas();
        AtualizouCliente = true;
        // Only a save leads to the prompts. After the last crop of a property is removed its count
        // is 0, and asking here could at once offer to insert another.
        if (solicita)
            Solicita_Preencher_Cadastro();
    };
    qryCultura->afterPost += [recalcula](Dataset&) { recalcula(true); };
    qryCultura->afterDelete += [recalcula](Dataset&) { recalcula(false); };
    qryCultura->afterScroll += [this](Dataset&) { AtualizaPotencialCultura(); };
}

void TdmPrincipal::regrasEquipamento()
{
    qryEquipamento->afterInsert += [this](Dataset&) {
        qryEquipamento->field(QStringLiteral("CODCLI")).setValue(codigoCliente());
        // The search writes the model's fields into the new row itself, so the defaults below are
        // reached only with a model chosen.
        if (!openPesquisaModelo()) {
            qryEquipamento->cancel(); // a machine always starts from a chosen model
            return;
        }
        qryEquipamento->field(QStringLiteral("FINANCIAMENTO")).setValue(QStringLiteral("N"));
        qryEquipamento->field(QStringLiteral("CONSORCO")).setValue(QStringLiteral("N"));
        qryEquipamento->field(QStringLiteral("ADQEMPRESA")).setValue(0);
    };
    // Shared by post and delete, so removing the last machine also leads to
    // Solicita_Preencher_Cadastro, which can offer to insert a new one.
    auto aposGravar = [this](Dataset&) {
        if (qryEquipamento->active())
            qryEquipamento->refresh();
        AtualizaPotencialCliente(codigoCliente());
        AtualizaPotencialEquipamento();
        AtualizouCliente = true;
        Solicita_Preencher_Cadastro();
    };
    qryEquipamento->afterPost += aposGravar;
    qryEquipamento->afterDelete += aposGravar;
    // Keeps the accessory list on the current machine: the list is closed, given the customer and
    // machine codes, and opened again. With no machine the code passed is null.
    qryEquipamento->afterScroll += [this](Dataset&) {
        AtualizaPotencialEquipamento();
        qryEquipAcessorios->close();
        qryEquipAcessorios->param(QStringLiteral("CODCLI")).setValue(codigoCliente());
        qryEquipAcessorios->param(QStringLiteral("CODEQUIP"))
            .setValue(qryEquipamento->isEmpty() ? QVariant() : qryEquipamento->field(QStringLiteral("CODIGO")).value());
        qryEquipAcessorios->open();
    };
    qryEquipAcessorios->afterInsert += [this](Dataset&) {
        qryEquipAcessorios->field(QStringLiteral("CODCLI")).setValue(codigoCliente());
        qryEquipAcessorios->field(QStringLiteral("CODEQUIP")).setValue(qryEquipamento->field(QStringLiteral("CODIGO")).value());
    };
}

// An interest passes through several methods: openPesquisaModeloInt sets fInseriuModelo and
// appends, afterInsert fills the defaults, beforePost prepares the reminder in fLembrete,
// gravaLembrete writes it and stores its key, and afterPost renews the customer's temperature.
void TdmPrincipal::regrasInteresse()
{
    for (const char* c : {"ANO", "VALOR", "TIPOAQUISICAO", "TEMPERATURA", "DATACOMPRA"})
        qrInteresseCli->declareField(QString::fromLatin1(c)).setRequired(true);
    qrInteresseCli->declareField(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    qrInteresseCli->declareField(QStringLiteral("ATIVO")).setDefaultValue(1);
    qrInteresseCli->afterInsert += [this](Dataset&) {
        // an interest starts only from a confirmed model search
        const bool escolhido = fInseriuModelo;
        // Consumed by the insert it allows, so the same search cannot let a second append through.
        fInseriuModelo = false;
        if (!escolhido) {
            qrInteresseCli->cancel();
            return;
        }
        const QDate hoje = QDate::currentDate();
        qrInteresseCli->field(QStringLiteral("CODCLI")).setValue(codigoCliente());
        qrInteresseCli->field(QStringLiteral("SATATUSNEGOCIACAO")).setValue(QStringLiteral("A"));
        qrInteresseCli->field(QStringLiteral("DATACOMPRA")).setValue(hoje);
        qrInteresseCli->field(QStringLiteral("DATACONCLUSAO")).setValue(hoje);
        qrInteresseCli->field(QStringLiteral("ANO")).setValue(hoje.year());
        qrInteresseCli->field(QStringLiteral("DATACRIACAO")).setValue(hoje);
        qrInteresseCli->field(QStringLiteral("TEMPERATURA")).setValue(QStringLiteral("M"));
    };
    qrInteresseCli->beforePost += [this](Dataset&) {
        // A reminder left from a post that failed must not be written with this one.
        fLembrete.clear();
        if (CamposRequeridosFaltando(*qrInteresseCli))
            throw Abort();
        // Only C is closed to changes here; an interest with status N can still be edited, while
        // the delete rule below refuses both C and N.
        if (qrInteresseCli->field(QStringLiteral("SATATUSNEGOCIACAO")).asString() == u"C") {
            Aviso(QStringLiteral("Apenas equipamentos de interesse com status aberto ou não concluído podem ser alterados"));
            throw Abort();
        }
        // Only a new interest gets a reminder, so editing one does not create a second visit. The
        // result is ignored: when no reminder type exists the interest can still be saved.
        if (qrInteresseCli->state() == DatasetState::Insert)
            CriaLembreteInteresse();
    };
    qrInteresseCli->afterPost += [this](Dataset&) {
        fLembrete.clear();
        AtualizaTemperaturaCliente(qrInteresseCli->field(QStringLiteral("CODCLI")).asInt());
        atualizaClienteSemEditar();
        AtualizouCliente = true;
    };
    // An interest is never deleted: an open one without an order is deactivated instead.
    qrInteresseCli->beforeDelete += [this](Dataset&) {
        const QString status = qrInteresseCli->field(QStringLiteral("SATATUSNEGOCIACAO")).asString();
        if (status == u"C" || status == u"N") {
            Aviso(QStringLiteral("Apenas equipamentos de interesse com status aberto podem ser excluídos."));
            throw Abort();
        }
        if (!qrInteresseCli->field(QStringLiteral("CODPEDIDO")).isNull()) {
            Aviso(QStringLiteral("Não é possível excluir esse interesse pois ele faz parte de um pedido de venda."));
            throw Abort();
        }
        // Both the customer and the interest codes are read before the refresh, since the
        // deactivated row may no longer be the current one afterwards.
        const int codCli = qrInteresseCli->field(QStringLiteral("CODCLI")).asInt();
        InativaInteresseCompra(qrInteresseCli->field(QStringLiteral("CODIGO")).asInt());
        qrInteresseCli->refresh();
        AtualizaTemperaturaCliente(codCli);
        atualizaClienteSemEditar();
        AtualizouCliente = true;
        // Thrown although the work succeeded: it stops the dataset from deleting the row that was
        // just deactivated.
        throw Abort();
    };
}

// Prepares the visit in fLembrete and writes nothing to the database; gravaLembrete does that.
// False means that no contact type was found for reminders, and fLembrete then stays empty.
bool TdmPrincipal::CriaLembreteInteresse()
{
    qryAux->close();
    // The inner join makes a customer without a matching seller return no row, so status, seller
    // and department all end up null. The left join lets a seller without a department through
    // with only CODDEP null.
    qryAux->setSql(QStringLiteral("SELECT A.CODCLI, A.idStatus, B.CODVENDEDOR, C.CODDEP FROM tabcliente A "
                                  "INNER JOIN tabvendedores B ON A.CODVENDEDOR = B.CODVENDEDOR "
                                  "LEFT JOIN tabdepartamento C ON B.CODDEP = C.CODDEP WHERE A.CODCLI = :CODCLI"));
    qryAux->param(QStringLiteral("CODCLI")).setValue(qrInteresseCli->field(QStringLiteral("CODCLI")).value());
    qryAux->open();
    const bool achou = !qryAux->isEmpty();
    // CalculaTotaisCulturas uses qryAux too, so the values are copied out before it is closed.
    const QVariant status = achou ? qryAux->field(QStringLiteral("idStatus")).value() : QVariant();
    const QVariant vendedor = achou ? qryAux->field(QStringLiteral("CODVENDEDOR")).value() : QVariant();
    const QVariant departamento = achou ? qryAux->field(QStringLiteral("CODDEP")).value() : QVariant();
    qryAux->close();

    const Query& i = *qrInteresseCli;
    const QStringList linhas{
        QStringLiteral("Interesse de compra com previsão de compra para esta data:"),
        QStringLiteral("Marca: ") + i.field(QStringLiteral("DESCMARCA")).asString(),
        QStringLiteral("Modelo: ") + i.field(QStringLiteral("DESCMODELO")).asString(),
        QStringLiteral("Ano: ") + i.field(QStringLiteral("ANO")).asString() + QStringLiteral(" - Valor: ") +
            corvane::db::DisplayFormat::formatFloat(QStringLiteral("###,###,##0.00"), i.field(QStringLiteral("VALOR")).asDouble()),
        QStringLiteral("Tipo de aquisição: ") + descricaoAquisicao(i.field(QStringLiteral("TIPOAQUISICAO")).asString()) +
            QStringLiteral(" - Temperatura: ") + descricaoTemperatura(i.field(QStringLiteral("TEMPERATURA")).asString()),
        QStringLiteral("Observações: "),
        i.field(QStringLiteral("OBSERVACAO")).asString(),
    };

    const qint64 tipo = CodigoTipoVisitaLembrete();
    if (tipo < 1) {
        Aviso(QStringLiteral("Não foi encontrado nenhum cadastro de tipo de contato de categoria "
                             "\"LEMBRETE DE INTERESSE DE COMPRA\".") +
              u'\r' + QStringLiteral("O apontamento automático de lembrete do interesse não foi criado."));
        return false;
    }
    auto vazioNulo = [](const QVariant& v) { return v.isNull() || v.toString().isEmpty() ? QVariant() : v; };
    // The keys are field names that gravaLembrete looks up in qryHistorico, so each must exist in
    // that query. The visit falls on the expected purchase date, from 08:00 to 09:00.
    fLembrete = {
        {QStringLiteral("DATA"), i.field(QStringLiteral("DATACOMPRA")).value()},
        {QStringLiteral("HISTORICO"), linhas.join(QStringLiteral("\r\n"))},
        {QStringLiteral("CODCLI"), i.field(QStringLiteral("CODCLI")).value()},
        {QStringLiteral("HORA_INI"), QTime(8, 0)},
        {QStringLiteral("HORA_FIM"), QTime(9, 0)},
        {QStringLiteral("BAIXA"), 1},
        {QStringLiteral("CODTPVISITA"), tipo},
        {QStringLiteral("CODSTATUSCLI"), vazioNulo(status)},
        {QStringLiteral("CODVENDEDOR"), vazioNulo(vendedor)},
        {QStringLiteral("CODDEP"), vazioNulo(departamento)},
        {QStringLiteral("DATACRIACAO"), QDate::currentDate()},
        {QStringLiteral("USUCRIACAO"), gCodUsuario},
    };
    return true;
}

// Inside the interest's insert transaction: the reminder first, its key into the interest.
void TdmPrincipal::gravaLembrete()
{
    // Empty for an edited interest and when no reminder type was found; CODHIST is then left
    // alone.
    if (fLembrete.isEmpty())
        return;
    try {
        if (!qryHistorico->active())
            qryHistorico->open();
        qryHistorico->append();
        for (auto it = fLembrete.constBegin(); it != fLembrete.constEnd(); ++it)
            qryHistorico->field(it.key()).setValue(it.value());
        qryHistorico->post();
    } catch (const std::exception& e) {
        // Cancelling removes the half-filled visit from the dataset. An Abort is passed over
        // without a message, other errors are reported, and both leave as Abort so that the
        // interest is not saved without its reminder.
        qryHistorico->cancel();
        if (!dynamic_cast<const Abort*>(&e))
            ErroExcecao(QStringLiteral("Inserção de apontamento a partir de interesse de compra"), e);
        throw Abort();
    }
    qrInteresseCli->field(QStringLiteral("CODHIST")).setValue(fCodHistInteresse);
}

// Two kinds of empty field are told apart on saving: one that blocks the save outright, and one
// that the user may accept.
void TdmPrincipal::regrasBanco()
{
    qrBanco->afterInsert += [this](Dataset&) { qrBanco->field(QStringLiteral("cliente")).setValue(codigoCliente()); };
    qrBanco->beforePost += [this](Dataset&) {
        if (codigoCliente().isNull()) {
            Aviso(QStringLiteral("Nenhum cliente cadastrado"));
            throw Abort();
        }
        QString campo;
        if (ExisteCampoBloqueioVazio(*qrBanco, campo)) {
            Aviso(QStringLiteral("Campo ") + qrBanco->field(campo).displayLabel() + QStringLiteral(" não preenchido."));
            throw Abort();
        }
        // Accepting the gaps marks the record as pending with S; a later save with everything
        // filled turns it back to N.
        if (ExisteCampoObrigatorioVazio(*qrBanco)) {
            if (!Confirma(QStringLiteral("Campos obrigatórios não preenchidos. Deseja salvar mesmo assim?")))
                throw Abort();
            qrBanco->field(QStringLiteral("CADPENDENTE")).setValue(QStringLiteral("S"));
        } else {
            qrBanco->field(QStringLiteral("CADPENDENTE")).setValue(QStringLiteral("N"));
        }
    };
    qrBanco->afterPost += [this](Dataset&) {
        if (fTela && qrBanco->active())
            qrBanco->refresh();
    };
}

bool TdmPrincipal::openPesquisaModelo()
{
    const std::optional<TModeloEscolhido> m = PesquisaModelo ? PesquisaModelo() : std::nullopt;
    if (!m)
        return false;
    // In an insert the row is already open for writing. Only a machine being browsed needs edit,
    // which lets the same search replace the model of a stored one.
    if (qryEquipamento->state() == DatasetState::Browse)
        qryEquipamento->edit();
    const std::pair<const char*, QVariant> copias[] = {
        {"CODTIPOEQUIP", m->CODTIPOEQUIP}, {"NOMETIPOEQUIP", m->NOMETIPOEQUIP}, {"CODMARCA", m->marca},
        {"MARCA", m->DESCMARCA},           {"CODMODELO", m->id},         {"MODELO", m->modelo},
        {"SERIE", m->SERIE},               {"POTENCIA", m->POTENCIA},
    };
    for (const auto& [campo, valor] : copias)
        qryEquipamento->field(QString::fromLatin1(campo)).setValue(valor);
    return true;
}

bool TdmPrincipal::openPesquisaModeloInt(DatasetState AState)
{
    const std::optional<TModeloEscolhido> m = PesquisaModelo ? PesquisaModelo() : std::nullopt;
    // Must be set before append, whose afterInsert handler reads it and cancels the row when it is
    // false.
    fInseriuModelo = m.has_value();
    if (!m)
        return false;
    if (AState == DatasetState::Insert)
        qrInteresseCli->append();
    else
        qrInteresseCli->edit();
    if (!qrInteresseCli->editing())
        return false;
    const std::pair<const char*, QVariant> copias[] = {
        {"CODTIPOEQUIP", m->CODTIPOEQUIP}, {"NOMETIPOEQUIP", m->NOMETIPOEQUIP}, {"IDMARCA", m->marca},
        {"DESCMARCA", m->DESCMARCA},       {"CODMODELO", m->id},         {"DESCMODELO", m->modelo},
    };
    for (const auto& [campo, valor] : copias)
        qrInteresseCli->field(QString::fromLatin1(campo)).setValue(valor);
    return true;
}

// With limits 100 and 500, a total of 99 is Baixo, 100 and 500 are both Medio, and 501 is Alto. A
// single null limit counts as 0: without Medio, 0 to 500 is Medio; without Alto, a total from 100
// up is Alto.
TFaixaPotencial TdmPrincipal::FaixaPotencial(double Total, const QVariant& Medio, const QVariant& Alto)
{
    if (Medio.isNull() && Alto.isNull())
        return TFaixaPotencial::Nenhuma;
    if (Total < Medio.toDouble())
        return TFaixaPotencial::Baixo;
    if (Total <= Alto.toDouble())
        return TFaixaPotencial::Medio;
    return TFaixaPotencial::Alto;
}

TFaixaPotencial TdmPrincipal::FaixaPotencialCultura()
{
    if (!qryCultura->active() || qryCultura->isEmpty())
        return TFaixaPotencial::Nenhuma;
    const QVariant medio = qryCultura->field(QStringLiteral("PARPOTMEDIO")).value();
    const QVariant alto = qryCultura->field(QStringLiteral("PARPOTALTO")).value();
    if (medio.isNull() && alto.isNull())
        return TFaixaPotencial::Nenhuma;
    const QVariant codCli = codigoCliente();
    const QVariant codCul = qryCultura->field(QStringLiteral("CODCULTURA")).value();
    // the crop's area is read once per step of the customer (the crop list reopened with the
    // customer asks for it, and so does the customer's own change)
    if (!fAreaCultura || fAreaCultura->cliente != codCli || fAreaCultura->cultura != codCul) {
        // The area is summed over all the customer's properties, not just the one being shown, and
        // a sum without rows counts as 0.
        const double total =
            corvane::db::scalarSql(fConexao,
                                   QStringLiteral("select SUM(a.AREAHE) as TOTAL from tabpropculdetalhe a "
                                                  "inner join tabprop b on a.CODPROP = b.CODPROP "
                                                  "where b.CODCLI = :CodCli and a.CODCULTURA = :CodCul"),
                                   {{QStringLiteral("CodCli"), codCli}, {QStringLiteral("CodCul"), codCul}})
                .toDouble();
        // Both codes are stored with the total, so moving to another crop or customer misses the
        // cache. A change in the area itself goes unseen until the handlers of regrasPropriedade
        // or regrasCultura reset it.
        fAreaCultura = AreaCultura{codCli, codCul, total};
    }
    return FaixaPotencial(fAreaCultura->total, medio, alto);
}

TFaixaPotencial TdmPrincipal::FaixaPotencialEquipamento()
{
    if (!qryEquipamento->active() || qryEquipamento->isEmpty())
        return TFaixaPotencial::Nenhuma;
    const QVariant medio = qryEquipamento->field(QStringLiteral("PARPOTMEDIO")).value();
    const QVariant alto = qryEquipamento->field(QStringLiteral("PARPOTALTO")).value();
    if (medio.isNull() && alto.isNull())
        return TFaixaPotencial::Nenhuma;
    // Unlike the crop area, this total is not cached: each scroll to a machine with limits runs
    // the query again while a screen is attached.
    qryAtualizaPotencial->close();
    qryAtualizaPotencial->param(QStringLiteral("CODTPEQUIP")).setValue(qryEquipamento->field(QStringLiteral("CODTIPOEQUIP")).value());
    qryAtualizaPotencial->param(QStringLiteral("CODCLI")).setValue(codigoCliente());
    qryAtualizaPotencial->open();
    const double total = qryAtualizaPotencial->field(QStringLiteral("TOTAL")).asDouble();
    qryAtualizaPotencial->close();
    return FaixaPotencial(total, medio, alto);
}

void TdmPrincipal::AtualizaPotencialCultura()
{
    if (fTela)
        fTela->MostraPotencialCultura(FaixaPotencialCultura());
}

void TdmPrincipal::AtualizaPotencialEquipamento()
{
    if (fTela)
        fTela->MostraPotencialEquipamento(FaixaPotencialEquipamento());
}

// The property area counts every property, with or without an active crop.
TTotaisCulturas TdmPrincipal::CalculaTotaisCulturas(int CodCli)
{
    // AREATOTAL is the same on every row, so it is read once and not added up. Two properties of
    // 100 and 50 with crops of 60 and 30 in unit H give two rows, each with AREATOTAL 150: the
    // result is AreaPropriedades 150 and AreaCultivada 90.
    TTotaisCulturas t;
    qryAux->close();
    // A property without crops comes back as one row with no unit and adds nothing below. The test
    // on b.ATIVO sits in the join because in the WHERE it would remove such rows, and AREATOTAL
    // with them if none were left; an inactive crop just loses its unit and is skipped.
    qryAux->setSql(QStringLiteral("select c.AREAHE, b.UNIDCULTURA, "
                                  "(select SUM(TOTALAREA) from tabprop where CODCLI = :CodCli) as AREATOTAL "
                                  "from tabprop a "
                                  "left join tabpropculdetalhe c on a.CODPROP = c.CODPROP "
                                  "left join tabcultura b on c.CODCULTURA = b.CODCULTURA and b.ATIVO = 1 "
                                  "where a.CODCLI = :CodCli"));
    qryAux->param(QStringLiteral("CodCli")).setValue(CodCli);
    qryAux->open();
    if (!qryAux->isEmpty())
        t.AreaPropriedades = qryAux->field(QStringLiteral("AREATOTAL")).asDouble();
    for (qryAux->first(); !qryAux->eof(); qryAux->next()) {
        const QString unidade = qryAux->field(QStringLiteral("UNIDCULTURA")).asString();
        const double area = qryAux->field(QStringLiteral("AREAHE")).asDouble();
        if (unidade == u"H")
            t.AreaCultivada += area;
        else if (unidade == u"C")
            t.Cabecas += area;
        else if (unidade == u"L")
            t.Litros += area;
        else if (unidade == u"O")
            t.Outros += area;
    }
    qryAux->close();
    return t;
}

void TdmPrincipal::TotalizaCulturas()
{
    if (fTela)
        fTela->MostraTotaisCulturas(CalculaTotaisCulturas(codigoCliente().toInt()));
}

// Offers the missing details one at a time: property, crop, machine, then bank. It stops at the
// first insert it starts, and saving a property, crop or machine leads back here through afterPost
// for the next one. The result is false only when a mandatory bank account is missing.
bool TdmPrincipal::Solicita_Preencher_Cadastro()
{
    if (!fTela)
        return true;
    const QVariant codCli = codigoCliente();
    if (codCli.isNull())
        return true;
    const QVariantHash cliente{{QStringLiteral("CodCli"), codCli}};
    const int segmento = corvane::db::scalarSql(fConexao, QStringLiteral("SELECT SEGMENTO FROM EMPRESA WHERE CODEMP = :CodEmp"),
                                                {{QStringLiteral("CodEmp"), gCodEmpresa}})
                             .toInt();
    if (segmento == 3) {
        const int propriedades =
            contagem(fConexao, QStringLiteral("SELECT COUNT(*) FROM TABPROP WHERE CODCLI = :CodCli"), cliente);
        if (propriedades == 0 && Confirma(QStringLiteral("Deseja inserir uma nova propriedade?"))) {
            fTela->InsereDetalhe(TDetalheCliente::Propriedade);
            return true;
        }
        // Only the current property is examined for crops, so other properties without crops are
        // not asked about.
        const QVariant codProp = qryPropriedade->active() && !qryPropriedade->isEmpty()
            ? qryPropriedade->field(QStringLiteral("CODPROP")).value()
            : QVariant();
        const int culturas = contagem(fConexao, QStringLiteral("SELECT COUNT(*) FROM TABPROPCULDETALHE WHERE CODPROP = :CodProp"),
                                      {{QStringLiteral("CodProp"), codProp}});
        // Confirma comes last so that the question appears only when the other conditions hold. A
        // property must exist, so a user who declined to insert the first one is not asked about
        // crops.
        if (propriedades > 0 && !codProp.isNull() && culturas == 0 &&
            Confirma(QStringLiteral("Deseja inserir uma nova cultura a esta propriedade?"))) {
            fTela->InsereDetalhe(TDetalheCliente::Cultura);
            return true;
        }
    }
    if (contagem(fConexao, QStringLiteral("SELECT COUNT(*) FROM TABCLIENTEEQUIP WHERE CODCLI = :CodCli"), cliente) == 0 &&
        Confirma(QStringLiteral("Deseja inserir um novo equipamento?"))) {
        fTela->InsereDetalhe(TDetalheCliente::Equipamento);
        return true;
    }
    // Reached only when nothing above started an insert. Unlike the other details this is not a
    // question: the user is told that an account is needed and the insert starts without a choice.
    if (BancoObrigatorio() &&
        contagem(fConexao, QStringLiteral("SELECT COUNT(*) FROM TABCLIENTEBANCO WHERE cliente = :CodCli"), cliente) == 0) {
        Aviso(QStringLiteral("Cliente deve possuir ao menos um banco cadastrado."));
        fTela->InsereDetalhe(TDetalheCliente::Banco);
        return false;
    }
    return true;
}
