#pragma once
// Ctrl+C (SIGINT) and SIGTERM as events of the program's event loop: the handler only writes
// the signal's number into a pipe, and a socket notifier on the pipe's other end tells the
// program between two events (never inside a frame's dispatch), which then stops the plan,
// switches the unit off and writes what it has.

#include <QObject>
#include <functional>

class QSocketNotifier;

class TStopSignals : public QObject {
public:
    // Catches SIGINT and SIGTERM from now on; `stop` runs once, on the first of them, from the
    // event loop. A second signal while the program winds down changes nothing: the unit is
    // switched off and the results written before it ends.
    explicit TStopSignals(std::function<void(int signal)> stop, QObject* parent = nullptr);
    ~TStopSignals() override;

    // The signal that arrived first; 0 while none has.
    int Signal() const { return Caught; }

private:
    void Read();

    std::function<void(int)> Stop;
    QSocketNotifier* Notifier = nullptr;
    int Caught = 0;
};
