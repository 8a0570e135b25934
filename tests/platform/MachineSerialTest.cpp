/*
 * Covers two helpers: one that yields an eight-digit hexadecimal serial for the machine, and one
 * that appends lines to a file shared by several writers. The serial comes from the environment
 * variable if set, then from a valid argument, then from the machine itself.
 */
#include "AppendFile.h"
#include "MachineSerial.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace corvane::platform;

TEST(MachineSerial, EightUpperCaseHexDigitsFromTheMachineIdOrAnOverride)
{
    const QRegularExpression eightHex("^[0-9A-F]{8}$");
    const QString fromId = serialFromMachineId("4c4c4544003157108052b4c04f384d32\n");
    EXPECT_TRUE(eightHex.match(fromId).hasMatch()) << fromId.toStdString();
    // A line end after the id must not change the serial, while a different last digit must.
    EXPECT_EQ(fromId, serialFromMachineId("4c4c4544003157108052b4c04f384d32"));
    EXPECT_NE(fromId, serialFromMachineId("4c4c4544003157108052b4c04f384d33"));

    // A value inherited from the environment would win over the argument. The variable belongs to
    // the whole process, so it is removed again at the end.
    qunsetenv("CORVANE_TERMINAL_SERIAL");
    EXPECT_EQ(machineSerial("1a2b"), "00001A2B"); // leading zeros kept
    EXPECT_EQ(machineSerial("not-hex"), machineSerial());
    qputenv("CORVANE_TERMINAL_SERIAL", "deadbeef");
    EXPECT_EQ(machineSerial("1a2b"), "DEADBEEF");
    qunsetenv("CORVANE_TERMINAL_SERIAL");
}

TEST(AppendFile, LinesFromConcurrentWritersNeverInterleave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("MonLog.txt");
    const int writers = 8, lines = 200;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            // Each writer repeats its own letter, so a mixed line betrays itself by a length other
            // than 301 or by fewer than 300 equal characters.
            const QByteArray line = QByteArray(300, char('a' + w)) + "\n";
            for (int i = 0; i < lines; ++i)
                appendToFile(path, line);
        });
    for (auto& t : threads)
        t.join();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int read = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        ASSERT_EQ(line.size(), 301);
        ASSERT_EQ(line.count(line.at(0)), 300) << "interleaved line";
        ++read;
    }
    // 8 × 200 = 1600: no line may be lost either.
    EXPECT_EQ(read, writers * lines);
}

TEST(AppendFile, UnwritableFileThrows)
{
    // Nothing can be created under /proc, even by root, so this fails for every user.
    EXPECT_THROW(appendToFile("/proc/no-such-dir/MonLog.txt", "x\n"), std::system_error);
}
