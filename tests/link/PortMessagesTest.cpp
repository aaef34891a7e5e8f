// What the port says when it cannot be opened for a reason the user can mend: the user may not
// use the device (which group to join), or no device is there (which ones there are).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramFixture.h"
#include "PtyPeer.h"
#include "TestRegistry.h"
#include "core/Errors.h"
#include "link/ComPort.h"

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
const char* const NoUserMarker = "cannot become an unprivileged user: ";

// Opens the port as the test's user and returns what the failure said ("opened" when it opened).
QString OpenPort(const QString& deviceName)
{
    TComPort port;
    port.SetDeviceName(deviceName);
    try {
        port.Open();
    } catch (const EComPortError& e) {
        return e.Message;
    }
    port.Close();
    return QStringLiteral("opened");
}

// The same in a child process that runs as the unprivileged user nobody when the tests run as
// root (root may open any device). The child only opens the port and reports its message.
QString OpenPortAsUnprivilegedUser(const QString& deviceName)
{
    if (::geteuid() != 0)
        return OpenPort(deviceName);
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QByteArray answer;
        if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0)
            answer = QByteArray(NoUserMarker) + std::strerror(errno);
        else
            answer = OpenPort(deviceName).toUtf8();
        ssize_t ignored = ::write(channel[1], answer.constData(), size_t(answer.size()));
        (void)ignored;
        ::_exit(0);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return QStringLiteral("fork failed");
    }
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        answer.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(answer);
}

} // namespace

class PortMessagesTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;

private slots:
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_FIXTURE(Fixture); }

    void ARefusedDeviceSaysWhichGroupToJoin()
    {
        TPtyPeer stand(Fixture->Dir(), 1);
        const QString device = QFileInfo(Fixture->Path("dev/COM1")).symLinkTarget();
        QVERIFY(QFileInfo::exists(device));
        // The program's folder stays the other user's to write (the files stay beside the
        // program), the device must not be usable: like a USB adapter, it belongs to a group
        // the user is not in.
        QVERIFY(::chmod(QFile::encodeName(Fixture->Dir()).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(Fixture->Dir() + "dev").constData(), 0755) == 0);
        QString group = "dialout";
        if (::geteuid() == 0) {
            const struct group* dialout = ::getgrnam("dialout");
            QVERIFY(::chown(QFile::encodeName(device).constData(), 0, dialout ? dialout->gr_gid : 0) == 0);
            QVERIFY(::chmod(QFile::encodeName(device).constData(), 0660) == 0);
        } else {
            // Our own terminal: only taking every permission away refuses it.
            QVERIFY(::chmod(QFile::encodeName(device).constData(), 0) == 0);
            struct stat info{};
            QVERIFY(::stat(QFile::encodeName(device).constData(), &info) == 0);
            if (const struct group* owner = info.st_gid != 0 ? ::getgrgid(info.st_gid) : nullptr)
                group = QString::fromLocal8Bit(owner->gr_name);
        }
        const QString message = OpenPortAsUnprivilegedUser("\\\\.\\COM1");
        if (message.startsWith(NoUserMarker))
            QSKIP(qPrintable("the tests run as root and " + message + "; the permission message cannot be tried"));
        QCOMPARE(message, QString("Permission denied on %1: add your user to the group '%2' "
                                  "(sudo usermod -aG %2 $USER) and log in again")
                              .arg(device, group));
    }

    void AMissingDeviceSaysSoAndListsTheSerialDevices_data()
    {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("link");    // made in dev/ when not empty
        QTest::addColumn<QString>("where");   // expected; "@" stands for the program's folder
        QTest::newRow("a COM number with no device") << "\\\\.\\COM200" << "" << "/dev/ttyS199";
        QTest::newRow("a link to a device that is gone")
            << "\\\\.\\COM3" << "/dev/ttyUSB-tarvik-gone" << "/dev/ttyUSB-tarvik-gone (linked as @dev/COM3)";
        QTest::newRow("a device path") << "/dev/ttyACM-tarvik-gone" << "" << "/dev/ttyACM-tarvik-gone";
    }
    void AMissingDeviceSaysSoAndListsTheSerialDevices()
    {
        QFETCH(QString, deviceName);
        QFETCH(QString, link);
        QFETCH(QString, where);
        if (!link.isEmpty()) {
            QVERIFY(QDir().mkpath(Fixture->Path("dev")));
            QVERIFY(QFile::link(link, Fixture->Path("dev/COM3")));
        }
        const QStringList devices = TComPort::SerialDevices();
        const QString list = devices.isEmpty()
                                 ? QString("No serial devices were found on this computer.")
                                 : "Serial devices on this computer: " + devices.join(", ") + ".";
        QCOMPARE(OpenPort(deviceName), "No device at " + where.replace("@", Fixture->Dir()) + ". " + list);
    }

    void ADeviceThatOpensSaysNothing()
    {
        TPtyPeer stand(Fixture->Dir(), 1);
        QCOMPARE(OpenPort("\\\\.\\COM1"), QString("opened"));
        QCOMPARE(TComPort::ExplainOpenFailure(Fixture->Path("dev/COM1")), QString());
    }
};

TARVIK_TEST(PortMessagesTest)
#include "PortMessagesTest.moc"
