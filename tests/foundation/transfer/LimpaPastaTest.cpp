/*
 * Checks that LimpaPasta deletes the files directly inside a folder, without descending into
 * subfolders or following links. Each test works on a fresh temporary tree with a "pic" side to be
 * cleaned and a "fora" side that must survive. An empty argument makes the function take its
 * folders from the gPastaFotos and gPastaMiniaturas globals, which SetUp saves and TearDown
 * restores.
 */
#include "FuncoesQueryFotos.h"
#include "VarGlobais.h"
#include "support/Peers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace transfer_test;

namespace {

class LimpaPastaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        antigos = {gPastaFotos, gPastaMiniaturas};
        raiz = QDir(tmp.path());
        for (const char* p : {"pic/tbs", "pic/sub", "fora/pasta"})
            raiz.mkpath(p);
        for (const char* f : {"pic/A.jpg", "pic/.oculto", "pic/tbs/A.jpg", "pic/tbs/B.jpg", "pic/sub/C.jpg",
                              "fora/alvo.txt", "fora/pasta/D.txt"})
            writeFile(raiz.filePath(f), "x");
    }
    void TearDown() override
    {
        gPastaFotos = antigos[0];
        gPastaMiniaturas = antigos[1];
    }
    // Follows symbolic links, so a link whose target is gone counts as not existing.
    bool existe(const char* relativo) const { return QFileInfo::exists(raiz.filePath(relativo)); }

    QTemporaryDir tmp;
    QDir raiz;
    QStringList antigos;
};

TEST_F(LimpaPastaTest, DeletesTheFilesOfTheFolderAndLeavesSubfoldersAndLinkTargets)
{
    ASSERT_TRUE(QFile::link(raiz.filePath("fora/alvo.txt"), raiz.filePath("pic/link.txt")));
    ASSERT_TRUE(QFile::link(raiz.filePath("fora/pasta"), raiz.filePath("pic/linkpasta")));
    // The target "fora/sumiu" is not created, which makes this a broken link.
    ASSERT_TRUE(QFile::link(raiz.filePath("fora/sumiu"), raiz.filePath("pic/quebrado")));

    EXPECT_TRUE(LimpaPasta(raiz.filePath("pic") + "/"));

    // Hidden is needed to list ".oculto" and System to list the broken link; without them
    // leftovers would go unnoticed. The link to a folder is not a file in this listing and is
    // checked below.
    EXPECT_EQ(QDir(raiz.filePath("pic")).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    EXPECT_TRUE(existe("pic/sub/C.jpg"));
    EXPECT_TRUE(existe("pic/tbs/A.jpg"));
    EXPECT_TRUE(existe("fora/alvo.txt"));
    EXPECT_TRUE(existe("fora/pasta/D.txt"));
    EXPECT_TRUE(existe("pic/linkpasta/D.txt"));
}

TEST_F(LimpaPastaTest, EmptyArgumentCleansBothPictureFolders)
{
    gPastaFotos = raiz.filePath("pic") + "/";
    gPastaMiniaturas = gPastaFotos + "tbs/";
    // The thumbnails are cleaned because their folder is named by its own global, not because
    // "pic" is walked recursively.
    EXPECT_TRUE(LimpaPasta(""));
    EXPECT_FALSE(existe("pic/A.jpg"));
    EXPECT_FALSE(existe("pic/tbs/A.jpg"));
    EXPECT_FALSE(existe("pic/tbs/B.jpg"));
    EXPECT_TRUE(existe("pic/tbs"));
    EXPECT_TRUE(existe("pic/sub/C.jpg"));
}

TEST_F(LimpaPastaTest, RefusesEmptyRootAndLinkedFolders)
{
    ASSERT_TRUE(QFile::link(raiz.filePath("fora"), raiz.filePath("pic/tbslink")));
    gPastaFotos.clear();
    gPastaMiniaturas.clear();
    EXPECT_FALSE(LimpaPasta(""));

    // The root is tried in three spellings, "/tmp/.." being one only after it is resolved. The
    // trailing slash on the linked folder matters, as it makes the system look through the link.
    for (const QString& pasta : {QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("/tmp/.."),
                                 raiz.filePath("pic/tbslink") + "/"})
        EXPECT_FALSE(LimpaPasta(pasta)) << pasta.toStdString();
    EXPECT_TRUE(existe("fora/alvo.txt"));

    // a picture folder that is a link is refused, the other one is still cleaned
    gPastaFotos = raiz.filePath("pic/tbslink") + "/";
    // One refused folder makes the overall result false, yet the work on the other is still done.
    gPastaMiniaturas = raiz.filePath("pic/tbs") + "/";
    EXPECT_FALSE(LimpaPasta(""));
    EXPECT_TRUE(existe("fora/alvo.txt"));
    EXPECT_FALSE(existe("pic/tbs/A.jpg"));
}

} // namespace
