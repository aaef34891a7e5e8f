#include "ui/ChannelControls.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "core/Definitions.h"
#include "core/Errors.h"
#include "ui/ControlHandles.h"
#include "ui/GraphImage.h"
#include "ui/ControlBuilders.h"

namespace {

// Where a front-panel tile's deviation ends on the right, and how far left it may reach (just
// inside the tile's frame).
constexpr int DeviationRightEdge = 65;
constexpr int DeviationLeftLimit = 3;

// The window's controls by name, gathered in one walk over the window: a search of the whole
// window for each of the ~200 controls was most of the window's building time. A name used
// twice is left to the window's own search, which decides as it always has.
class TControlIndex {
public:
    explicit TControlIndex(QWidget& window) : Window(window)
    {
        for (QObject* object : window.findChildren<QObject*>()) {
            const QString name = object->objectName();
            if (name.isEmpty())
                continue;
            const auto found = ByName.constFind(name);
            ByName.insert(name, found == ByName.constEnd() ? object : nullptr);
        }
    }

    template <typename Control>
    Control* Find(const QString& name) const
    {
        const auto found = ByName.constFind(name);
        Control* control = found == ByName.constEnd() ? nullptr
                           : *found                   ? qobject_cast<Control*>(*found)
                                                      : Window.findChild<Control*>(name);
        if (!control)
            throw Exception(QStringLiteral("The window has no control named %1").arg(name));
        return control;
    }

private:
    QWidget& Window;
    QHash<QString, QObject*> ByName;  // nullptr: the name is used more than once
};

// The control of the name, tagged with n when asked.
template <typename Control>
Control* Named(const TControlIndex& controls, int n, const QString& prefix, const QString& suffix, bool tag)
{
    Control* control = controls.Find<Control>(prefix + QString::number(n) + suffix);
    if (tag)
        control->setProperty("Tag", n);
    return control;
}

template <typename Control, int First, int Last>
void Fill(IndexedArray<Control*, First, Last>& table, const TControlIndex& controls, int n, const QString& prefix,
          const QString& suffix, bool tag)
{
    table[n] = Named<Control>(controls, n, prefix, suffix, tag);
}

// The monitor's tables hold a handle of the control (ui/ControlHandles.h); the control itself
// is returned for the window's own settings.
template <typename Control, int First, int Last>
Control* FillText(IndexedArray<TTextControl*, First, Last>& table, const TControlIndex& controls, int n,
                  const QString& prefix, const QString& suffix, bool tag)
{
    Control* control = Named<Control>(controls, n, prefix, suffix, tag);
    table[n] = TextHandle(control);
    return control;
}

template <int First, int Last>
void FillBar(IndexedArray<TBarControl*, First, Last>& table, const TControlIndex& controls, int n,
             const QString& prefix, const QString& suffix, bool tag)
{
    table[n] = BarHandle(Named<QSlider>(controls, n, prefix, suffix, tag));
}

} // namespace

void ResetChannelControls()
{
    LoadEditTable = {};
    LoadBarTable = {};
    CurrentLabelTable = {};
    VoltageLabelTable = {};
    PowerLabelTable = {};
    EstPowerLabelTable = {};
    NoiseLevelLabelTable = {};
    NoiseFreqLabelTable = {};
    PassLabelTable = {};
    FrontVoltageLabelTable = {};
    FrontCurrentLabelTable = {};
    FrontNoiseLevelLabelTable = {};
    FrontNoiseFreqLabelTable = {};
    FrontDeviationLabelTable = {};
    FrontPassLabelTable = {};
    GraphImages = {};
    TemperatureLabelTable = {};
}

