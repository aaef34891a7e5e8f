#include "link/Dispatcher.h"

#include <QCoreApplication>
#include <QHash>
#include <memory>
#include <vector>

#include "core/Conversions.h"
#include "core/LogFile.h"
#include "core/ProgramState.h"
#include "link/CommandSet.h"
#include "link/DebugFeed.h"
#include "link/FrameHandlers.h"
#include "link/LinkControls.h"

namespace {

std::function<void(int)> ReadingShown;  // shows a stored reading (the monitor's display)

uint16_t FieldAsWord(const QString& field) { return static_cast<uint16_t>(StrToInt(field)); }
float FieldAsSingle(const QString& field) { return static_cast<float>(StrToFloat(field)); }

void StoreReading(const TParsedCommand& p)
{
    const int index = StrToInt(p.Params[0]);
    if (index >= 0 && index <= 10) {
        const int channel = index + 1;
        ChannelReadings.Voltage[channel] = FieldAsSingle(p.Params[1]);
        ChannelReadings.Current[channel] = FieldAsSingle(p.Params[2]);
        ChannelReadings.NoiseLevel[channel] = FieldAsWord(p.Params[3]);
        ChannelReadings.NoiseFrequency[channel] = FieldAsWord(p.Params[4]);
    } else if (index == 11) {
        ChannelReadings.VoltageMinus12 = FieldAsSingle(p.Params[1]);
        ChannelReadings.Minus12Reported = true;
    } else if (index == 12) {
        ChannelReadings.VoltageStandbyAux = FieldAsSingle(p.Params[1]);
    }
    // Reading numbers outside 1..13 show nothing.
    if (ReadingShown)
        ReadingShown(index >= 0 && index <= 12 ? index + 1 : 0);
}

void ShowFans(const TParsedCommand& p)
{
    ChannelReadings.FanSpeed[1] = FieldAsWord(p.Params[0]);
    ChannelReadings.FanSpeed[2] = FieldAsWord(p.Params[1]);
    ShowLinkText(TLinkText::Fan1, QStringLiteral("FAN1 speed, RPM: ") + QString::number(ChannelReadings.FanSpeed[1]));
    ShowLinkText(TLinkText::Fan2, QStringLiteral("FAN2 speed, RPM: ") + QString::number(ChannelReadings.FanSpeed[2]));
}

void ShowTemperatures(const TParsedCommand& p)
{
    for (int n = 1; n <= 4; ++n) {
        ChannelReadings.Temperature[n] = FieldAsSingle(p.Params[n - 1]);
        ShowLinkText(static_cast<TLinkText>(static_cast<int>(TLinkText::Temperature1) + n - 1),
                     QStringLiteral("T%1, °C: ").arg(n) + FormatFixed(ChannelReadings.Temperature[n], 3, 1));
    }
}

void ShowAcMeter(const TParsedCommand& p)
{
    TChannelReadings& r = ChannelReadings;
    r.AcVoltageText = p.Params[0];
    r.AcCurrentText = p.Params[1];
    r.AcFrequencyText = p.Params[2];
    r.AcPowerText = p.Params[3];
    ShowLinkText(TLinkText::AcVoltage, QStringLiteral("Voltage: ") + FormatVolts(StrToFloat(r.AcVoltageText)));
    ShowLinkText(TLinkText::AcCurrent, QStringLiteral("Current: ") + FormatAmps(StrToFloat(r.AcCurrentText)));
    ShowLinkText(TLinkText::AcFrequency, QStringLiteral("Frequency: ") + r.AcFrequencyText + QStringLiteral(" Hz"));
    ShowLinkText(TLinkText::AcPower, QStringLiteral("Power: ") + r.AcPowerText + QStringLiteral(" W"));
    // An input power that is not a number is reported here, once, by the frame that brought
    // it; the power summary then counts it as unknown until a numeric one arrives.
    if (!r.AcPowerText.isEmpty())
        StrToFloat(r.AcPowerText);
}

// What each frame of the stand does; the link's own frames are here from the start, those of
// the monitor and the stand-run tests are registered by them.
QHash<QString, TFrameHandler>& FrameHandlers()
{
    static QHash<QString, TFrameHandler> handlers{
        {QStringLiteral("FAN"), ShowFans},
        {QStringLiteral("VC"), StoreReading},
        {QStringLiteral("MT"), ShowTemperatures},
        {QStringLiteral("MVC"), ShowAcMeter},
    };
    return handlers;
}

// One parsed command per depth of nested dispatch (a handler may run the event loop, and a
// frame dispatched meanwhile must not write over the fields the handler is reading), kept from
// frame to frame so that their strings keep their memory.
std::vector<std::unique_ptr<TParsedCommand>> ParsedByDepth;
size_t DispatchDepth = 0;
} // namespace

void DispatchFrame(const QString& frame)
{
    ++DispatchedFrames;
    if (DispatchDepth == ParsedByDepth.size())
        ParsedByDepth.push_back(std::make_unique<TParsedCommand>());
    TParsedCommand& parsed = *ParsedByDepth[DispatchDepth];
    struct TDepth {
        TDepth() { ++DispatchDepth; }
        ~TDepth() { --DispatchDepth; }
    } depth;
    ParseFrame(frame, parsed);
    const bool known = RunFrameHandler(parsed);
    const QString line = (known ? QStringLiteral("Executed: ") : QStringLiteral("Unknown command: ")) + frame;
    WriteLogLine(line);
    AppendDebugLine(line);
    if (LinkControls.EventPass)
        LinkControls.EventPass();
    else
        QCoreApplication::processEvents();
}

void SetFrameHandler(const QString& name, TFrameHandler handler)
{
    if (handler)
        FrameHandlers().insert(name, std::move(handler));
    else
        FrameHandlers().remove(name);
}

bool RunFrameHandler(const TParsedCommand& p)
{
    const auto found = FrameHandlers().constFind(p.Command);
    if (found == FrameHandlers().constEnd())
        return false;
    // A copy: the handler may run the event loop, and a registration meanwhile must not pull
    // it away under its feet.
    const TFrameHandler handler = *found;
    handler(p);
    return true;
}

void SetReadingShownHook(std::function<void(int)> hook) { ReadingShown = std::move(hook); }

void ShowLinkText(TLinkText which, const QString& text)
{
    if (LinkControls.ShowText)
        LinkControls.ShowText(which, text);
}
