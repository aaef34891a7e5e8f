/*
 * Builds the unit test sheet as a PDF. CollectReport judges the results in memory against a chosen
 * limits profile, and PaintReportGraphs draws the relevant graphs off the window, each to its own
 * run's scales. WriteReportPdf runs LayOut twice through TPageWriter: first a dry pass that only
 * advances positions and counts pages, then a painted pass whose headers can say "page n of m".
 * LayOut fixes the page order: header, overall verdict, DUT fields, an item table per phase, the
 * efficiency chart, signature lines and graphs. The PDF is built in memory and saved in one write.
 */
#include "report/TestReport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>
#include <functional>

#include "autotests/CompanionRecord.h"
#include "core/Conversions.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "core/ProgramState.h"
#include "core/AppSettings.h"
#include "graphs/CurveGraphs.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphState.h"
#include "graphs/LoadMaps.h"
#include "graphs/OffscreenGraphs.h"

namespace {

const QColor PassColor(0, 128, 0);
const QColor FailColor(255, 0, 0);
const QColor NeutralColor(110, 110, 110);
const QColor ErrorColor(200, 110, 0);

bool CrossLoadHoldsData()
{
    // Only a non-zero voltage counts as cross-load data, the same test the CSV export uses for a
    // row.
    for (int k = 1; k <= LoadChannelCount; ++k)
        for (int r = 1; r <= GridRows; ++r)
            for (int c = 1; c <= GridColumns; ++c)
                if (ResultStore.CrossLoadGrid[k][r][c].voltage != 0)
                    return true;
    return false;
}

bool NoiseHoldsData()
{
    for (int k = 1; k <= LoadChannelCount; ++k)
        for (int r = 1; r <= GridRows; ++r)
            for (int c = 1; c <= GridColumns; ++c)
                if (ResultStore.NoiseGrid[k][r][c] != 0)
                    return true;
    return false;
}

bool EfficiencyHoldsData()
{
    // Fan speeds alone do not count here; an efficiency or power factor value or a temperature is
    // needed.
    for (int s = 0; s < RunSteps; ++s)
        if (ResultStore.EfficiencyRun.ratios[s].efficiency != 0 || ResultStore.EfficiencyRun.ratios[s].powerFactor != 0 ||
            ResultStore.EfficiencyRun.thermal[s].temperature != 0)
            return true;
    return false;
}

bool StandbyHoldsData()
{
    // Only the voltage counts; a step with only a current is not taken as standby data.
    for (int s = 0; s < RunSteps; ++s)
        if (ResultStore.StandbyRun[s].voltage != 0)
            return true;
    return false;
}

// Paints graph n with the painter its page uses.
void PaintGraph(int n)
{
    // Numbers 1..LoadChannelCount are cross-load maps, the others are the named image numbers; a
    // number in none of the ranges paints nothing.
    if (n >= 1 && n <= LoadChannelCount)
        PaintCrossLoadMap(n);
    else if (n == SummaryImage)
        PaintSummaryMap();
    else if (n >= FirstNoiseImage && n <= LastNoiseImage)
        PaintNoiseMap(n);
    else if (n == EfficiencyImage)
        PaintEfficiencyGraph();
    else if (n == FanImage)
        PaintFanGraph();
    else if (n == StandbyImage)
        PaintStandbyGraph();
}

// The auto-testing fields on show: the window's, or without a window what start-up would show
// in them, the [ATS] values of the configuration.
TFrontPanelValues FieldsOnShow()
{
    // With a window its fields are read as shown; otherwise the seven configured values fill
    // fields 1..7 in the order listed, field 3 being t_max_power, field 4 rails_12V and field 7
    // power_5vstb.
    if (GraphWindowPresent())
        return FrontPanelValues();
    const TAutoTestParams& p = AppSettings.AutoTestParams;
    const uint16_t values[7] = {p.l_max_power, p.h_max_power, p.t_max_power, p.rails_12V,
                                p.psu_type,    p.steps,       p.power_5vstb};
    TFrontPanelValues fields;
    for (int f = 1; f <= 7; ++f)
        fields.Field[f] = QString::number(values[f - 1]);
    return fields;
}

// An item that neither passes nor fails is grey, while the same kind of overall outcome is orange
// (OutcomeColor).
QColor VerdictColor(TVerdict v) { return v == TVerdict::Pass ? PassColor : v == TVerdict::Fail ? FailColor : NeutralColor; }

QColor OutcomeColor(TOutcome o)
{
    return o == TOutcome::Pass ? PassColor : o == TOutcome::Fail ? FailColor : ErrorColor;
}

// A plus sign goes only before zero and positive values; a negative value keeps its own minus.
QString SignedNumber(double x) { return (x >= 0 ? QStringLiteral("+") : QString()) + FormatFixed(x, 15, 2); }

// Checked in order: a text value, then a missing value (not present or not measured), then
// deviation percentages with a sign, millivolts and milliseconds as whole numbers, and everything
// else with two decimals.
QString ValueText(const TJudgedItem& item)
{
    if (!item.TextValue.isEmpty())
        return item.TextValue;
    if (!item.Value)
        return item.Verdict == TVerdict::NotPresent ? QStringLiteral("not present") : QStringLiteral("not measured");
    if (item.Units == QLatin1String("%") && item.Name.contains(QLatin1String("deviation")))
        return SignedNumber(*item.Value) + QStringLiteral(" %");
    if (item.Units == QLatin1String("mV") || item.Units == QLatin1String("ms"))
        return FormatFixed(*item.Value, 15, 0) + u' ' + item.Units;
    if (item.Units.isEmpty())
        return FormatFixed(*item.Value, 15, 2);
    return FormatFixed(*item.Value, 15, 2) + u' ' + item.Units;
}

QString LimitNumber(double x, const QString& units)
{
    // Six significant digits, so 12.6 stays "12.6"; the units follow only when given.
    QString text = QString::number(x, 'g', 6);
    return units.isEmpty() ? text : text + u' ' + units;
}

QString LimitText(const TJudgedItem& item)
{
    const bool deviation = item.Name.contains(QLatin1String("deviation"));
    if (item.Low && item.High) {
        // A symmetric deviation range prints as "±5 %" for -5..5; an asymmetric one gives the low
        // limit without its sign, e.g. "−3 / +5 %" for -3..5.
        if (deviation && *item.Low == -*item.High)
            return QStringLiteral("±") + LimitNumber(*item.High, item.Units);
        if (deviation)
            return QStringLiteral("−%1 / +%2").arg(LimitNumber(-*item.Low, QString()), LimitNumber(*item.High, item.Units));
        return QStringLiteral("%1 – %2").arg(LimitNumber(*item.Low, QString()), LimitNumber(*item.High, item.Units));
    }
    if (item.Low)
        return QStringLiteral("≥ ") + LimitNumber(*item.Low, item.Units);
    if (item.High)
        return QStringLiteral("≤ ") + LimitNumber(*item.High, item.Units);
    // The level item has no numeric limits; its minimum is taken from the note, after "at least ".
    if (item.Name == QLatin1String("80 PLUS level") && item.Note.contains(QLatin1String("at least ")))
        return QStringLiteral("≥ ") + item.Note.section(QStringLiteral("at least "), 1);
    return QStringLiteral("—");
}

QString DateText(const QDateTime& t)
{
    // The C locale keeps the date text the same whatever the system language; the time is shown in
    // local time.
    return t.isValid() ? QLocale::c().toString(t.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("unknown");
}

// The test date: the first run's start in the record.
QDateTime TestDate(const TJudgement& j)
{
    QDateTime first;
    for (const TJudgedPhase& phase : j.Phases)
        if (phase.Start.isValid() && (!first.isValid() || phase.Start < first))
            first = phase.Start;
    return first;
}

// A top-to-bottom page writer in points (1/72 inch). In a dry run it only lays out, so the
// number of pages is known before the first is painted.
class TPageWriter {
public:
    // Coordinates are in points; Scale turns them into device units, resolution / 72 on real pages
    // and 1 in the dry run.
    TPageWriter(QPdfWriter* writer, QPainter* painter, double width, double height, double scale)
        : Writer(writer), Painter(painter), Scale(scale), Width(width), Height(height)
    {
    }
    // Every method moves Y the same way whether dry or not, which keeps page breaks equal in both
    // passes.
    bool Dry() const { return Painter == nullptr; }

    void Text(double x, const QString& text, double size, bool bold = false, const QColor& color = Qt::black)
    {
        if (Dry())
            return;
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSizeF(size);
        font.setBold(bold);
        Painter->setFont(font);
        Painter->setPen(color);
        // Y is the top of the line; the baseline lies one font size lower.
        Painter->drawText(QPointF(x * Scale, (Y + size) * Scale), text);
    }
    void RightText(double right, const QString& text, double size, bool bold = false)
    {
        if (Dry())
            return;
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSizeF(size);
        font.setBold(bold);
        Painter->setFont(font);
        Painter->setPen(Qt::black);
        // The text is measured in device units and placed so that it ends at the scaled right
        // edge.
        const double w = Painter->fontMetrics().horizontalAdvance(text);
        Painter->drawText(QPointF(right * Scale - w, (Y + size) * Scale), text);
    }
    void Line(double height) { Y += height; }
    void Rule()
    {
        if (!Dry()) {
            Painter->setPen(QPen(Qt::black, Scale * 0.5));
            Painter->drawLine(QPointF(0, Y * Scale), QPointF(Width * Scale, Y * Scale));
        }
        // A rule takes 4 points even in the dry run.
        Y += 4;
    }
    // The box is drawn from the current line but does not move Y; the caller steps past it.
    void Box(double height, const QColor& color)
    {
        if (!Dry()) {
            Painter->setPen(QPen(color, Scale * 1.5));
            Painter->setBrush(Qt::NoBrush);
            Painter->drawRect(QRectF(0, Y * Scale, Width * Scale, height * Scale));
        }
    }
    void Image(const QImage& image, double width)
    {
        // The height keeps the image's aspect ratio: an 800 x 600 image 400 points wide takes 300
        // points.
        const double height = width * image.height() / image.width();
        if (!Dry())
            Painter->drawImage(QRectF(0, Y * Scale, width * Scale, height * Scale), image);
        Y += height;
    }
    // Runs `draw` with the painter in points, its origin at the current line.
    void Draw(double height, const std::function<void(QPainter&)>& draw)
    {
        if (!Dry()) {
            Painter->save();
            Painter->scale(Scale, Scale);
            Painter->translate(0, Y);
            draw(*Painter);
            Painter->restore();
        }
        Y += height;
    }
    // Starts a new page when fewer than `height` points are left.
    void Need(double height)
    {
        if (Room() < height)
            NewPage();
    }
    // Pages counts in both passes, which is how the dry run learns the total; the header is
    // redrawn at the top of each new page.
    void NewPage()
    {
        if (!Dry())
            Writer->newPage();
        ++Pages;
        Y = 0;
        if (Header)
            Header(*this);
    }
    // The space left above the footer band.
    double Room() const { return Height - FooterHeight - Y; }

    QPdfWriter* Writer;
    QPainter* Painter;
    double Scale;
    double Width;
    double Height;
    double Y = 0;
    // Starts at 1, since the first page exists before any NewPage.
    int Pages = 1;
    double FooterHeight = 14;
    // Set by LayOut to a lambda that captures LayOut's locals by reference, so it can run only
    // while LayOut is running.
    std::function<void(TPageWriter&)> Header;
};

// The efficiency curve of the run against the thresholds of the level reached and the lowest
// level that passes, on axes of 0..100 % load and 50..100 % efficiency.
void EfficiencyChart(QPainter& p, double width, double height, const TReportContent& content)
{
    const TJudgement& j = content.Judgement;
    // The margins leave room for the percentage labels on the left and for two label rows under
    // the axis.
    const double left = 34, right = width - 8, top = 6, bottom = height - 22;
    const auto loadX = [&](double load) { return left + (right - left) * load / 100; };
    // 50 % efficiency lies on the bottom edge and 100 % on the top; 75 % is halfway.
    const auto efficiencyY = [&](double eff) { return bottom - (bottom - top) * (eff - 50) / 50; };
    // The painter works in points here: a pixel size is a size in points.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(7);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 0.5));
    p.drawRect(QRectF(left, top, right - left, bottom - top));
    for (int load = 0; load <= 100; load += 10) {
        p.setPen(QPen(QColor(220, 220, 220), 0.3));
        p.drawLine(QPointF(loadX(load), top), QPointF(loadX(load), bottom));
        p.setPen(Qt::black);
        p.drawText(QRectF(loadX(load) - 15, bottom + 2, 30, 10), Qt::AlignHCenter, QString::number(load));
    }
    for (int eff = 50; eff <= 100; eff += 10) {
        p.setPen(QPen(QColor(220, 220, 220), 0.3));
        p.drawLine(QPointF(left, efficiencyY(eff)), QPointF(right, efficiencyY(eff)));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, efficiencyY(eff) - 5, left - 4, 10), Qt::AlignRight | Qt::AlignVCenter, QString::number(eff));
    }
    p.drawText(QRectF(left, bottom + 11, right - left, 10), Qt::AlignHCenter, QStringLiteral("load, % of full load"));