void BuildChannelControls(QWidget& window)
{
    const TControlIndex controls(window);
    for (int n = 1; n <= LoadChannelCount; ++n) {
        FillText<QLineEdit>(LoadEditTable, controls, n, QStringLiteral("PSUC"), QStringLiteral("Edit"), true);
        FillBar(LoadBarTable, controls, n, QStringLiteral("PSUC"), QStringLiteral("Bar"), true);
        FillText<QLabel>(CurrentLabelTable, controls, n, QStringLiteral("C"), QStringLiteral("Sensor"), true);
        FillText<QLabel>(VoltageLabelTable, controls, n, QStringLiteral("V"), QStringLiteral("Sensor"), true);
        FillText<QLabel>(PowerLabelTable, controls, n, QStringLiteral("P"), QStringLiteral("Sensor"), true);
        FillText<QLabel>(EstPowerLabelTable, controls, n, QStringLiteral("EstPower"), QString(), true);
        FillText<QLabel>(NoiseLevelLabelTable, controls, n, QStringLiteral("NL"), QStringLiteral("Sensor"), true);
        FillText<QLabel>(NoiseFreqLabelTable, controls, n, QStringLiteral("NF"), QStringLiteral("Sensor"), true);
        FillText<QLabel>(PassLabelTable, controls, n, QStringLiteral("CP"), QStringLiteral("Status"), true);
    }
    // The front panel's own labels, by channel, for what the window sets itself below.
    IndexedArray<QLabel*, 1, 12> pass{};
    IndexedArray<TAutoSizeLabel*, 1, 12> deviations{};
    IndexedArray<QLabel*, 1, 12> current{};
    IndexedArray<QLabel*, 1, 12> noiseLevel{};
    IndexedArray<QLabel*, 1, 12> noiseFreq{};
    for (int n = 1; n <= MeasuredChannelCount; ++n) {
        FillText<QLabel>(FrontVoltageLabelTable, controls, n, QStringLiteral("FPV"), QStringLiteral("Sensor"), false);
        current[n] = FillText<QLabel>(FrontCurrentLabelTable, controls, n, QStringLiteral("FPC"),
                                      QStringLiteral("Sensor"), false);
        noiseLevel[n] = FillText<QLabel>(FrontNoiseLevelLabelTable, controls, n, QStringLiteral("FPNL"),
                                         QStringLiteral("Sensor"), false);
        noiseFreq[n] = FillText<QLabel>(FrontNoiseFreqLabelTable, controls, n, QStringLiteral("FPNF"),
                                        QStringLiteral("Sensor"), false);
        deviations[n] = FillText<TAutoSizeLabel>(FrontDeviationLabelTable, controls, n, QStringLiteral("FPVD"),
                                                 QStringLiteral("Sensor"), false);
        pass[n] = FillText<QLabel>(FrontPassLabelTable, controls, n, QStringLiteral("FPCP"), QStringLiteral("Status"),
                                   false);
        TAutoSizeLabel* deviation = deviations[n];
        deviation->setText(QString());
        pass[n]->clear();
        // The deviation reads right-aligned against this edge, clear of the verdict beside it,
        // and stays whole inside its tile however wide it gets ("-100.0%" when a rail gives
        // nothing): a text wider than the room left of the edge is drawn smaller.
        deviation->move(DeviationRightEdge, deviation->y());
        deviation->SetLeftLimit(DeviationLeftLimit);
    }
    // The -12V channel shows only its voltage.
    pass[12]->hide();
    deviations[12]->hide();
    current[12]->hide();
    noiseLevel[12]->hide();
    noiseFreq[12]->hide();

    // The graphs reach each image through its TImageControl side.
    IndexedArray<GraphImage*, 1, 26> images{};
    for (int n = 1; n <= 26; ++n) {
        Fill(images, controls, n, QStringLiteral("Image"), QString(), true);
        GraphImages[n] = images[n];
    }
    for (int n = 1; n <= 4; ++n)
        Fill(TemperatureLabelTable, controls, n, QStringLiteral("T"), QStringLiteral("Sensor"), false);

    auto* channelList = controls.Find<QComboBox>(QStringLiteral("ChannelList"));
    for (const QString& name : LoadChannelNames)
        channelList->addItem(name);
    channelList->setCurrentIndex(0);
}
