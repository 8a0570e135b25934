#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

namespace corvane::db {
class DatasetModel;
}

// A masked editor of the repository. The mask is a QLineEdit input mask; the stored value is the
// digits only.
struct TItemMascara {
    QString Nome;
    QString Mascara;
    int Digitos = 0; // digit places of the mask
    bool Maiusculas = false;
    Qt::Alignment Alinhamento = Qt::AlignLeft | Qt::AlignVCenter;

    // The digits of a typed or stored value.
    static QString SoDigitos(const QString& texto);
    // Empty or every digit place filled.
    bool Valido(const QString& texto) const;
};

// A button editor of the repository: its buttons' hints.
struct TItemBotao {
    QString Nome;
    QStringList Dicas;
    bool SomenteLeitura = false;
};

// A look-up combo of the repository: list, key and shown field.
struct TItemLookup {
    QString Nome;
    corvane::db::DatasetModel* Lista = nullptr;
    QString Chave;
    QString Texto;
};

// Row colours of a striped grid.
struct TEstiloZebrado {
    QString Nome;
    quint32 Par = 0xFFFFFF;   // 0xRRGGBB
    quint32 Impar = 0xFFFFFF;
    quint32 cor(int linha) const { return linha % 2 ? Impar : Par; }
};

struct TcxEditRepository {
    TItemMascara MaskEditTelefone;
    TItemMascara MaskEditCelular;
    TItemMascara MaskEditCNPJ;
    TItemMascara MaskEditCPF;
    TItemMascara masEditCEP;
    QString MasEditValor;
    TItemBotao BtnEditPesquisa;
    TItemBotao btnEditPesquisaReadOnly;
    TItemBotao btnEditPesquisaCadastroReadOnly;
    QStringList ComboBoxMes;
    QStringList ComboBoxAnoAcima;
    QStringList ComboBoxAnoAbaixo;
    QStringList repCmbUF;
    TItemLookup repCmbVendedor;
    TEstiloZebrado cxsGridZebradoGeral;
    TEstiloZebrado cxsGridZebradoDetalhe;

    TcxEditRepository();
};

// Validation of the telephone, CNPJ, CPF and CEP editors: a value that fails its mask shows
// "Valor digitado é inválido" and becomes empty. Gives the value to keep.
QString MaskEditCNPJPropertiesValidate(const TItemMascara& item, const QString& valor);
