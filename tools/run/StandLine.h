#pragma once
// The stand's line as tarvik-run opens it, through the link the window uses: a port of its own
// handed to the link, the monitor's and the stand runs' frame handlers registered, the stand
// greeted (Connect) and its hardware report awaited, the live readings polled every GVTimeout
// ms as the window's polling timer does, and the unit switched off when the runner stops.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "link/ComPort.h"

// How long the stand has to answer the greeting with its hardware report.
constexpr int IdentifyMs = 5000;

enum class TIdentify {
    Identified,  // the hardware report came
    Silent,      // nothing answered within the time
    Lost,        // the line went away (the device was unplugged, the far end hung up)
    Stopped      // the runner was asked to stop meanwhile
};

class TStandLine {
public:
    TStandLine();
    ~TStandLine();
    TStandLine(const TStandLine&) = delete;
    TStandLine& operator=(const TStandLine&) = delete;

    // Opens `deviceName` ("\\.\COM<n>" as the settings name a port, or a device path) at the
    // settings' speed and greets the stand; false with the port's own message ("No device at
    // ...") when it cannot be opened.
    bool Open(const QString& deviceName, QString* why);
    // Waits up to `ms` for the stand's hardware report, asking `stopped` between events.
    TIdentify Identify(int ms, const std::function<bool()>& stopped);
    // The hardware report's fields, as the stand sent them, joined by ", ".
    static QString Report();
    // Polls the live readings from now on, every GVTimeout ms as the window does.
    void StartPolling();
    // The PS_ON off frame, waited for until it has left for the device (at most a second);
    // false when it could not be sent (the line is gone).
    bool SwitchOff();
    // Waits (at most a second) until what was sent has left for the device.
    void Flush();
    // The line is open and the stand identified.
    static bool Up();

    // The port as the operator knows it ("COM1", "/dev/ttyUSB0").
    QString PortName() const { return Port.PortName(); }
    TComPort& ComPort() { return Port; }

private:
    TComPort Port;
    QTimer PollTimer;
};