    // Without a known step count RunSteps is assumed; points are spaced by that count, but only
    // the stored steps are drawn.
    const int steps = j.EfficiencySteps.value_or(RunSteps);
    const int kept = std::min(steps, RunSteps);
    QPainterPath curve;
    bool started = false;
    if (content.Store)
        for (int s = 0; s < kept; ++s) {
            const EfficiencyPoint& point = content.Store->EfficiencyRun.ratios[s];
            // Steps with neither value are skipped, so the line joins their neighbours across the
            // gap.
            if (point.efficiency == 0 && point.powerFactor == 0)
                continue;
            // The efficiency is clamped to the axis, so a reading of 40 sits on the bottom edge.
            const QPointF at(loadX((s + 1) * 100.0 / steps), efficiencyY(std::clamp<double>(point.efficiency, 50, 100)));
            if (!started)
                curve.moveTo(at);
            else
                curve.lineTo(at);
            started = true;
        }
    p.setPen(QPen(QColor(0, 0, 200), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);

    // The thresholds: short bars at each load point a level names.
    if (j.Table) {
        const TJudgedItem* levelItem = j.Item(QStringLiteral("efficiency"), QStringLiteral("80 PLUS level"));
        QStringList names;
        // The lowest passing level is read from the level item's note; the level reached is added
        // when it differs, so at most two levels are drawn, red first, then green.
        const QString minimum = levelItem ? levelItem->Note.section(QStringLiteral("at least "), 1) : QString();
        if (!minimum.isEmpty())
            names << minimum;
        if (!j.Level.isEmpty() && !names.contains(j.Level))
            names << j.Level;
        const QColor colors[2] = {QColor(200, 0, 0), QColor(0, 140, 0)};
        const double loads[4] = {10, 20, 50, 100};
        // n advances once per name, even when the table holds no level of that name, so colour and
        // label row follow the name's position.
        int n = 0;
        for (const QString& name : names) {
            for (const TEfficiencyLevel& level : EfficiencyLevels(*j.Table)) {
                if (name != QLatin1String(level.Name))
                    continue;
                p.setPen(QPen(colors[n], 1.5));
                for (int i = 0; i < 4; ++i)
                    if (level.Required[i] > 0)
                        p.drawLine(QPointF(loadX(loads[i]) - 6, efficiencyY(level.Required[i])), QPointF(loadX(loads[i]) + 6, efficiencyY(level.Required[i])));
                p.drawText(QRectF(left + 6, top + 4 + 9 * n, 200, 9), Qt::AlignLeft,
                           QStringLiteral("— %1 thresholds").arg(name));
            }
            ++n;
        }
    }
}

// Lays the whole report out on `page`; in a dry run nothing is painted.
void LayOut(TPageWriter& page, const TReportContent& content, int totalPages)
{
    const TJudgement& j = content.Judgement;
    const std::optional<TCompanionRecord>& record = j.Record;
    // Serial and model prefer the record's non-empty values; station and operator are known only
    // through a record.
    const QString serial = record && !record->SerialNumber.isEmpty() ? record->SerialNumber : j.Dut.SN;
    const QString model = record && !record->Model.isEmpty() ? record->Model : j.Dut.Model;
    const QString unknown = QStringLiteral("unknown");
    const auto orUnknown = [&](const QString& s) { return s.isEmpty() ? unknown : s; };
    const QString station = record ? orUnknown(record->Station) : unknown;
    const QString op = record ? orUnknown(record->Operator) : unknown;

    // Rerun by every NewPage; totalPages is 0 in the dry run, where nothing is painted, so the
    // number shown does not matter there.
    page.Header = [&](TPageWriter& w) {
        w.Text(0, QStringLiteral("Tarvik ATE Control — unit test sheet"), 10, true);
        w.RightText(w.Width, QStringLiteral("page %1 of %2").arg(w.Pages).arg(totalPages), 9);
        w.Line(14);
        w.Text(0, QStringLiteral("Serial number: %1    Model: %2    Limits profile: %3")
                      .arg(orUnknown(serial), orUnknown(model), j.ProfileName), 8);
        w.Line(11);
        w.Text(0, QStringLiteral("Station: %1    Operator: %2    Tested: %3    Overall: %4")
                      .arg(station, op, DateText(TestDate(j)), OutcomeText(j.Outcome)), 8);
        w.Line(12);
        w.Rule();
        w.Line(4);
    };
    // The first page gets its header by this direct call, since no NewPage starts it.
    page.Header(page);

    // The overall verdict first, in colour and in words.
    const QColor color = OutcomeColor(j.Outcome);
    // The box is 52 points tall; the Line calls below move 6 + 46 = 52 points to leave it, then 8
    // more of space.
    page.Box(52, color);
    page.Line(6);
    page.Text(10, OutcomeText(j.Outcome), 24, true, color);
    int failing = 0;
    // Failing items are counted over all phases for the wording of a failed outcome.
    for (const TJudgedPhase& phase : j.Phases)
        for (const TJudgedItem& item : phase.Items)
            failing += item.Verdict == TVerdict::Fail;
    QString words;
    switch (j.Outcome) {
    case TOutcome::Pass: words = QStringLiteral("The unit passes every item of the limits profile \"%1\".").arg(j.ProfileName); break;
    case TOutcome::Fail: words = QStringLiteral("The unit fails %1 item(s) of the limits profile \"%2\".").arg(failing).arg(j.ProfileName); break;
    case TOutcome::Error: words = QStringLiteral("The unit cannot be judged: %1.").arg(j.Errors.join(QStringLiteral("; "))); break;
    case TOutcome::Aborted: words = QStringLiteral("A run was stopped: %1.").arg(j.Aborted.join(QStringLiteral(", "))); break;
    }
    // The explanation sits at x = 130, on the same line as the large outcome word.
    page.Text(130, words, 9, false);
    page.Line(46);
    page.Line(8);

    const TDutDescription& dut = j.Dut;
    // A bold caption with its value 70 points to the right; an empty value shows as a dash.
    const auto field = [&](double x, const QString& caption, const QString& value) {
        page.Text(x, caption, 8, true);
        page.Text(x + 70, value.isEmpty() ? QStringLiteral("—") : value, 8);
    };
    field(0, QStringLiteral("Vendor"), dut.Vendor);
    field(260, QStringLiteral("Code"), dut.Code);
    page.Line(11);
    field(0, QStringLiteral("Rated power"), dut.Power ? QString::number(dut.Power) + QStringLiteral(" W") : QString());
    field(260, QStringLiteral("Report made"), DateText(content.Date));
    page.Line(11);
    QString stand = unknown;
    // The stand text joins all five hardware fields of the record with commas, empty ones
    // included.
    if (record && record->Stand)
        stand = QStringList{record->Stand->Manufacturer, record->Stand->ModelId, record->Stand->BoardId,
                            record->Stand->Firmware, record->Stand->Calibrated}
                    .join(QStringLiteral(", "));
    field(0, QStringLiteral("Stand"), stand);
    field(260, QStringLiteral("Mains"), j.Mains ? FormatFixed(*j.Mains, 15, 1) + QStringLiteral(" V (") + SourceText(j.MainsSource) + u')' : unknown);
    page.Line(11);
    field(0, QStringLiteral("Record"), record ? QStringLiteral("companion record read") : QStringLiteral("no companion record: its values are unknown"));
    field(260, QStringLiteral("Efficiency run"),
          j.EfficiencySteps ? QStringLiteral("%1 steps (%2)").arg(*j.EfficiencySteps).arg(SourceText(j.StepsSource)) : unknown);
    page.Line(14);

    // Every item with its value, limits and verdict.
    const double cValue = 140, cLimit = 220, cVerdict = 300, cNote = 362;
    for (const TJudgedPhase& phase : j.Phases) {
        // Leaves at least 40 points for the phase title, the column heads and a first item, so a
        // title never ends a page alone.
        page.Need(40);
        page.Text(0, phase.Title, 10, true);
        page.RightText(page.Width, PhaseOutcomeText(phase.Outcome) + (phase.Required ? QStringLiteral(" (required)") : QString()), 8, true);
        page.Line(14);
        page.Text(0, QStringLiteral("Item"), 7, true);
        page.Text(cValue, QStringLiteral("Value"), 7, true);
        page.Text(cLimit, QStringLiteral("Limits"), 7, true);
        page.Text(cVerdict, QStringLiteral("Verdict"), 7, true);
        page.Text(cNote, QStringLiteral("Source, note"), 7, true);
        page.Line(10);
        for (const TJudgedItem& item : phase.Items) {
            // Each row takes 9.5 points; asking for 10 moves a row that would not fit to a new
            // page, under the header.
            page.Need(10);
            page.Text(0, item.Name, 7.5);
            page.Text(cValue, ValueText(item), 7.5);
            page.Text(cLimit, LimitText(item), 7.5);
            page.Text(cVerdict, VerdictText(item.Verdict), 7.5, true, VerdictColor(item.Verdict));
            // The note column shows the value's source and then the note; a note that only repeats
            // the verdict or the value is dropped.
            QString note = item.Source == TValueSource::None ? item.Note
                                                             : SourceText(item.Source) + (item.Note.isEmpty() ? QString() : QStringLiteral(", ") + item.Note);
            if (note == VerdictText(item.Verdict) || note == ValueText(item))
                note.clear();
            page.Text(cNote, note, 6.5, false, NeutralColor);
            page.Line(9.5);
        }
        page.Line(6);
    }

    // The efficiency curve against the thresholds.
    if (const TJudgedPhase* eff = j.Phase(QStringLiteral("efficiency")); eff && eff->Measured) {
        page.Need(190);
        page.Text(0, QStringLiteral("Efficiency curve and level thresholds"), 10, true);
        page.Line(14);
        // Draw hands EfficiencyChart a painter in points with its origin at the current line, 170
        // points tall.
        page.Draw(170, [&](QPainter& p) { EfficiencyChart(p, page.Width, 170, content); });
        page.Line(6);
    }

    // Signatures.
    page.Need(50);
    page.Line(10);
    page.Text(0, QStringLiteral("Tested by: ______________________    Date: ____________    Signature: ______________________"), 8);
    page.Line(20);
    page.Text(0, QStringLiteral("Approved by: ____________________    Date: ____________    Signature: ______________________"), 8);
    page.Line(14);

    // The graphs, as large as the page width allows, as many per page as fit.
    for (const TReportGraph& graph : content.Graphs) {
        // Each graph takes 80 % of the page width at its aspect ratio, plus 22 points for the
        // caption line (14) and the space after it (8).
        const double height = page.Width * 0.8 * graph.Bitmap.height() / graph.Bitmap.width() + 22;
        page.Need(height);
        page.Text(0, graph.Caption, 9, true);
        page.Line(14);
        page.Image(graph.Bitmap, page.Width * 0.8);
        page.Line(8);
    }
}

} // namespace

