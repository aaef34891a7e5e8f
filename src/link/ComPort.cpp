#include "link/ComPort.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "core/AppPaths.h"
#include "core/Errors.h"
#include "core/ProgramState.h"

namespace {
const QString ComPrefix = QStringLiteral("\\\\.\\COM");
}

TComPort::TComPort(QObject* parent) : QObject(parent), Port(new QSerialPort(this))
{
    connect(Port, &QSerialPort::readyRead, this, &TComPort::DataReceived);
    connect(Port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::NoError)
            OnPortError();
    });
}

TComPort::~TComPort() { Close(); }

QString TComPort::ResolveDeviceName(const QString& deviceName)
{
    if (!deviceName.startsWith(ComPrefix))
        return deviceName;
    bool ok = false;
    const int number = deviceName.mid(ComPrefix.size()).toInt(&ok);
    const QString linked = DeviceLinkDir() + QStringLiteral("COM") + deviceName.mid(ComPrefix.size());
    if (QFileInfo::exists(linked) || QFileInfo(linked).isSymLink())
        return linked;
    return QStringLiteral("/dev/ttyS") + QString::number(ok ? number - 1 : 0);
}

void TComPort::SetDeviceName(const QString& deviceName)
{
    if (IsOpen() && deviceName != Device)
        Fail(QStringLiteral("Can't perform this operation on an open port"));
    Device = deviceName;
}

bool TComPort::IsOpen() const { return Port->isOpen(); }

namespace {
// Marks the time spent inside one of our own calls.
struct TOperation {
    explicit TOperation(bool& flag) : Flag(flag), Outer(flag) { Flag = true; }
    ~TOperation() { Flag = Outer; }
    bool& Flag;
    bool Outer;
};

// The flow-control settings of the device as its driver holds them, read through a handle of
// our own before Qt opens the device (Qt switches them off when it opens). The handle stays
// open until the settings are back, so the device is never fully closed in between.
class TFlowControl {
public:
    explicit TFlowControl(const QString& path)
        : Handle(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        if (Handle >= 0 && ::tcgetattr(Handle, &Saved) != 0) {
            ::close(Handle);
            Handle = -1;
        }
    }
    ~TFlowControl()
    {
        if (Handle >= 0)
            ::close(Handle);
    }
    TFlowControl(const TFlowControl&) = delete;
    TFlowControl& operator=(const TFlowControl&) = delete;

    // Sets the flags back on the device opened as `device`.
    void Restore(int device) const
    {
        termios now{};
        if (Handle < 0 || device < 0 || ::tcgetattr(device, &now) != 0)
            return;
        now.c_cflag = (now.c_cflag & ~CRTSCTS) | (Saved.c_cflag & CRTSCTS);
        now.c_iflag = (now.c_iflag & ~(IXON | IXOFF)) | (Saved.c_iflag & (IXON | IXOFF));
        ::tcsetattr(device, TCSANOW, &now);
    }

private:
    int Handle;
    termios Saved{};
};
} // namespace

void TComPort::Open()
{
    if (IsOpen())
        return;
    TOperation operation(InOperation);
    Lost = false;
    Held.clear();
    Queued = 0;
    Unsent = 0;
    const QString path = ResolveDeviceName(Device);
    Port->setPortName(path);
    if (!Port->setBaudRate(BaudRate) || !Port->setDataBits(QSerialPort::Data8) ||
        !Port->setParity(QSerialPort::NoParity) || !Port->setStopBits(QSerialPort::OneStop))
        Fail(Port->errorString());
    Port->setReadBufferSize(ComReadBufferLimit);
    const TFlowControl flowControl(path);
    if (!Port->open(QIODevice::ReadWrite)) {
        QString message = ExplainOpenFailure(path);
        if (message.isEmpty())
            message = Port->errorString();
        Port->clearError();
        Fail(message);
    }
    flowControl.Restore(Port->handle());
    Port->clear();  // purge whatever waited in the driver's queues
    RaisePriority();
}

