/*
 * Tests a store that encrypts values with a key kept in a file. protect() marks its output with a
 * prefix, and reveal() uses that prefix to tell protected values from old plain ones, returning no
 * value when a protected one cannot be opened.
 */
#include "SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using corvane::platform::SecretStore;

TEST(SecretStore, ProtectedValueIsReadBackAndTheKeyFileIsPrivate)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("Corvane.key");
    QString stored;
    {
        // The inner scope destroys this store, so the reader below has to take the key from the
        // file.
        SecretStore store(keyFile);
        stored = store.protect(QStringLiteral("k7m4p9-ção"));
    }
    EXPECT_TRUE(stored.startsWith(SecretStore::prefix()));
    EXPECT_FALSE(stored.contains("k7m4p9"));
    EXPECT_EQ(QFileInfo(keyFile).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    SecretStore reader(keyFile); // a later run with the same installation key
    EXPECT_EQ(reader.reveal(stored).value_or("?"), QStringLiteral("k7m4p9-ção"));
    EXPECT_NE(reader.protect("x"), reader.protect("x")); // a fresh nonce each time
}

TEST(SecretStore, PlainValueIsTakenAsIsWithoutCreatingAKey)
{
    QTemporaryDir dir;
    SecretStore store(dir.filePath("Corvane.key"));
    EXPECT_EQ(store.reveal("senha-antiga").value_or("?"), "senha-antiga");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Corvane.key")));
}

TEST(SecretStore, ValueOfAnotherInstallationOrDamagedCannotBeOpened)
{
    QTemporaryDir a, b;
    SecretStore storeA(a.filePath("Corvane.key"));
    SecretStore storeB(b.filePath("Corvane.key"));
    const QString stored = storeA.protect("segredo");
    // Gives the second store a key of its own, so the failure comes from a different key and not
    // from an absent one.
    storeB.protect("outro");
    EXPECT_FALSE(storeB.reveal(stored).has_value());
    QString damaged = stored;
    // Swaps one character for one that surely differs: an 'A' becomes 'B', anything else becomes
    // 'A'.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(storeA.reveal(damaged).has_value());
    // With the prefix present, unreadable content is an error and is not handed back as plain
    // text.
    EXPECT_FALSE(storeA.reveal(SecretStore::prefix() + "***").has_value());
}
