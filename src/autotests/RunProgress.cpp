/*
 * Tracks one stand run at a time for the status line. RunRequested keeps a run's expected count by
 * name until the run starts or sends its first point. Each point raises a counter and at most
 * every SampleSpacing ms adds a sample to a ring, whose recent span gives the rate and the time
 * left. Updates are limited to four a second, and every time is in milliseconds from one timer
 * started on first use.
 */
#include "autotests/RunProgress.h"

#include <QElapsedTimer>
#include <QHash>
#include <cmath>

#include "autotests/StandRunControls.h"
#include "core/ProgramState.h"

void TRunProgress::Start(const QString& run, std::optional<int> expected, int64_t now)
{
    Name = run;
    Expected = expected;
    Count = 0;
    Started = now;
    Running = true;
    SampleNext = 0;
    SampleFilled = 0;
    // The first sample is (start, 0), so a rate exists once points arrive after the first 500 ms.
    Samples[SampleNext++] = {now, 0};
    SampleFilled = 1;
}

void TRunProgress::Point(int64_t now)
{
    ++Count;
    // The newest sample is the slot before SampleNext; adding SampleCount keeps the index positive
    // when SampleNext is 0.
    const TSample& last = Samples[(SampleNext + SampleCount - 1) % SampleCount];
    // Sampling by time, not count, keeps a fast run from filling the ring in a burst; once full,
    // the oldest slot is overwritten.
    if (now - last.Time >= SampleSpacing) {
        Samples[SampleNext] = {now, Count};
        SampleNext = (SampleNext + 1) % SampleCount;
        SampleFilled = std::min(SampleFilled + 1, SampleCount);
    }
}

std::optional<double> TRunProgress::Rate(int64_t now) const
{
    // The oldest sample within the window.
    const TSample* oldest = nullptr;
    for (int i = 0; i < SampleFilled; ++i) {
        // Walks from the oldest sample to the newest, so the first one inside RateWindow is the
        // oldest in the window.
        const TSample& s = Samples[(SampleNext + SampleCount - SampleFilled + i) % SampleCount];
        if (now - s.Time <= RateWindow) {
            oldest = &s;
            break;
        }
    }
    // No rate while the span is under 500 ms or no point came in it, which avoids a jumpy estimate
    // from a tiny span.
    if (!oldest || now - oldest->Time < 500 || Count <= oldest->Count)
        return std::nullopt;
    // 120 points over 4,000 ms give 30 points a second.
    return (Count - oldest->Count) * 1000.0 / static_cast<double>(now - oldest->Time);
}

QString TRunProgress::Text(int64_t now) const
{
    QString text = Name + QStringLiteral(": ") + GroupedNumber(Count);
    if (Expected)
        text += QStringLiteral(" of ") + GroupedNumber(*Expected);
    // The noun follows the expected count when there is one: "0 of 1 point", "3 of 10 points".
    text += (Expected ? *Expected : Count) == 1 ? QStringLiteral(" point") : QStringLiteral(" points");
    const std::optional<double> rate = Rate(now);
    if (Expected && rate && Count < *Expected) {
        // 45 points left at 30 a second is 1.5 s, rounded up to 2, shown as "0:02 left".
        const double seconds = std::ceil((*Expected - Count) / *rate);
        text += QStringLiteral(", ") + Duration(static_cast<int64_t>(seconds) * 1000) + QStringLiteral(" left");
    }
    return text;
}

QString TRunProgress::EndText(int64_t now) const
{
    return Name + QStringLiteral(": ") + GroupedNumber(Count) + (Count == 1 ? QStringLiteral(" point in ") : QStringLiteral(" points in ")) +
           Duration(now - Started);
}

QString TRunProgress::InterruptedText() const
{
    QString text = Name + QStringLiteral(" interrupted: ") + GroupedNumber(Count);
    if (Expected)
        text += QStringLiteral(" of ") + GroupedNumber(*Expected);
    return text + ((Expected ? *Expected : Count) == 1 ? QStringLiteral(" point") : QStringLiteral(" points"));
}

QString GroupedNumber(int n)
{
    QString digits = QString::number(std::abs(static_cast<long long>(n)));
    // 1234567 gets a comma at 4 and then at 1: "1,234,567". The absolute value is taken as long
    // long so the lowest int does not overflow.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return n < 0 ? u'-' + digits : digits;
}

QString Duration(int64_t milliseconds)
{
    // Rounded to the nearest second, negatives read as 0: 59,500 ms is "1:00", 3,723,000 ms is
    // "1:02:03".
    const int64_t total = std::max<int64_t>(0, (milliseconds + 500) / 1000);
    const int64_t h = total / 3600;
    const int64_t m = total / 60 % 60;
    const int64_t s = total % 60;
    const auto two = [](int64_t v) { return QString::number(v).rightJustified(2, u'0'); };
    if (h > 0)
        return QString::number(h) + u':' + two(m) + u':' + two(s);
    return QString::number(m) + u':' + two(s);
}

namespace {

constexpr int64_t ShowSpacing = 250;  // ms: at most four updates a second

TRunProgress Progress;
QHash<QString, std::optional<int>> Requested;  // one entry per run name at most
int64_t LastShown = 0;

int64_t Now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void Show(const QString& text)
{
    if (StandRunControls.ShowStatus)
        StandRunControls.ShowStatus(text);
}

void Begin(const QString& run, int64_t now)
{
    // take removes the entry, so an expected count serves one start only; an unannounced run gets
    // none.
    Progress.Start(run, Requested.take(run), now);
    LastShown = now;
    Show(Progress.Text(now));
}

} // namespace

void RunRequested(const QString& run, std::optional<int> expected) { Requested.insert(run, expected); }

// A start for a different run replaces the one under way without an end message.
void RunStarted(const QString& run)
{
    // A second acknowledgement of the run under way changes nothing.
    if (!Progress.Active() || Progress.Run() != run)
        Begin(run, Now());
}

void RunPoint(const QString& run)
{
    const int64_t now = Now();
    // A point with no start frame before it begins the run here.
    if (!Progress.Active() || Progress.Run() != run)
        Begin(run, now);
    Progress.Point(now);
    // Begin just set LastShown, so a run's first point waits 250 ms before it shows.
    if (now - LastShown >= ShowSpacing) {
        LastShown = now;
        Show(Progress.Text(now));
    }
}

void RunEnded(const QString& run)
{
    // An end frame for a run that is not under way changes nothing.
    if (!Progress.Active() || Progress.Run() != run)
        return;
    Show(Progress.EndText(Now()));
    Progress = TRunProgress{};
}

bool InterruptRun()
{
    // A cross-load run counts as running even without progress, and its flag is cleared here.
    const bool running = Progress.Active() || CrossLoadRunning;
    CrossLoadRunning = false;
    Requested.clear();
    if (Progress.Active())
        Show(Progress.InterruptedText());
    Progress = TRunProgress{};
    return running;
}

void ResetRunProgress()
{
    Progress = TRunProgress{};
    Requested.clear();
    LastShown = 0;
}
