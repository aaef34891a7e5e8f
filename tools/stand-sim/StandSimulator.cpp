/*
 * Emulates the stand's firmware over a byte stream without doing any I/O. Receive splits incoming
 * bytes into "!name;field;...;#" frames, and HandleFrame turns each one into state changes, queued
 * answers or a queued test stream. NextChunk sends every queued answer before the next frame of
 * the front stream, one frame at a time, and then applies the optional faults (a malformed
 * decimal, trailing junk, a split into two pieces, a hang-up), each counted over the frames sent.
 * Readings come from the StandModel functions plus jitter from Random, which DrawFor reseeds
 * before every poll and every point. Delays and FaultRandom are separate generators, so neither
 * the PWR_OK delays nor the faults shift the readings.
 */
#include "StandSimulator.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace StandModel;

namespace {

// Unfinished input longer than this without a "#" is line noise: it is dropped.
constexpr int MaxPendingInput = 1024;
// A request number field: 1 to 6 decimal digits, nothing else.
constexpr int MaxNumberDigits = 6;

// A number written with "." and a fixed count of decimals; all the stand's readings are magnitudes.
QByteArray Fixed(double value, int decimals)
{
    // Negative values are clamped to zero before formatting. A negative rail offset therefore
    // reads at least "0.000", never a minus sign.
    return QByteArray::number(std::max(0.0, value), 'f', decimals);
}

// Clamps to zero, then rounds to the nearest whole number: 1498.6 gives "1499" and -3 gives "0".
QByteArray Whole(double value) { return QByteArray::number(std::lround(std::max(0.0, value))); }

// Every field is followed by ';' and the frame ends with '#'. Frame("TN", {"250"}) gives
// "!TN;250;#", and with no fields Frame("AT") gives "!AT;#". This is the same layout that Receive
// parses.
QByteArray Frame(const char* name, std::initializer_list<QByteArray> fields = {})
{
    QByteArray frame = "!";
    frame += name;
    frame += ';';
    for (const QByteArray& field : fields) {
        frame += field;
        frame += ';';
    }
    frame += '#';
    return frame;
}

// Accepts only 1 to MaxNumberDigits ASCII digits, so the largest value is 999999 and cannot
// overflow an int. Any sign, space, decimal point or empty field gives nullopt.
std::optional<int> Number(const QByteArray& field)
{
    if (field.isEmpty() || field.size() > MaxNumberDigits)
        return std::nullopt;
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Reads the first `count` fields as numbers; any other field is left alone.
bool Numbers(const QList<QByteArray>& fields, int count, std::initializer_list<int*> out)
{
    // Only the field count is checked against `count`. One field is then read for each pointer in
    // `out`, in order, and targets already written keep their values if a later field fails.
    if (fields.size() < count)
        return false;
    int i = 0;
    for (int* target : out) {
        const std::optional<int> value = Number(fields[i++]);
        if (!value)
            return false;
        *target = *value;
    }
    return true;
}

// Returns the text between the leading '!' and the first ';': "!VC;0;..." gives "VC". If the first
// ';' is at index 0 or 1 (no name), the result is empty.
QByteArray NameOf(const QByteArray& frame)
{
    const int semicolon = frame.indexOf(';');
    return semicolon > 1 ? frame.mid(1, semicolon - 1) : QByteArray();
}

// The frames whose decimal numbers can be malformed: the readings and the points.
bool CarriesMeasurements(const QByteArray& name)
{
    return name == "VC" || name == "MT" || name == "MVC" || name == "G" || name == "S" || name == "FAM";
}

}  // namespace

// Uses the default options: random PWR_OK delays and the default seed.
TStandSimulator::TStandSimulator() : TStandSimulator(TOptions()) {}

// Delays and Random start from the same seed, and FaultRandom from a value derived from it. The
// live temperatures start at the no-load values, so the first poll begins from rest.
TStandSimulator::TStandSimulator(const TOptions& options)
    : Options(options), Delays(options.Seed), Random(options.Seed), FaultRandom(options.Seed ^ 0x5eedu)
{
    LiveTemperatures = Temperatures(0.0, TGroupLoad());
    LiveFans = {0.0, 0.0};
}

// Random yields 32-bit values, and dividing by 2^32 maps them to [0, 1). The result lies in [lo,
// hi), with lo inclusive and hi exclusive.
double TStandSimulator::Uniform(double lo, double hi)
{
    return lo + (hi - lo) * (static_cast<double>(Random()) / 4294967296.0);
}

// Scales by up to ±relative and then adds up to ±absolute. For 12.0 V with 0.0003 and 0.0005, the
// spread is ±0.0036 V from the scale plus ±0.0005 V.
double TStandSimulator::Jitter(double value, double relative, double absolute)
{
    return value * (1.0 + Uniform(-relative, relative)) + Uniform(-absolute, absolute);
}

void TStandSimulator::DrawFor(std::initializer_list<uint32_t> what)
{
    // splitmix64 over the seed and the words of the question.
    uint64_t h = Options.Seed;
    // Each word advances the state h, so the seed comes from the whole sequence: the same words in
    // a different order give a different seed.
    const auto mix = [&h](uint64_t word) {
        h += 0x9e3779b97f4a7c15ull + word;
        uint64_t z = h;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        h = z ^ (z >> 31);
    };
    for (uint32_t word : what)
        mix(word);
    // The 64-bit hash is folded to the 32 bits that mt19937's seed takes.
    Random.seed(static_cast<uint32_t>(h ^ (h >> 32)));
}

void TStandSimulator::DrawForPoll()
{
    // A poll's answer follows the state of the supply and of the loads: the same state, the same
    // readings, however often and whenever the program asks.
    const uint32_t poll = 0x504f4c4cu;  // "POLL"
    // The live temperatures and fans are not in this key. Two polls with the same supply and load
    // state draw the same jitter, but their temperature and fan readings can still differ while
    // those values are settling.
    DrawFor({poll, PoweredOn ? 1u : 0u, static_cast<uint32_t>(LoadRatioHundredths),
             static_cast<uint32_t>(Setpoints[0]), static_cast<uint32_t>(Setpoints[1]),
             static_cast<uint32_t>(Setpoints[2]), static_cast<uint32_t>(Setpoints[3]),
             static_cast<uint32_t>(Setpoints[4]), static_cast<uint32_t>(Setpoints[5]),
             static_cast<uint32_t>(Setpoints[6]), static_cast<uint32_t>(Setpoints[7]),
             static_cast<uint32_t>(Setpoints[8]), static_cast<uint32_t>(Setpoints[9]),
             static_cast<uint32_t>(Setpoints[10])});
}

// Bytes are appended to Input and frames are taken out only once their '#' has arrived, so a frame
// can come in any number of pieces.
void TStandSimulator::Receive(const QByteArray& bytes)
{
    Input += bytes;
    for (;;) {
        const int hash = Input.indexOf('#');
        if (hash < 0)
            break;
        // Everything up to the '#' is consumed, including the '#' itself, even if the piece turns
        // out not to be a frame.
        const QByteArray piece = Input.left(hash);
        Input.remove(0, hash + 1);
        // Any junk before the '!' is skipped, such as "\r\n" or noise between frames. A piece
        // without '!' or without a ';' after the name is dropped silently.
        const int bang = piece.indexOf('!');
        if (bang < 0)
            continue;
        const QByteArray body = piece.mid(bang + 1);
        int p = body.indexOf(';');
        if (p < 0)
            continue;
        const QByteArray name = body.left(p);
        QList<QByteArray> fields;
        // Each field must end with ';', so "!SC;3;10;#" yields fields "3" and "10". Any text after
        // the last ';' and before the '#' is ignored.
        for (int q = body.indexOf(';', p + 1); q >= 0; q = body.indexOf(';', p + 1)) {
            fields.append(body.mid(p + 1, q - p - 1));
            p = q;
        }
        HandleFrame(name, fields);
    }
    // Only bytes still waiting for a '#' remain here. Past 1024 bytes, the tail from the last '!'
    // is kept if it is at most 256 bytes long, in case it is a frame still arriving; otherwise
    // everything is discarded.
    if (Input.size() > MaxPendingInput) {
        const int bang = Input.lastIndexOf('!');
        Input = (bang >= 0 && Input.size() - bang <= MaxPendingInput / 4) ? Input.mid(bang) : QByteArray();
    }
}

void TStandSimulator::HandleFrame(const QByteArray& name, const QList<QByteArray>& fields)
{
    // Receive leaves the name as the text after the first '!', so the request "!!!;#" arrives here
    // as "!!".
    if (name == "!!") {
        Answers.push_back(Frame("REP", {Manufacturer, BoardId, Firmware, CalibrationInfo, ModelId}));
    } else if (name == "GV") {
        AnswerPoll();
    } else if (name == "PN") {
        PoweredOn = true;
        // With no fixed delay, the value is 120 + (0..280), which gives 120 to 400 ms from the
        // Delays generator. A new value is drawn for each switch-on.
        const int ms = Options.PwrOkOnMs >= 0 ? Options.PwrOkOnMs : static_cast<int>(120 + Delays() % 281);
        Answers.push_back(Frame("TN", {QByteArray::number(ms)}));
    } else if (name == "PF") {
        PoweredOn = false;
        // The switch-off delay is likewise 16 + (0..14), which gives 16 to 30 ms.
        const int ms = Options.PwrOkOffMs >= 0 ? Options.PwrOkOffMs : static_cast<int>(16 + Delays() % 15);
        Answers.push_back(Frame("TF", {QByteArray::number(ms)}));
    } else if (name == "SC") {
        int channel = 0, amps = 0;
        // The channel is 0-based here, and digits-only parsing rules out negative channels.
        // Amperes above 255 are stored as 255. A request with a bad field or channel changes
        // nothing and gets no answer.
        if (Numbers(fields, 2, {&channel, &amps}) && channel < LoadChannelCount)
            Setpoints[channel] = std::min(amps, 255);
    } else if (name == "SLC") {
        int ratio = 0;
        // The ratio is stored unchecked. It is read as hundredths by cross-load and noise tests
        // started after it.
        if (Numbers(fields, 1, {&ratio}))
            LoadRatioHundredths = ratio;
    } else if (name == "STR") {
        int reg = 0, integerPart = 0, fraction = 0;
        // Registers are keyed 0 to 99. Writing a register again replaces its earlier value.
        if (Numbers(fields, 3, {&reg, &integerPart, &fraction}) && reg <= 99)
            Registers[reg] = {integerPart, fraction};
    } else if (name == "ATS" || name == "NTS") {
        // a; b; c; rails; type. The type code is the program's business: it is not read.
        int lv = 0, hv = 0, total = 0, rails = 0;
        // Five fields are required even though only four are read.
        if (fields.size() < 5 || !Numbers(fields, 4, {&lv, &hv, &total, &rails}))
            return;
        TStream stream;
        stream.Kind = name == "ATS" ? TTestKind::CrossLoad : TTestKind::Noise;
        stream.Plane.LvMaxW = lv;
        stream.Plane.HvMaxW = hv;
        stream.Plane.TotalMaxW = total;
        // The number of +12V rails is forced into 1..MaxRails12V: 0 becomes 1.
        stream.Plane.Rails12V = std::clamp(rails, 1, MaxRails12V);
        // The low-voltage share is taken from the ratio in force when the test starts. A later SLC
        // does not change a running test.
        stream.Plane.LvRatio = LoadRatioHundredths / 100.0;
        StartTest(stream);
    } else if (name == "FAMC") {
        // steps; total; +12V; +3.3V/+5V; type
        int steps = 0, total = 0, hv = 0, lv = 0;
        if (fields.size() < 5 || !Numbers(fields, 4, {&steps, &total, &hv, &lv}))
            return;
        TStream stream;
        stream.Kind = TTestKind::Efficiency;
        // Step counts above MaxSteps are cut to MaxSteps. Zero steps gives a run that sends its
        // end frame with no points.
        stream.Steps = std::min(steps, MaxSteps);
        stream.TotalW = total;
        StartTest(stream);
    } else if (name == "STS") {
        // +5Vstb maximum power; steps
        int watts = 0, steps = 0;
        if (!Numbers(fields, 2, {&watts, &steps}))
            return;
        TStream stream;
        stream.Kind = TTestKind::Standby;
        stream.Steps = std::min(steps, MaxSteps);
        // The +5Vstb run is sized in amperes at 5 V: 15 W gives 3 A at the last step.
        stream.StandbyMaxA = watts / 5.0;
        StartTest(stream);
    }
    // Anything else is not a request of this stand: no answer.
}

// The result holds group loads as fractions of the ratings. LV is 3.3 V × channel 0 plus 5 V ×
// channel 1, and HV is 12 V × the sum of channels 3 to 10. The standby channel 2 counts in
// neither. When the supply is off, both groups read zero.
TGroupLoad TStandSimulator::LiveLoad() const
{
    TGroupLoad load;
    if (!PoweredOn)
        return load;
    load.Lv = (3.3 * Setpoints[0] + 5.0 * Setpoints[1]) / LvRatingW;
    double amps12 = 0;
    for (int ch = 3; ch < LoadChannelCount; ++ch)
        amps12 += Setpoints[ch];
    load.Hv = 12.0 * amps12 / HvRatingW;
    return load;
}

// A poll is answered with VC frames for channels 0 to 10, then VC 11 (the -12V magnitude), VC 12
// (the stand's standby sense), MT, FAN, MVC and ERR, all in that order. All of these are queued at
// once.
void TStandSimulator::AnswerPoll()
{
    DrawForPoll();
    const TGroupLoad load = LiveLoad();
    const double standbyAmps = Setpoints[2];
    const double standbyFraction = standbyAmps / StandbyRatingA;
    double outputW = 0;

    // The readings are drawn in a fixed order from the freshly reseeded Random. Reordering or
    // adding draws changes every reading after that point.
    for (int ch = 0; ch < LoadChannelCount; ++ch) {
        double volts = 0, amps = 0, noise = 0;
        int kHz = 0;
        if (ch == 2) {  // +5Vstb lives whenever the supply has mains
            amps = standbyAmps;
            volts = StandbyVoltage(standbyFraction);
            noise = NoiseMillivolts(ch, load, standbyFraction);
            kHz = NoiseFrequencyKHz(ch);
        } else if (PoweredOn) {
            amps = Setpoints[ch];
            volts = RailVoltage(ch, amps, load) + Options.RailOffsetVolts[ch];
            noise = NoiseMillivolts(ch, load, standbyFraction);
            kHz = NoiseFrequencyKHz(ch);
        } else {
            // Off channels report no current and no noise. Their only reading is a residual
            // voltage of 0 to 20 mV.
            volts = Uniform(0.0, 0.02);  // what is left on a switched-off output
        }
        volts = Jitter(volts, 0.0003, 0.0005);
        if (amps > 0)
            amps = Jitter(amps, 0.002, 0.005);
        if (noise > 0)
            noise = std::clamp(noise + Uniform(-2, 2), 1.0, 250.0);
        // Standby power counts towards the output power even while the supply is off.
        outputW += volts * amps;
        Answers.push_back(Frame("VC", {QByteArray::number(ch), Fixed(volts, 3), Fixed(amps, 2), Whole(noise),
                                       QByteArray::number(kHz)}));
    }

    const double minus12 = PoweredOn ? Minus12Magnitude(load) : Uniform(0.0, 0.02);
    Answers.push_back(Frame("VC", {"11", Fixed(Jitter(minus12, 0.0005, 0.0005), 3)}));
    // The stand's own +5Vstb sense line, ahead of the load cables.
    const double standbySense = StandbyVoltage(standbyFraction) + 0.01 * standbyAmps;
    Answers.push_back(Frame("VC", {"12", Fixed(Jitter(standbySense, 0.0003, 0.0005), 3)}));

    // Heat and air follow the load slowly.
    const double x = outputW / TotalRatingW;
    const std::array<double, 4> targetT = PoweredOn ? Temperatures(x, load) : Temperatures(0.0, TGroupLoad());
    const std::array<double, 2> targetFans = PoweredOn ? FanSpeeds(x) : std::array<double, 2>{0.0, 0.0};
    // Each poll closes 15% of the gap to the target. Going from 25 °C towards 45 °C, successive
    // polls read 28, 30.55, and so on. The fans close 30% per poll.
    for (int i = 0; i < 4; ++i)
        LiveTemperatures[i] += (targetT[i] - LiveTemperatures[i]) * 0.15;
    for (int i = 0; i < 2; ++i)
        LiveFans[i] += (targetFans[i] - LiveFans[i]) * 0.3;
    Answers.push_back(Frame("MT", {Fixed(Jitter(LiveTemperatures[0], 0, 0.05), 2),
                                   Fixed(Jitter(LiveTemperatures[1], 0, 0.05), 2),
                                   Fixed(Jitter(LiveTemperatures[2], 0, 0.05), 2),
                                   Fixed(Jitter(LiveTemperatures[3], 0, 0.05), 2)}));
    // A fan that has spun down below 1 reads exactly zero instead of jitter around zero.
    const double fan1 = LiveFans[0] > 1 ? Jitter(LiveFans[0], 0, 8) : 0.0;
    const double fan2 = LiveFans[1] > 1 ? Jitter(LiveFans[1], 0, 8) : 0.0;
    Answers.push_back(Frame("FAN", {Whole(fan1), Whole(fan2)}));

    const double acVolts = Jitter(230.0, 0, 1.5);
    // When the supply is off, the input power is a 0.6 W floor plus the standby output at 75%
    // efficiency, with a fixed power factor of 0.35. The current in the MVC frame follows from
    // inputW / (volts × pf).
    const double inputW = PoweredOn ? outputW / Efficiency(x) + IdleInputW : 0.6 + outputW / 0.75;
    const double pf = PoweredOn ? PowerFactor(x) : 0.35;
    Answers.push_back(Frame("MVC", {Fixed(acVolts, 1), Fixed(inputW / (acVolts * pf), 3),
                                    Fixed(Jitter(50.0, 0, 0.05), 1), Fixed(inputW, 1)}));
    // ERR always carries the configured code, limited to 0 to 255.
    Answers.push_back(Frame("ERR", {QByteArray::number(std::clamp(Faults.ErrorCode, 0, 255))}));
}

void TStandSimulator::StartTest(TStream stream)
{
    // Standby runs never send an acknowledgement frame.
    const bool acknowledged = stream.Kind != TTestKind::Standby;
    if (Streams.empty()) {
        // The acknowledgement answers the request at once, ahead of later answers.
        if (acknowledged) {
            // The table is indexed by the enum value, so it relies on the order CrossLoad, Noise,
            // Efficiency.
            static const char* const ack[] = {"AT", "NTS", "FAMS"};
            Answers.push_back(Frame(ack[static_cast<int>(stream.Kind)]));
        }
        stream.AckPending = false;
    } else {
        // The stream waits behind the running one. StreamFrame emits its acknowledgement once it
        // reaches the front.
        stream.AckPending = acknowledged;  // sent when this run begins
    }
    Streams.push_back(stream);
}

QByteArray TStandSimulator::StreamFrame(TStream& stream)
{
    // The end table is indexed by the enum value like the acknowledgement table. The empty entry
    // for Standby is never used, because Standby streams never have AckPending set.
    static const char* const ack[] = {"AT", "NTS", "FAMS", ""};
    static const char* const end[] = {"ATE", "NTE", "FAE", "STE"};
    const int kind = static_cast<int>(stream.Kind);
    if (stream.AckPending) {
        stream.AckPending = false;
        return Frame(ack[kind]);
    }
    // Cross-load and noise runs always cover the full grid of GridPoints. The other runs use their
    // step count.
    const bool plane = stream.Kind == TTestKind::CrossLoad || stream.Kind == TTestKind::Noise;
    const int count = plane ? GridPoints : stream.Steps;
    if (stream.Next < count)
        return PointFrame(stream, stream.Next++);
    // The end frame is produced exactly once, after which NextFrame removes the stream.
    stream.Finished = true;
    return Frame(end[kind]);
}

QByteArray TStandSimulator::PointFrame(const TStream& stream, int n)
{
    // A point's jitter is its own: the polls answered between the points do not move it.
    DrawFor({0x50544e54u /* "PTNT" */, static_cast<uint32_t>(stream.Kind), static_cast<uint32_t>(n)});
    QByteArray frame;
    switch (stream.Kind) {
    case TTestKind::CrossLoad: {
        // A channel reads zeros if the grid point was not visited or its model voltage is zero.
        // Otherwise it is the model voltage plus the channel's offset, and the model current, each
        // with jitter.
        const TLoadPoint point = LoadPlanePoint(n, stream.Plane);
        frame = "!G;" + QByteArray::number(n) + ';';
        for (int ch = 0; ch < LoadChannelCount; ++ch) {
            const bool measured = point.Visited && point.Volts[ch] > 0;
            const double volts = point.Volts[ch] + Options.RailOffsetVolts[ch];
            frame += measured ? Fixed(Jitter(volts, 0.0003, 0.0005), 3) : QByteArray("0.000");
            frame += ';';
            frame += measured ? Fixed(Jitter(point.Amps[ch], 0.002, 0.005), 2) : QByteArray("0.00");
            frame += ';';
        }
        return frame + '#';
    }
    case TTestKind::Noise: {
        const TLoadPoint point = LoadPlanePoint(n, stream.Plane);
        frame = "!N;" + QByteArray::number(n) + ';';
        for (int ch = 0; ch < LoadChannelCount; ++ch) {
            double mv = 0;
            if (point.Visited && point.Volts[ch] > 0) {
                // Noise maps assume a fixed standby load of StandbyLoadDuringMapsA, whatever the
                // live setpoint is.
                mv = NoiseMillivolts(ch, point.Load, StandbyLoadDuringMapsA / StandbyRatingA);
                mv = std::clamp(mv + Uniform(-3, 3), 1.0, 250.0);
            }
            frame += Whole(mv) + ';';
        }
        return frame + '#';
    }
    case TTestKind::Efficiency: {
        // Step n is at load fraction (n + 1) / Steps. With 10 steps, point 0 is at 0.1 and point 9
        // is at full load. A zero total or zero steps pins every point at x = 0.
        const double x = stream.TotalW > 0 && stream.Steps > 0 ? (n + 1.0) / stream.Steps : 0.0;
        const std::array<double, 2> fans = FanSpeeds(x);
        return Frame("FAM", {QByteArray::number(n), Whole(PowerFactor(x) * 100 + Uniform(-0.4, 0.4)),
                             Whole(Efficiency(x) * 100 + Uniform(-0.4, 0.4)),
                             Fixed(SupplyTemperature(x) + Uniform(-0.2, 0.2), 1), Whole(Jitter(fans[0], 0, 12)),
                             Whole(Jitter(fans[1], 0, 12))});
    }
    case TTestKind::Standby: {
        // The same (n + 1) / Steps schedule applies here, so the last point draws the full
        // StandbyMaxA.
        const double fraction = stream.StandbyMaxA > 0 && stream.Steps > 0 ? (n + 1.0) / stream.Steps : 0.0;
        const double amps = stream.StandbyMaxA * fraction;
        return Frame("S", {QByteArray::number(n), Fixed(Jitter(StandbyVoltage(fraction), 0.0003, 0.0005), 3),
                           Fixed(amps > 0 ? Jitter(amps, 0.002, 0.005) : 0.0, 2)});
    }
    }
    return frame;
}

// Queued answers always leave first. A stream frame is produced only when no answer is waiting,
// one per call, which puts poll answers between the test points.
QByteArray TStandSimulator::NextFrame()
{
    if (!Answers.empty()) {
        QByteArray frame = Answers.front();
        Answers.pop_front();
        return frame;
    }
    if (Streams.empty())
        return QByteArray();
    // The stream is popped only after its end frame has been returned.
    QByteArray frame = StreamFrame(Streams.front());
    if (Streams.front().Finished)
        Streams.pop_front();
    return frame;
}

// Scans the fields after the name in order and malforms only the first one whose '.' lies before
// its ';'. A frame with no such field is returned unchanged.
QByteArray TStandSimulator::ApplyMalformation(const QByteArray& frame)
{
    // The first decimal number after the name: "12.034" becomes "12,034" or "12.03.4", in turn.
    const bool comma = (DecimalFrameCount / Faults.MalformedEvery) % 2 == 1;
    int start = frame.indexOf(';') + 1;
    while (start > 0 && start < frame.size()) {
        const int stop = frame.indexOf(';', start);
        if (stop < 0)
            break;
        const int dot = frame.indexOf('.', start);
        if (dot >= 0 && dot < stop) {
            QByteArray broken = frame;
            if (comma)
                broken[dot] = ',';
            else
                broken.insert(stop - 1, '.');
            return broken;
        }
        start = stop + 1;
    }
    return frame;
}

QByteArray TStandSimulator::NextChunk()
{
    // The second piece of a split frame goes out even after the hang-up count is reached, so a
    // frame is never cut short.
    if (!PendingPiece.isEmpty()) {
        QByteArray piece = PendingPiece;
        PendingPiece.clear();
        return piece;
    }
    if (HungUp())
        return QByteArray();
    QByteArray frame = NextFrame();
    if (frame.isEmpty())
        return frame;
    // FrameCount counts whole frames, not pieces. The split, junk and hang-up faults all count
    // against it.
    ++FrameCount;
    // Only measurement frames advance the malformation count, so polls and points set the pace,
    // not acknowledgements or FAN/ERR frames.
    if (Faults.MalformedEvery > 0 && CarriesMeasurements(NameOf(frame))) {
        ++DecimalFrameCount;
        if (DecimalFrameCount % Faults.MalformedEvery == 0)
            frame = ApplyMalformation(frame);
    }
    // The length is taken before any junk is added, so the cut always falls inside the frame
    // itself and the junk travels with the second piece.
    const int frameLength = frame.size();
    if (Faults.JunkEvery > 0 && FrameCount % Faults.JunkEvery == 0)
        frame += (JunkCount++ % 2 == 0) ? "\r\n" : "xx";
    if (Faults.SplitEvery > 0 && FrameCount % Faults.SplitEvery == 0) {
        // The cut is in 1..frameLength-1, so both pieces are non-empty. For a 10-byte frame, the
        // first piece is 1 to 9 bytes.
        const int cut = 1 + static_cast<int>(FaultRandom() % static_cast<uint32_t>(frameLength - 1));
        PendingPiece = frame.mid(cut);
        frame.truncate(cut);
    }
    return frame;
}

QByteArray TStandSimulator::TakeOutput()
{
    QByteArray all;
    // This loop also plays out every queued test stream to its end frame. It stops early once the
    // hang-up count is reached.
    while (HasOutput())
        all += NextChunk();
    return all;
}

bool TStandSimulator::HasOutput() const
{
    if (!PendingPiece.isEmpty())
        return true;
    // This condition mirrors NextChunk: a pending piece always counts, and otherwise nothing
    // counts once the line is hung up.
    return !HungUp() && (!Answers.empty() || !Streams.empty());
}

bool TStandSimulator::HungUp() const
{
    // The hang-up waits for the second piece of a split frame. With HangUpAfterFrames 5, the line
    // goes quiet after the fifth frame is fully sent.
    return Faults.HangUpAfterFrames > 0 && FrameCount >= Faults.HangUpAfterFrames && PendingPiece.isEmpty();
}

int TStandSimulator::LoadSetpoint(int loadChannel) const
{
    // Channels are 1-based here. Anything outside 1 to LoadChannelCount reads 0 instead of
    // failing.
    return loadChannel >= 1 && loadChannel <= LoadChannelCount ? Setpoints[loadChannel - 1] : 0;
}

// Gives nullopt for a register never written by an STR request.
std::optional<TStandSimulator::TCalibrationRegister> TStandSimulator::CalibrationRegister(int reg) const
{
    const auto it = Registers.find(reg);
    if (it == Registers.end())
        return std::nullopt;
    return it->second;
}
