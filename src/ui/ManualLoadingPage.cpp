// The "Manual loading" page: one column per load channel with its readings, verdict, load
// track bar, estimated power, set-point field and "Set" button, and the two "SET ALL" buttons.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "ui/ChannelLayout.h"
#include "ui/MainForm.h"
#include "ui/ControlBuilders.h"

namespace {
// Fills %1 in the pattern with the channel number, so "CH%1GB" with 3 gives "CH3GB". This gives
// every widget of a channel's column a unique object name.
QString Name(const char* pattern, int n) { return QString::fromLatin1(pattern).arg(n); }
} // namespace

// Adds the page to PC and builds eleven columns, one per channel. The per-channel arrays are
// filled at indexes 1 to 11, and index 0 is never set here.
void TMForm::BuildManualLoadingPage()
{
    TabTesting = new QWidget;
    TabTesting->setObjectName(QStringLiteral("TabTesting"));
    PC->addTab(TabTesting, QStringLiteral("Manual loading"));

    for (int n = 1; n <= 11; ++n) {
        // Columns are 57 px wide, one every 64 px: channel 1 starts at x 8 and channel 11 at x
        // 648, with 7 px between neighbours.
        QGroupBox* group = MakeGroup(TabTesting, Name("CH%1GB", n), QString(), 8 + 64 * (n - 1), 0, 57, 569);
        CHGB[n] = group;
        // ChannelLayout counts from 0 while channels count from 1, hence the n - 1.
        CHTitle[n] = MakeLabel(group, Name("CHTitle%1", n), QString::fromLatin1(ChannelLayout[n - 1].LoadingTitle),
                               4, 10, 0, 0, 0, true);
        VSensor[n] = MakeLabel(group, Name("V%1Sensor", n), QStringLiteral("0 V"), 4, 23);
        CSensor[n] = MakeLabel(group, Name("C%1Sensor", n), QStringLiteral("0 A"), 4, 35);
        PSensor[n] = MakeLabel(group, Name("P%1Sensor", n), QStringLiteral("0 W"), 4, 47);
        NLSensor[n] = MakeLabel(group, Name("NL%1Sensor", n), QStringLiteral("0 mV"), 4, 59);
        NFSensor[n] = MakeLabel(group, Name("NF%1Sensor", n), QStringLiteral("0 kHz"), 4, 71);
        CPStatus[n] = MakeLabel(group, Name("CP%1Status", n), QStringLiteral("PASS"), 4, 81, 0, 0, 13, true);
        SetTextColor(CPStatus[n], GoodColor);

        auto* bar = new TTrackBar(group);
        bar->setObjectName(Name("PSUC%1Bar", n));
        bar->setGeometry(8, 97, 40, 393);
        bar->setTickPosition(QSlider::TicksBothSides);
        bar->setRange(0, 35);
        bar->setValue(35);  // 0 A at the bottom; start-up gives each bar the DUT's range
        PSUCBar[n] = bar;

        EstPower[n] = MakeLabel(group, Name("EstPower%1", n), QStringLiteral("0 W"), 2, 496);
        PSUCEdit[n] = MakeEdit(group, Name("PSUC%1Edit", n), QStringLiteral("0"), 8, 513, 41, 0);
        InstallDigitFilter(PSUCEdit[n]);
        bSet[n] = MakeButton(group, Name("bSet%1", n), QStringLiteral("Set"), 8, 538, 41, 23);
        // The tag carries the channel number, from 1 to 11, on each Set button.
        SetTag(bSet[n], n);
    }

    // Both buttons sit at y 580, below the columns, which end at 569.
    bSetAll0 = MakeButton(TabTesting, QStringLiteral("bSetAll0"), QStringLiteral("SET ALL 0A LOAD"), 8, 580, 441, 24, 15);
    bSetAll1 = MakeButton(TabTesting, QStringLiteral("bSetAll1"), QStringLiteral("SET ALL 1A LOAD"), 456, 580, 449, 24, 15);
}
