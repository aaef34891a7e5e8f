#pragma once
// The stand's serial line as tarvik-run opens it: the device at the settings' speed (8-N-1, as
// the program always opens it), the stand greeted and its hardware report awaited, and the unit
// switched off when the runner stops.

#include <QString>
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
    // `deviceName`: "\\.\COM<n>" as the settings name a port, or a device path.
    TStandLine(const QString& deviceName, int baudRate);

    // Opens the device; false with the port's own message ("No device at ...") when it cannot.
    bool Open(QString* why);
    // Greets the stand and waits up to `ms` for its hardware report ("REP"), asking `stopped`
    // between reads. `report` gets the report's frame.
    TIdentify Identify(int ms, const std::function<bool()>& stopped, QString* report);
    // The PS_ON off frame, waited for until it has left for the device (at most a second);
    // false when it could not be written (the line is gone).
    bool SwitchOff();

    // The port as the operator knows it ("COM1", "/dev/ttyUSB0").
    QString PortName() const { return Port.PortName(); }
    TComPort& ComPort() { return Port; }

private:
    TComPort Port;
};
