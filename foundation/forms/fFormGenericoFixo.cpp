#include "fFormGenericoFixo.h"

#include "DatasetGridBinding.h"
#include "FuncoesMensagem.h"
#include "FuncoesQueryTela.h"
#include "Abort.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "Statement.h"
#include "uDMConexoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

using namespace corvane;
using namespace corvane::db;

namespace {
QColor corRotulo(bool obrigatorio) { return obrigatorio ? QColor(255, 0, 0) : QColor(0, 0, 0); }
} // namespace

const QStringList& ListaUF()
{
    static const QStringList uf{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return uf;
}

bool ExecutaAcaoDataset(const std::function<void()>& acao)
{
    try {
        acao();
        return true;
    } catch (const Abort&) {
    } catch (const DbError& e) {
        if (!dmConexoes || !dmConexoes->MyConnection1Error(e))
            ErroExcecao(QStringLiteral("Erro ao gravar as informações"), e);
    } catch (const RIZAVADOVuveduduz& e) {
        Aviso(e.Message());
    } catch (const std::exception& e) {
        ErroExcecao(QStringLiteral("Erro ao gravar as informações"), e);
    }
    return false;
}

// ---- navigator ----------------------------------------------------------------------------------

TDBNavegador::TDBNavegador(const QList<Botao>& botoes, QWidget* parent) : QWidget(parent)
{
    static const char* nomes[nbCount] = {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
                                         "nbDelete", "nbPost", "nbCancel", "nbRefresh"};
    static const char* textos[nbCount] = {"Primeiro", "Anterior", "Próximo", "Último", "Inserir",
                                          "Excluir", "Gravar", "Cancelar", "Atualizar"};
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    for (Botao b : botoes) {
        auto* btn = new QToolButton(this);
        btn->setObjectName(QString::fromLatin1(nomes[b]));
        btn->setText(QString::fromUtf8(textos[b]));
        btn->setToolTip(btn->text());
        btn->setFocusPolicy(Qt::NoFocus);
        connect(btn, &QToolButton::clicked, this, [this, b] { clica(b); });
        lay->addWidget(btn);
        fBotoes.insert(b, btn);
    }
    lay->addStretch();
    atualizaBotoes();
}

void TDBNavegador::setDataset(Dataset* dataset)
{
    if (fDataset)
        disconnect(fDataset, nullptr, this, nullptr);
    fDataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::stateChanged, this, &TDBNavegador::atualizaBotoes);
        connect(dataset, &Dataset::currentChanged, this, &TDBNavegador::atualizaBotoes);
        connect(dataset, &Dataset::resetDone, this, &TDBNavegador::atualizaBotoes);
    }
    atualizaBotoes();
}

void TDBNavegador::clica(Botao b)
{
    emit ButtonClick(int(b));
    Dataset* ds = fDataset;
    if (!ds)
        return;
    const bool ok = ExecutaAcaoDataset([&] {
        switch (b) {
        case nbFirst: ds->first(); break;
        case nbPrior: ds->prior(); break;
        case nbNext: ds->next(); break;
        case nbLast: ds->last(); break;
        case nbInsert: ds->insert(); break;
        case nbDelete: if (!ds->isEmpty() || ds->editing()) ds->remove(); break;
        case nbPost: fGrava ? fGrava(*ds) : ds->post(); break;
        case nbCancel: ds->cancel(); break;
        case nbRefresh: ds->refresh(); break;
        default: break;
        }
    });
    atualizaBotoes();
    if (ok)
        emit AcaoConcluida(int(b));
}

void TDBNavegador::atualizaBotoes()
{
    const bool ativo = fDataset && fDataset->active();
    const bool editando = ativo && fDataset->editing();
    const bool vazio = !ativo || fDataset->isEmpty();
    for (auto it = fBotoes.begin(); it != fBotoes.end(); ++it) {
        bool on = ativo;
        switch (it.key()) {
        case nbFirst: case nbPrior: case nbNext: case nbLast: on = ativo && !vazio && !editando; break;
        case nbInsert: on = ativo && !editando && !fDataset->readOnly(); break;
        case nbDelete: on = ativo && !vazio && !fDataset->readOnly(); break;
        case nbPost: case nbCancel: on = editando; break;
        default: break;
        }
        it.value()->setEnabled(on);
    }
}

