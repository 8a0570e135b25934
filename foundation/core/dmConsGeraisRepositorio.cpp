/*
 * Fills the shared editor settings, from input masks and button hints to fixed lists and stripe
 * colours, and checks values typed into masked editors. The constructor sets everything up once.
 * Validation reduces a value to its digits, compares their number with the mask's and returns the
 * digits to store, or warns and returns an empty text.
 */
#include "dmConsGeraisRepositorio.h"

#include "FuncoesMensagem.h"

namespace {

// `digitos` must equal the number of 9 places in the mask, since `Valido` compares against it and
// not against the mask text.
TItemMascara mascara(const char* nome, const char* mascara, int digitos, bool maiusculas, bool direita)
{
    TItemMascara m;
    m.Nome = QString::fromLatin1(nome);
    m.Mascara = QString::fromLatin1(mascara);
    m.Digitos = digitos;
    m.Maiusculas = maiusculas;
    if (direita)
        m.Alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    return m;
}

} // namespace

QString TItemMascara::SoDigitos(const QString& texto)
{
    QString d;
    // An explicit range, because `QChar::isDigit` also accepts the digits of other scripts.
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

bool TItemMascara::Valido(const QString& texto) const
{
    // Only the number of digits counts: "(11)3333-4444" has 10 and passes as a telephone, while 9
    // digits fail.
    const qsizetype n = SoDigitos(texto).size();
    return n == 0 || n == Digitos;
}

TcxEditRepository::TcxEditRepository()
    : MaskEditTelefone(mascara("MaskEditTelefone", "(99)9999-9999;_", 10, true, true))
    , MaskEditCelular(mascara("MaskEditCelular", "(99)99999-9999;_", 11, true, true))
    , MaskEditCNPJ(mascara("MaskEditCNPJ", "99.999.999/9999-99;_", 14, false, false))
    , MaskEditCPF(mascara("MaskEditCPF", "999.999.999-99;_", 11, false, false))
    , masEditCEP(mascara("masEditCEP", "99999-999;_", 8, false, false))
    , MasEditValor(QStringLiteral("000.000,00"))
    , BtnEditPesquisa{QStringLiteral("BtnEditPesquisa"), {QStringLiteral("Pesquisar")}, false}
    , btnEditPesquisaReadOnly{QStringLiteral("btnEditPesquisaReadOnly"), {QString()}, true}
    , btnEditPesquisaCadastroReadOnly{QStringLiteral("btnEditPesquisaCadastroReadOnly"),
                                      {QStringLiteral("Clique para abrir a tela de pesquisa"),
                                       QStringLiteral("Clique para inserir/alterar novo item")},
                                      true}
    , repCmbUF{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
               "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"}
    , cxsGridZebradoGeral{QStringLiteral("cxsGridZebradoGeral"), 0xFFFFFF, 0xEEF3FA}
    , cxsGridZebradoDetalhe{QStringLiteral("cxsGridZebradoDetalhe"), 0xFFFFFF, 0xF5F0E6}
{
    // Two places with a leading zero: "01" to "12".
    for (int m = 1; m <= 12; ++m)
        ComboBoxMes << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    // `Lista` stays null here, so the combo has no rows until a list is assigned.
    repCmbVendedor.Nome = QStringLiteral("repCmbVendedor");
    repCmbVendedor.Chave = QStringLiteral("CODVENDEDOR");
    repCmbVendedor.Texto = QStringLiteral("NOMEVENDEDOR");
}

QString MaskEditCNPJPropertiesValidate(const TItemMascara& item, const QString& valor)
{
    // An empty value passes without a warning and stays empty.
    if (item.Valido(valor))
        return TItemMascara::SoDigitos(valor);
    Aviso(QStringLiteral("Valor digitado é inválido"));
    return {};
}