QString TComPort::ExplainOpenFailure(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info{};
    if (::stat(native.constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return QString();
        // Nothing there: say which device was meant and which ones there are.
        QString where = path;
        const QFileInfo link(path);
        if (link.isSymLink())
            where = QStringLiteral("%1 (linked as %2)").arg(link.symLinkTarget(), path);
        const QStringList devices = SerialDevices();
        return QStringLiteral("No device at %1. %2")
            .arg(where, devices.isEmpty()
                            ? QStringLiteral("No serial devices were found on this computer.")
                            : QStringLiteral("Serial devices on this computer: %1.").arg(devices.join(QStringLiteral(", "))));
    }
    // Asked of the device itself: a device in use or refusing the line settings is not a
    // question of permission, and the device's own message says more then.
    if (::access(native.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return QString();
    QString groupName = QStringLiteral("dialout");
    if (info.st_gid != 0) {
        if (const struct group* entry = ::getgrgid(info.st_gid))
            groupName = QString::fromLocal8Bit(entry->gr_name);
    }
    const QString device = QFileInfo(path).canonicalFilePath();
    return QStringLiteral("Permission denied on %1: add your user to the group '%2' (sudo usermod -aG %2 $USER) and log in again")
        .arg(device.isEmpty() ? path : device, groupName);
}

QStringList TComPort::SerialDevices()
{
    QStringList devices;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        devices << port.systemLocation();
    devices.sort();
    return devices;
}

void TComPort::Close()
{
    // What arrived before a lost line is kept for ReadAll: the link may disconnect before its
    // receive notification has read it.
    Lost = false;
    if (!Port->isOpen())
        return;
    TOperation operation(InOperation);
    Unsent = Port->bytesToWrite();
    Port->close();
    Port->clearError();
    RestorePriority();
}

void TComPort::WriteText(const QString& text)
{
    TOperation operation(InOperation);
    if (Lost)
        Fail(LostLineMessage());
    if (!IsOpen())
        Fail(QStringLiteral("Can't perform this operation on a closed port"));
    const QByteArray bytes = text.toLatin1();
    if (Port->write(bytes) != bytes.size())
        Fail(Port->errorString());
    Queued += bytes.size();
}

qint64 TComPort::BytesWritten() const { return Queued - (Port->isOpen() ? Port->bytesToWrite() : Unsent); }

QString TComPort::ReadAll()
{
    QByteArray bytes;
    if (!Held.isEmpty())
        bytes.swap(Held);
    else if (IsOpen() && !Lost)
        bytes = Port->readAll();
    Received += bytes.size();
    return QString::fromLatin1(bytes);
}

void TComPort::Fail(const QString& message)
{
    emit ErrorOccurred(message, true);
    throw EComPortError(message);
}

void TComPort::OnPortError()
{
    // Failures of our own calls are reported by Fail; this is the line going away while we
    // wait for input. Keep what arrived, release the device and report it once; the link
    // disconnects when it has dispatched what arrived.
    if (InOperation || !Port->isOpen() || Lost)
        return;
    const QSerialPort::SerialPortError error = Port->error();
    if (error == QSerialPort::NotOpenError || error == QSerialPort::OpenError)
        return;
    ReleaseLostLine();
    emit ErrorOccurred(LostLineMessage(), false);
}

void TComPort::ReleaseLostLine()
{
    // Keep what had arrived (Qt reads the line until it reports the end, so nothing of it is
    // left in the driver), then release the device at once: Qt would otherwise report the
    // dead line again on every pass of the event loop.
    Held += Port->readAll();
    Lost = true;
    {
        TOperation operation(InOperation);
        Unsent = Port->bytesToWrite();
        Port->close();
        Port->clearError();
    }
    RestorePriority();
}

QString TComPort::PortName() const { return Device.startsWith(ComPrefix) ? Device.mid(4) : Device; }

QString TComPort::LostLineMessage() const
{
    // The operating system's text for a dead line is no help ("Unknown error", or whatever
    // errno held); say what happened and to which port.
    return QStringLiteral("The connection to %1 was lost (the device was closed or unplugged).").arg(PortName());
}

void TComPort::RaisePriority()
{
    // The stand streams its results without flow control; a busy desktop must not make us
    // miss them. Systems that refuse a higher priority simply keep the normal one.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return;
    if (setpriority(PRIO_PROCESS, 0, current - 5) == 0) {
        SavedNice = current;
        PriorityRaised = true;
    }
}

void TComPort::RestorePriority()
{
    if (!PriorityRaised)
        return;
    setpriority(PRIO_PROCESS, 0, SavedNice);
    PriorityRaised = false;
}