// ---- column editors -----------------------------------------------------------------------------

TDelegateLista::TDelegateLista(QStringList itens, QObject* parent)
    : QStyledItemDelegate(parent), fItens(std::move(itens))
{
}

QWidget* TDelegateLista::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* cmb = new QComboBox(parent);
    cmb->addItems(fItens);
    return cmb;
}

void TDelegateLista::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QComboBox*>(editor)->setCurrentIndex(fItens.indexOf(index.data(Qt::EditRole).toString()));
}

void TDelegateLista::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* cmb = static_cast<QComboBox*>(editor);
    model->setData(index, cmb->currentIndex() < 0 ? QVariant() : QVariant(cmb->currentText()), Qt::EditRole);
}

TDelegateLookup::TDelegateLookup(Dataset* lista, QString campoChave, QString campoTexto, QObject* parent)
    : QStyledItemDelegate(parent), fLista(lista), fChave(std::move(campoChave)), fTexto(std::move(campoTexto))
{
}

QWidget* TDelegateLookup::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    if (AoAbrirLista)
        AoAbrirLista();
    auto* cmb = new QComboBox(parent);
    if (fLista && fLista->active()) {
        Field& chave = fLista->field(fChave);
        Field& texto = fLista->field(fTexto);
        for (int i = 0; i < fLista->recordCount(); ++i)
            fLista->withRecord(i, [&] { cmb->addItem(texto.asString(), chave.value()); });
    }
    return cmb;
}

void TDelegateLookup::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* cmb = static_cast<QComboBox*>(editor);
    const QVariant v = index.data(Qt::EditRole);
    cmb->setCurrentIndex(v.isNull() ? -1 : cmb->findData(v));
}

void TDelegateLookup::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* cmb = static_cast<QComboBox*>(editor);
    if (cmb->currentIndex() < 0)
        return;
    const QVariant antes = index.data(Qt::EditRole);
    const QVariant depois = cmb->currentData();
    if (model->setData(index, depois, Qt::EditRole) && antes != depois && AoAlterar)
        AoAlterar();
}

QString TDelegateLookup::texto(const QVariant& chave) const
{
    if (!fLista || !fLista->active() || chave.isNull())
        return {};
    return fLista->lookup(fChave, {chave}, fTexto).toString();
}

void TDelegateLookup::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = texto(index.data(Qt::EditRole));
}

QWidget* TDelegateMaiusculas::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        });
    return w;
}

// ---- editors bound to fields ----------------------------------------------------------------------

TVinculoCampos::TVinculoCampos(Dataset* dataset, QObject* parent) : QObject(parent), fDataset(dataset)
{
    connect(dataset, &Dataset::recordChanged, this, &TVinculoCampos::carrega);
    connect(dataset, &Dataset::currentChanged, this, &TVinculoCampos::carrega);
    connect(dataset, &Dataset::stateChanged, this, &TVinculoCampos::carrega);
    connect(dataset, &Dataset::resetDone, this, &TVinculoCampos::carrega);
}

void TVinculoCampos::escreve(const QString& campo, const QVariant& valor)
{
    if (fCarregando || !fDataset || !fDataset->active())
        return;
    ExecutaAcaoDataset([&] {
        if (!fDataset->editing()) {
            if (fDataset->isEmpty())
                fDataset->insert();
            else
                fDataset->edit();
        }
        fDataset->field(campo).setValue(valor);
    });
}

void TVinculoCampos::vincula(QLineEdit* edit, const QString& campo, bool maiusculas)
{
    edit->setProperty(PropriedadeCampo, campo);
    fVinculos.append({edit, campo, nullptr, {}, {}});
    connect(edit, &QLineEdit::textEdited, this, [this, edit, campo, maiusculas](const QString& t) {
        if (maiusculas && t != t.toUpper()) {
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        }
        const QString texto = edit->text();
        escreve(campo, texto.isEmpty() ? QVariant() : QVariant(texto));
    });
    carrega();
}

