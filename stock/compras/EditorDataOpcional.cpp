#include "EditorDataOpcional.h"

namespace {
const QString kFormato = QStringLiteral("dd/MM/yyyy");
}

TEditDataOpcional::TEditDataOpcional(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::textEdited, this, [this] {
        // half a date is no date yet: nothing is told until it is whole or empty
        const QString digitos = QString(text()).remove(QLatin1Char('/')).trimmed();
        if (digitos.isEmpty() || data().isValid())
            emit dataAlterada(data());
    });
}

QDate TEditDataOpcional::data() const
{
    return QDate::fromString(text(), kFormato);
}

void TEditDataOpcional::setData(const QDate& data)
{
    setText(data.isValid() ? data.toString(kFormato) : QString());
}