std::optional<TLimitsProfile> ProfileForJudgement(const QString& override, const std::optional<TCompanionRecord>& record,
                                                  const QString& dutProfile, QString* error)
{
    // The name is chosen in order: the explicit override, the record's profile, the DUT's profile,
    // then the default name.
    QString name = override;
    if (name.isEmpty() && record)
        name = record->LimitsProfile;
    if (name.isEmpty())
        name = dutProfile;
    if (name.isEmpty())
        name = DefaultLimitsProfileName();
    std::optional<TLimitsProfile> profile = LoadLimitsProfile(name, error);
    // The default limits are built in as well, so a missing folder never stops a report.
    if (!profile && name == DefaultLimitsProfileName() && override.isEmpty())
        profile = TLimitsProfile();
    return profile;
}

std::optional<TCompanionRecord> RecordOfResultsInMemory()
{
    // Results read from a file bring their record only when one was read with them; results of
    // this session use the current record.
    if (ResultRecordFromFile)
        return ResultRecordRead ? std::optional<TCompanionRecord>(ResultRecord) : std::nullopt;
    return CurrentResultRecord();
}

QList<TReportGraph> PaintReportGraphs(const TJudgement* judgement)
{
    // Each graph is drawn to the scales of its own run (the auto-testing fields as they stood
    // when it started, from the record), not to the fields on show, and off the window: the
    // window keeps its page, its size, its fields and its images.
    const TFrontPanelValues shownFields = FieldsOnShow();
    // The offscreen graphs start from the fields on show; each take replaces them with the fields
    // of its own run.
    TOffscreenGraphs offscreen(shownFields);
    const auto runFields = [&](TRunKind run) {
        // A run's recorded fields are used only when all seven are present; otherwise the fields
        // on show are kept.
        const bool known = judgement && judgement->Record && judgement->Record->Runs[int(run)].Fields.size() == 7;
        TFrontPanelValues fields = shownFields;
        if (known)
            for (int f = 1; f <= 7; ++f)
                fields.Field[f] = judgement->Record->Runs[int(run)].Fields[f - 1];
        offscreen.SetFrontPanel(fields);
        return fields;
    };
    QList<TReportGraph> graphs;
    const auto take = [&](TRunKind run, int n, const QString& caption) {
        runFields(run);
        PaintGraph(n);
        const QImage bitmap = offscreen.Painted(n);
        // The bitmap is copied, so each graph keeps its pixels when the offscreen image is painted
        // again.
        if (!bitmap.isNull())
            graphs.append({caption, bitmap.copy()});
    };
    if (CrossLoadHoldsData()) {
        take(TRunKind::CrossLoad, 1, QStringLiteral("Cross-load map, +3.3V"));
        take(TRunKind::CrossLoad, 2, QStringLiteral("Cross-load map, +5V"));
        int rails = 0;
        // Field 4 is the number of 12 V rails: a non-zero number gives the summary map, zero or a
        // non-number the single +12V1 map.
        if (TryStrToInt(runFields(TRunKind::CrossLoad).Field[4], rails) && rails != 0)
            take(TRunKind::CrossLoad, SummaryImage, QStringLiteral("Cross-load map, +12V summary"));
        else
            take(TRunKind::CrossLoad, 4, QStringLiteral("Cross-load map, +12V1"));
    }
    if (NoiseHoldsData()) {
        // The usual three maps, and the map of every rail whose ripple fails.
        QList<int> channels = {1, 2, 4};
        if (judgement)
            for (int k = 1; k <= LoadChannelCount; ++k) {
                const TJudgedItem* item = judgement->Item(QStringLiteral("noise"), LoadChannelNames[k] + QStringLiteral(" ripple"));
                if (item && item->Verdict == TVerdict::Fail && !channels.contains(k))
                    channels << k;
            }
        std::sort(channels.begin(), channels.end());
        for (int k : channels)
            take(TRunKind::Noise, FirstNoiseImage + k - 1, QStringLiteral("Noise map, ") + LoadChannelNames[k]);
    }
    // Field 3, the total power, is needed for the efficiency graphs, and field 7, the standby
    // power, for the standby graph; an empty field leaves the graphs out.
    if (EfficiencyHoldsData() && !runFields(TRunKind::Efficiency).Field[3].isEmpty()) {
        take(TRunKind::Efficiency, EfficiencyImage, QStringLiteral("PFC / efficiency"));
        take(TRunKind::Efficiency, FanImage, QStringLiteral("Temperature / fans"));
    }
    if (StandbyHoldsData() && !runFields(TRunKind::Standby).Field[7].isEmpty())
        take(TRunKind::Standby, StandbyImage, QStringLiteral("+5Vstb run"));
    return graphs;
}