void TVinculoCampos::vincula(QCheckBox* check, const QString& campo)
{
    check->setProperty(PropriedadeCampo, campo);
    fVinculos.append({check, campo, nullptr, {}, {}});
    connect(check, &QCheckBox::clicked, this, [this, campo](bool on) { escreve(campo, on ? 1 : 0); });
    carrega();
}

void TVinculoCampos::vincula(QComboBox* combo, const QString& campo, Dataset* lista, const QString& campoChave,
                             const QString& campoTexto)
{
    combo->setProperty(PropriedadeCampo, campo);
    fVinculos.append({combo, campo, lista, campoChave, campoTexto});
    carregaLista(fVinculos.last());
    connect(combo, &QComboBox::activated, this, [this, combo, campo](int i) {
        escreve(campo, i < 0 ? QVariant() : combo->itemData(i));
    });
    carrega();
}

void TVinculoCampos::carregaLista(const Vinculo& v)
{
    auto* cmb = qobject_cast<QComboBox*>(v.editor.data());
    if (!cmb)
        return;
    const bool antes = fCarregando;
    fCarregando = true;
    cmb->clear();
    if (v.lista && v.lista->active()) {
        Field& chave = v.lista->field(v.chave);
        Field& texto = v.lista->field(v.texto);
        for (int i = 0; i < v.lista->recordCount(); ++i)
            v.lista->withRecord(i, [&] { cmb->addItem(texto.asString(), chave.value()); });
    }
    fCarregando = antes;
}

void TVinculoCampos::recarregaListas()
{
    for (const Vinculo& v : fVinculos)
        if (v.lista)
            carregaLista(v);
    carrega();
}

void TVinculoCampos::carrega()
{
    if (fCarregando)
        return;
    fCarregando = true;
    const bool temLinha = fDataset && fDataset->active() && (!fDataset->isEmpty() || fDataset->editing());
    for (const Vinculo& v : fVinculos) {
        if (!v.editor)
            continue;
        Field* f = temLinha ? fDataset->findField(v.campo) : nullptr;
        const QVariant valor = f ? f->value() : QVariant();
        if (auto* edit = qobject_cast<QLineEdit*>(v.editor.data())) {
            const QString texto = f ? f->text() : QString();
            if (edit->text() != texto)
                edit->setText(texto);
        } else if (auto* check = qobject_cast<QCheckBox*>(v.editor.data())) {
            check->setChecked(f && f->asBool());
        } else if (auto* cmb = qobject_cast<QComboBox*>(v.editor.data())) {
            cmb->setCurrentIndex(valor.isNull() ? -1 : cmb->findData(valor));
        }
    }
    fCarregando = false;
}

// ---- the base form ----------------------------------------------------------------------------------

