/*
 * Checks the list of user resources against the column sizes in the test database and against the
 * lookup that finds an entry by its name.
 */
#include "RecursosUsuario.h"
#include "support/TestDatabase.h"

#include <QSet>

namespace {

using RecursosUsuarioTest = corvane::test::DatabaseTest;

// Every resource name is stored whole in TABUSURECURSO and the group's copy, and names one resource.
TEST_F(RecursosUsuarioTest, NamesFitTheResourceColumnsAndAreDistinct)
{
    const int largura = scalar("SELECT MIN(CHARACTER_MAXIMUM_LENGTH) FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME = 'RECURSO' "
                               "AND TABLE_NAME IN ('TABUSURECURSO', 'TABGRPUSURECURSO')")
                            .toInt();
    // If neither column exists, MIN gives NULL and toInt gives 0; stopping here avoids a
    // misleading length failure for each name.
    ASSERT_GT(largura, 0);
    QSet<QString> nomes;
    for (const TRecursoUsuario& r : TodosRecursos()) {
        EXPECT_LE(r.nome().size(), largura) << r.Nome;
        EXPECT_FALSE(nomes.contains(r.nome())) << r.Nome;
        nomes.insert(r.nome());
        // The lookup must ignore case and return the address of the listed entry itself, not of a
        // copy.
        EXPECT_EQ(RecursoPorNome(r.nome().toLower()), &r);
    }
    EXPECT_EQ(RecursoPorNome("NAO_EXISTE"), nullptr);
}

} // namespace