TReportContent CollectReport()
{
    TReportContent content;
    // The report date is the moment of collecting, unlike the test date, which comes from the
    // runs.
    content.Date = QDateTime::currentDateTime();
    content.ProgramVersion = VersionString;
    content.Store = &ResultStore;
    TJudgeInput input;
    input.Store = &ResultStore;
    input.Dut = AppSettings.DutDescription;
    input.Record = RecordOfResultsInMemory();
    QString error;
    const std::optional<TLimitsProfile> profile =
        ProfileForJudgement(QString(), input.Record, ResultRecordFromFile ? QString() : AppSettings.DutDescription.LimitsProfile, &error);
    // A profile that cannot be loaded stops the report with the loader's message.
    if (!profile)
        throw Exception(error);
    input.Profile = *profile;
    content.Judgement = JudgeUnit(input);
    return content;
}

bool WriteReportPdf(const QString& path, const TReportContent& content, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The layout in points first, to know how many pages there are.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    // The dry pass uses scale 1 and the paint rectangle in points, and only counts pages.
    TPageWriter dry(nullptr, nullptr, paint.width(), paint.height(), 1);
    LayOut(dry, content, 0);

    // The PDF is made in memory and written in one piece: the PDF writer does not look at what
    // its writes answer, so a file cut short by a full disk would pass for a whole one.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The scope ends the painter and the writer before the buffer's bytes are taken.
        QPdfWriter writer(&pdf);
        writer.setPageLayout(layout);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Test report"));
        writer.setCreator(QStringLiteral("Tarvik ATE Control"));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("cannot start the PDF"));
        // At 300 dpi one point is 300 / 72 ≈ 4.17 device pixels; dividing the page size by it
        // gives points again, so both passes lay out on the same page size.
        const double scale = writer.resolution() / 72.0;
        TPageWriter page(&writer, &painter, writer.width() / scale, writer.height() / scale, scale);
        // The same footer band in both passes makes the pages break at the same places.
        page.FooterHeight = dry.FooterHeight;
        // The dry pass's page count fills the "page n of m" headers.
        LayOut(page, content, dry.Pages);
        if (!painter.end())
            return fail(QStringLiteral("the PDF could not be finished"));
    }
    QSaveFile file(path);
    const QByteArray& bytes = pdf.data();
    // Unbuffered, so a failed write is not left to commit's flush, whose failure is not reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // A short write without an error is reported as a partial write; cancelWriting discards
        // the temporary file, so the old file stays.
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the disk took only part of it");
        file.cancelWriting();
        return fail(why);
    }
    // The target file is replaced only here.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString ReportFileName(const QString& chosen)
{
    // "sheet" becomes "sheet.pdf"; a name that already holds ".pdf" in lower case anywhere is kept
    // as it is.
    return chosen.contains(QLatin1String(".pdf"), Qt::CaseSensitive) ? chosen : chosen + QStringLiteral(".pdf");
}

void ExportReportClick()
{
    // The dialog is static, so its file name stays between exports.
    static TFileDialog dialog{QStringLiteral("PDF files (*.pdf)|*.pdf"), QString(), QString(), true};
    if (!ChooseSaveFile(dialog) || dialog.FileName.isEmpty())
        return;
    dialog.FileName = ReportFileName(dialog.FileName);
    TReportContent content = CollectReport();
    // The graphs need the judgement, to pick the failing noise rails and each run's recorded
    // fields.
    content.Graphs = PaintReportGraphs(&content.Judgement);
    QString error;
    if (!WriteReportPdf(dialog.FileName, content, &error))
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(dialog.FileName, error));
    ShowMessage(QStringLiteral("Report written to %1").arg(dialog.FileName));
}
