/*
 * Tests the guard that limits how many copies of a program, told apart by path, may run at once.
 * acquire() takes a slot in a lock folder and answers Admitted, Refused or Unavailable; a refused
 * start can then use requestActivation() to make the running one emit activationRequested. That
 * request needs the first instance's event loop, so the asking side runs in another thread. The
 * crash test uses a child process, because only a real kill leaves the files behind.
 */
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <latch>
#include <thread>
#include <gtest/gtest.h>

using corvane::platform::SingleInstance;
using Result = SingleInstance::Result;

namespace {

const char* const kChildPath = "CORVANE_TEST_SINGLEINSTANCE_PATH";
const char* const kChildFolder = "CORVANE_TEST_SINGLEINSTANCE_FOLDER";

class SingleInstanceTest : public ::testing::Test {
protected:
    // No test creates this file; the path only serves as the identity of the program.
    QString program(const char* folder) const { return dir.filePath(QString::fromLatin1(folder) + "/Corvane"); }
    QString locks() const { return dir.filePath("run"); }

    // A second start asking from another thread while this one serves the request.
    static bool askFromAnotherThread(const SingleInstance& asker, SingleInstance& server, int waitMs = 3000)
    {
        QSignalSpy activated(&server, &SingleInstance::activationRequested);
        // requestActivation() blocks until it is answered or waitMs runs out, so it gets its own
        // thread while this one, where server lives, handles the socket.
        auto answer = std::async(std::launch::async, [&asker, waitMs] { return asker.requestActivation(1, waitMs); });
        // Polls with a zero wait so events keep being served. Calling get() straight away would
        // stop them, and the request would time out.
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool confirmed = answer.get();
        // One more turn, so that a signal still waiting in the queue is counted.
        QCoreApplication::processEvents();
        // The answer and the signal must agree: a confirmed request raised exactly one activation.
        EXPECT_EQ(confirmed, activated.count() == 1);
        return confirmed;
    }

    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, SecondStartOfTheSamePathIsRefusedAndRaisesTheFirst)
{
    SingleInstance first(program("a"), locks());
    ASSERT_EQ(first.acquire(), Result::Admitted);
    SingleInstance second(program("a"), locks());
    EXPECT_EQ(second.acquire(), Result::Refused);
    EXPECT_TRUE(askFromAnotherThread(second, first));
}

TEST_F(SingleInstanceTest, StartsAtTheSameInstantAreNotBothAdmitted)
{
    constexpr int kStarts = 8;
    // largada releases the threads together so that they really compete. fim keeps each instance
    // alive until all have a result; without it an early winner would free its slot on leaving the
    // scope and a late thread could be admitted as well.
    std::latch largada(kStarts), fim(kStarts);
    // Sized beforehand, so each thread writes only its own element and no lock is needed; the
    // results are read after the joins.
    std::vector<Result> resultados(kStarts);
    std::vector<std::thread> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.emplace_back([&, i] {
            SingleInstance start(program("a"), locks());
            largada.arrive_and_wait();
            resultados[size_t(i)] = start.acquire();
            fim.arrive_and_wait(); // every start decided while the others still hold what they took
        });
    for (std::thread& t : starts)
        t.join();
    EXPECT_EQ(std::count(resultados.begin(), resultados.end(), Result::Admitted), 1);
    EXPECT_EQ(std::count(resultados.begin(), resultados.end(), Result::Refused), kStarts - 1);
}

TEST_F(SingleInstanceTest, CopyInAnotherFolderStarts)
{
    SingleInstance first(program("a"), locks());
    SingleInstance other(program("b"), locks());
    EXPECT_EQ(first.acquire(), Result::Admitted);
    EXPECT_EQ(other.acquire(), Result::Admitted);
    EXPECT_NE(first.key(), other.key());
}

TEST_F(SingleInstanceTest, StartAfterTheFirstEndedIsAdmitted)
{
    auto first = std::make_unique<SingleInstance>(program("a"), locks());
    ASSERT_EQ(first->acquire(), Result::Admitted);
    // Destroying the instance is what frees the slot, with no separate release call.
    first.reset();
    SingleInstance next(program("a"), locks());
    EXPECT_EQ(next.acquire(), Result::Admitted);
}

TEST_F(SingleInstanceTest, SlotsAdmitUpToTheMaximum)
{
    SingleInstance one(program("a"), locks()), two(program("a"), locks()), three(program("a"), locks());
    EXPECT_EQ(one.acquire(2), Result::Admitted);
    EXPECT_EQ(two.acquire(2), Result::Admitted);
    EXPECT_EQ(three.acquire(2), Result::Refused);
}

TEST_F(SingleInstanceTest, LocksLiveInAFolderOnlyTheUserCanOpen)
{
    QDir().mkpath(locks());
    // Qt's permission flags are hexadecimal digits, so 0x7777 grants read, write and execute to
    // owner, user, group and others. acquire() has to take back what group and others got.
    QFile::setPermissions(locks(), QFileDevice::Permissions(0x7777)); // opened up beforehand
    SingleInstance first(program("a"), locks());
    ASSERT_EQ(first.acquire(), Result::Admitted);
    const QFileInfo info(locks());
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo::exists(first.socketPath(0)));
    EXPECT_TRUE(first.socketPath(0).startsWith(locks()));
}