TfrmFormGenericoFixo::TfrmFormGenericoFixo(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmFormGenericoFixo"));
    setWindowTitle(QStringLiteral("Tela tamanho fixo posição centro"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

TfrmFormGenericoFixo::~TfrmFormGenericoFixo() = default;

void TfrmFormGenericoFixo::setDataSetPrincipal(Query* dataset)
{
    fDataSetPrincipal = dataset;
    if (!dataset)
        return;
    DeclaraChave(dataset, fTabelaPrincipal, fCampoChave, fChaveOffline);
    if (dataset->beforePost.isAssigned())
        Aviso(QStringLiteral("O evento onBeforePost foi sobrescrito de maneira incorreta"));
    else
        dataset->beforePost += [this](Dataset&) { AntesGravarPrincipal(); };
    if (dataset->afterPost.isAssigned())
        Aviso(QStringLiteral("O evento AfterPost foi sobrescrito de maneira incorreta"));
    else
        dataset->afterPost += [this](Dataset&) { AposGravarPrincipal(); };
}

void TfrmFormGenericoFixo::garanteCriacao()
{
    if (fCriado)
        return;
    fCriado = true;
    FormCreate();
}

void TfrmFormGenericoFixo::FormCreate() {}

void TfrmFormGenericoFixo::showEvent(QShowEvent* event)
{
    garanteCriacao();
    QDialog::showEvent(event);
}

void TfrmFormGenericoFixo::LocalizarEditarRegistro(const QVariant& ValorChave)
{
    garanteCriacao();
    Query* ds = DataSetPrincipal();
    if (!ds)
        return;
    if (!ds->active())
        ds->open();
    if (ds->locate(CampoChave(), ValorChave))
        ds->edit();
}

bool TfrmFormGenericoFixo::isValidoDataSetPrincipal() { return true; }

const QSet<QString>& TfrmFormGenericoFixo::regrasObrigatorias(const QString& tabela) const
{
    const QString chave = tabela.toUpper();
    auto it = fRegras.find(chave);
    if (it != fRegras.end())
        return *it;
    QSet<QString> campos;
    if (fDataSetPrincipal && !chave.isEmpty()) {
        QSqlQuery q = execStatement(fDataSetPrincipal->database(),
                                    QStringLiteral("SELECT UPPER(CAMPO) FROM TABCMPOBRIG WHERE UPPER(TABELA) = ? "
                                                   "AND OBRIGATORIO = 1"),
                                    {chave});
        while (q.next())
            campos.insert(q.value(0).toString());
    }
    return *fRegras.insert(chave, campos);
}

bool TfrmFormGenericoFixo::CampoObrigatorio(const Field& campo, const QString& tabela) const
{
    if (campo.required())
        return true;
    if (campo.tag() != TagObrigatorio && campo.tag() != TagBloqueio)
        return false;
    return regrasObrigatorias(tabela).contains(campo.name().toUpper());
}

void TfrmFormGenericoFixo::DestacaRotulos(const Dataset& dataset, const QString& tabela, QWidget* area)
{
    if (!area)
        return;
    for (QLabel* rotulo : area->findChildren<QLabel*>()) {
        const QWidget* editor = rotulo->buddy();
        if (!editor)
            continue;
        QString campo = editor->property(PropriedadeCampo).toString();
        if (campo.isEmpty())
            campo = editor->objectName();
        const Field* f = dataset.findField(campo);
        if (!f)
            continue;
        QPalette p = rotulo->palette();
        p.setColor(QPalette::WindowText, corRotulo(CampoObrigatorio(*f, tabela)));
        rotulo->setPalette(p);
    }
}

void TfrmFormGenericoFixo::VerificaObrigatorios(Dataset& dataset, const QString& tabela)
{
    QStringList linhas{QStringLiteral("Campos obrigatórios não preenchidos:")};
    for (const Field* f : dataset.fields())
        if (CampoObrigatorio(*f, tabela) && (f->isNull() || f->asString().trimmed().isEmpty()))
            linhas << f->displayLabel();
    if (linhas.size() > 1) {
        Aviso(linhas.join(QLatin1Char('\n')));
        throw Abort();
    }
}

void TfrmFormGenericoFixo::DeclaraChave(Query* dataset, const QString& tabela, const QString& campo, bool offline)
{
    if (!dataset)
        return;
    if (tabela.isEmpty() || campo.isEmpty())
        dataset->setKeyGenerator({}, {});
    else
        dataset->setKeyGenerator(campo, TdmConexoes::GeradorChave(tabela, campo, offline));
}

void TfrmFormGenericoFixo::setCampoChave(const QString& campo)
{
    fCampoChave = campo;
    DeclaraChave(fDataSetPrincipal, fTabelaPrincipal, fCampoChave, fChaveOffline);
}

void TfrmFormGenericoFixo::setTabelaPrincipal(const QString& tabela)
{
    fTabelaPrincipal = tabela;
    DeclaraChave(fDataSetPrincipal, fTabelaPrincipal, fCampoChave, fChaveOffline);
}

void TfrmFormGenericoFixo::setChaveOffline(bool on)
{
    fChaveOffline = on;
    DeclaraChave(fDataSetPrincipal, fTabelaPrincipal, fCampoChave, fChaveOffline);
}

void TfrmFormGenericoFixo::AntesGravarPrincipal()
{
    Query& ds = *DataSetPrincipal();
    if (!isValidoDataSetPrincipal())
        throw Abort();
    VerificaObrigatorios(ds, TabelaPrincipal());
}

void TfrmFormGenericoFixo::AposGravarPrincipal()
{
    if (DataSetPrincipal())
        DataSetPrincipal()->refresh();
}

QString TfrmFormGenericoFixo::getValorCampoStr(const QString& Campo) const
{
    return DataSetPrincipal()->field(Campo).asString();
}

int TfrmFormGenericoFixo::getValorCampoInt(const QString& Campo) const
{
    return DataSetPrincipal()->field(Campo).asInt();
}

double TfrmFormGenericoFixo::getValorCampoFlt(const QString& Campo) const
{
    return DataSetPrincipal()->field(Campo).asDouble();
}

QVariant TfrmFormGenericoFixo::getValorCampoVar(const QString& Campo) const
{
    return DataSetPrincipal()->field(Campo).value();
}

void TfrmFormGenericoFixo::MostraErroGrade(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && dmConexoes && dmConexoes->MyConnection1Error(*db))
        return;
    if (const auto* r = dynamic_cast<const RIZAVADOVuveduduz*>(&e)) {
        Aviso(r->Message());
        return;
    }
    ErroExcecao(QStringLiteral("Erro ao gravar as informações"), e);
}

DatasetModel* TfrmFormGenericoFixo::PreparaGrade(QTableView* grade, Dataset* dataset, bool editavel)
{
    auto* model = new DatasetModel(dataset, grade);
    model->setErrorHandler(&TfrmFormGenericoFixo::MostraErroGrade);
    new DatasetGridBinding(grade, model);
    grade->setSelectionBehavior(editavel ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(editavel ? QAbstractItemView::EditTriggers(QAbstractItemView::DoubleClicked
                                                                      | QAbstractItemView::EditKeyPressed
                                                                      | QAbstractItemView::AnyKeyPressed)
                                    : QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
    grade->setTabKeyNavigation(true);
    grade->verticalHeader()->setVisible(false);
    grade->horizontalHeader()->setStretchLastSection(true);
    return model;
}

namespace {
DatasetModel* modeloDe(QTableView* grade) { return qobject_cast<DatasetModel*>(grade->model()); }
} // namespace

void TfrmFormGenericoFixo::ColunaLista(QTableView* grade, const QString& campo, const QStringList& itens)
{
    grade->setItemDelegateForColumn(modeloDe(grade)->columnOf(campo), new TDelegateLista(itens, grade));
}

TDelegateLookup* TfrmFormGenericoFixo::ColunaLookup(QTableView* grade, const QString& campo, Dataset* lista,
                                                    const QString& campoChave, const QString& campoTexto)
{
    auto* d = new TDelegateLookup(lista, campoChave, campoTexto, grade);
    grade->setItemDelegateForColumn(modeloDe(grade)->columnOf(campo), d);
    return d;
}

void TfrmFormGenericoFixo::ColunaMaiusculas(QTableView* grade, const QString& campo)
{
    grade->setItemDelegateForColumn(modeloDe(grade)->columnOf(campo), new TDelegateMaiusculas(grade));
}

void TfrmFormGenericoFixo::ColunaCheck(QTableView* grade, const QString& campo)
{
    modeloDe(grade)->setCheckColumn(campo, 1, 0);
}

void TfrmFormGenericoFixo::ColunaSomenteLeitura(QTableView* grade, const QString& campo)
{
    grade->setItemDelegateForColumn(modeloDe(grade)->columnOf(campo), new TDelegateSomenteLeitura(grade));
}
