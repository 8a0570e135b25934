/*
 * Builds the resource list and the option captions at first use and hands them out by reference,
 * with a lookup by name that scans the list.
 */
#include "RecursosUsuario.h"

const QList<TRecursoUsuario>& TodosRecursos()
{
    using namespace Recursos;
    // RecursoPorNome searches only this list, so a resource left out here is not found. The
    // pointers it returns point into the list, which is never changed after it is built.
    static const QList<TRecursoUsuario> todos{
        ALTERA_EXCLUI_DESPESA, HABILITA_KMINI_DESPESA, CARREGAREGCLIENTE, ALTERAVNDCADCLIENTE,
        BLOQUEIACLIENTEEFET,   RECNOTIFCLIPEND,        BLOQPDVCLIPEND,    REGRABLOQUEIOPV,
        EMAILPENDENCIACADASTROPV, PERMITE_EXCLUIR_PEDIDO, INATIVAR_CLIENTE, BLOQUEIA_PDPV,
        ACESSA_CADASTRO_PAINEL, ALTERA_METAS_PAINEL,  VER_RANKING_METAS, BLOQPEDINTCOMPRA,
        BLOQRESPPDPV,          BLOQPOSPDPV,            BLOQNEGPDPV,       ESTORNAVISBAIXADA,
        PERMITEAPROVAAGENDA,   AVISAAPROVPENDENTE,     AVISANOVOFEEDBACK, EMAILFEEDBACK,
    };
    return todos;
}

const QStringList& OpcoesRegraBloqueioPV()
{
    // The position is the stored value ("Ambos" is 2), so reordering would change the meaning of
    // rows already saved.
    static const QStringList opcoes{
        QStringLiteral("Se o cliente ainda não foi definido como \"Já é Cliente\""),
        QStringLiteral("Se o cliente é definido como \"Já é Cliente\""),
        QStringLiteral("Ambos"),
    };
    return opcoes;
}

const QStringList& OpcoesIntervaloMinimo()
{
    static const QStringList opcoes{QStringLiteral("15 Minutos"), QStringLiteral("30 Minutos")};
    return opcoes;
}

const TRecursoUsuario* RecursoPorNome(const QString& nome)
{
    for (const TRecursoUsuario& r : TodosRecursos())
        if (nome.compare(QLatin1String(r.Nome), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}