TEST_F(SingleInstanceTest, FolderThatIsALinkIsRefused)
{
    QDir().mkpath(dir.filePath("real"));
    // The link leads to a perfectly usable folder, so the refusal is due to the link itself.
    // Unavailable is kept apart from Refused, which would mean that another copy is running.
    ASSERT_TRUE(QFile::link(dir.filePath("real"), locks()));
    SingleInstance first(program("a"), locks());
    EXPECT_EQ(first.acquire(), Result::Unavailable);
    EXPECT_FALSE(first.errorString().isEmpty());
}

TEST_F(SingleInstanceTest, OtherRequestsAreNotAnswered)
{
    SingleInstance first(program("a"), locks());
    ASSERT_EQ(first.acquire(), Result::Admitted);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    // The path is copied into the lambda before the thread starts, so the thread never touches
    // first.
    auto reply = std::async(std::launch::async, [path = first.socketPath(0)] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(2000))
            return QByteArray("no connection");
        socket.write("quit\n");
        socket.waitForBytesWritten(1000);
        QByteArray got;
        // Gathers data until a second passes without any or the connection ends. An empty result
        // therefore means no reply, while a failed connection is told apart by its own text.
        while (socket.waitForReadyRead(1000))
            got += socket.readAll();
        return got;
    });
    while (reply.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reply.get(), QByteArray());
    EXPECT_EQ(activated.count(), 0);
}

// Run by the next test in a child process: holds the lock until it is killed.
TEST(SingleInstanceChild, HoldsTheLockUntilKilled)
{
    if (qEnvironmentVariableIsEmpty(kChildPath))
        GTEST_SKIP() << "runs only as the child of CrashedFirstInstanceDoesNotBlockTheNextStart";
    SingleInstance held(qEnvironmentVariable(kChildPath), qEnvironmentVariable(kChildFolder));
    ASSERT_EQ(held.acquire(), Result::Admitted);
    std::printf("ADMITTED\n");
    // Output to a pipe is buffered; without the flush the parent would not see the line while this
    // process sleeps.
    std::fflush(stdout);
    // Long enough to outlast the parent's checks, yet the child still ends by itself if nobody
    // kills it.
    QThread::sleep(300);
}

TEST_F(SingleInstanceTest, CrashedFirstInstanceDoesNotBlockTheNextStart)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildPath, program("a"));
    env.insert(kChildFolder, locks());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.HoldsTheLockUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    // Output may arrive in pieces and mixed with the test runner's own lines, so it is collected
    // until the word appears. The wait returns false if the child ends or stays silent for 60 s.
    while (!out.contains("ADMITTED") && child.waitForReadyRead(60000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ADMITTED")) << out.constData();

    SingleInstance next(program("a"), locks());
    EXPECT_EQ(next.acquire(), Result::Refused); // the child runs

    child.kill(); // no clean-up: the lock file and the socket file stay behind
    ASSERT_TRUE(child.waitForFinished(10000));
    // Makes sure the lock file really survived; otherwise the admission below would prove nothing
    // about leftovers.
    ASSERT_TRUE(QFileInfo::exists(next.lockPath(0)));

    // The same object asks again: an earlier refusal does not prevent a later acquire() from
    // succeeding.
    EXPECT_EQ(next.acquire(), Result::Admitted);
    SingleInstance later(program("a"), locks());
    EXPECT_EQ(later.acquire(), Result::Refused);
    EXPECT_TRUE(askFromAnotherThread(later, next)); // the stale socket was replaced
}

} // namespace
