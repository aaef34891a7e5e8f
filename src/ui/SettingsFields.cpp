/*
 * Describes every control of the settings dialog as data and moves values between those controls
 * and the settings. BuildFields and BuildGroups fill tables that are built once, holding each
 * field's page, group box, caption, object name, kind, placement, key filter and default rule.
 * Each field also holds an accessor that returns a TFieldRef pointer into either TAppSettings or
 * its TDutDescription. ShowField writes the pointed-to value into a control, and TakeField parses
 * the control back into it, throwing on text it cannot store. DefaultField resets a control by its
 * rule, and FilterDiscardsKey decides which keystrokes a filtered edit drops.
 */
#include "ui/SettingsFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>
#include <limits>

#include "ui/ColorList.h"
#include "config/SettingsFile.h"
#include "core/Conversions.h"
#include "core/Definitions.h"
#include "core/Errors.h"

namespace {

// Page numbers, in tab order.
enum : int { General, Connection, Stand, PsuInfo, Graph, Thresholds };

// Rows are 24 pixels apart, starting at y 20: Row(0) is 20 and Row(3) is 92.
constexpr int RowHeight = 24;
constexpr int FirstRow = 20;
int Row(int n) { return FirstRow + RowHeight * n; }

// The short channel names of the calibration fields and keys: "M" + name, "C" + name.
const char* const CalibrationNames[LoadChannelCount] = {"3V3",  "5V",   "5Vstb", "12V1", "12V2", "12V3",
                                                        "12V4", "12V5", "12V6",  "12V7", "12V8"};
// The colour labels, colour by colour.
const char* const ColorCaptions[28] = {
    "< 5%",        "< 4.99 - 4%", "< 3.99 - 3%", "< 2.99 - 2%", "< 1.99 - 1%", "< 0.99 - 0.1%", "0%",
    "> 0.1 - 0.99%", "> 1 - 1.99%", "> 2 - 2.99%", "> 3 - 3.99%", "> 4 - 4.99%", "> 5%",      "Background:",
    "PFC:",        "Efficiency:", "Temperature:", "Fan 1:",     "Fan 2:",      "<=25%",       "26% - 50%",
    "51% - 75%",   "76% - 100%",  "101% - 125%",  "126% - 150%", "151% - 175%", "176% - 200%", "> 200%",
};
// Indexed by channel minus one, as CalibrationNames is; the captions become the threshold group
// boxes' titles.
const char* const ThresholdGroupCaptions[LoadChannelCount] = {
    "3.3V Channel",  "5V Channel",    "5Vstb Channel", "12V1 Channel", "12V2 Channel", "12V3 Channel",
    "12V4 Channel",  "12V5 Channel",  "12V6 Channel",  "12V7 Channel", "12V8 Channel",
};

QString Latin1Text(const char* text) { return QString::fromLatin1(text); }
// Numbered("COM", 3) gives "COM3". The same stems build object names that BuildGroups must repeat
// exactly.
QString Numbered(const char* stem, int n) { return Latin1Text(stem) + QString::number(n); }

// Fields are listed in the order they are added. The order of the blocks below does not follow the
// page order, since each field carries its own page.
std::vector<TSettingsField> BuildFields()
{
    std::vector<TSettingsField> fields;
    using Value = std::function<TFieldRef(TAppSettings&, TDutDescription&)>;
    // The returned reference points into `fields` and is valid only until the next add, because
    // push_back may reallocate. Each block therefore finishes with its field before it adds
    // another.
    const auto add = [&fields](int page, const QString& group, const QString& caption, const QString& name,
                               TFieldKind kind, Value value) -> TSettingsField& {
        TSettingsField field;
        field.Page = page;
        field.Group = group;
        field.Caption = caption;
        field.Name = name;
        field.Kind = kind;
        field.Value = std::move(value);
        fields.push_back(std::move(field));
        return fields.back();
    };
    // Every control is 21 pixels high at the y of its row. Fields not given a rule get
    // TDefaultRule::FromFile, which shows the value of DefaultAppSettings.
    const auto place = [](TSettingsField& field, int captionX, int x, int row, int width,
                          TDefaultRule rule = TDefaultRule::FromFile) -> TSettingsField& {
        field.CaptionX = captionX;
        field.Place = QRect(x, Row(row), width, 21);
        field.Default = rule;
        return field;
    };

    // --- "General": logging, the LV load ratio, the polling interval, the channel colours.
    {
        TSettingsField& f = add(General, "LoggingGroup", "enable log writing", "cbEnableLog", TFieldKind::Check,
                                [](TAppSettings& s, TDutDescription&) { return &s.WriteLog; });
        // Keep: Default leaves the log switch as the user set it.
        place(f, 0, 12, 0, 200, TDefaultRule::Keep);
    }
    {
        TSettingsField& f = add(General, "PSULoadingGroup", "LV load ratio (+5V to +3.3V):", "LVRatioEdit",
                                TFieldKind::Real, [](TAppSettings& s, TDutDescription&) { return &s.LVRatio; });
        // Text: Default writes DefaultText ("0.80") into the edit, not the InitialText "0.8".
        place(f, 12, 190, 0, 80, TDefaultRule::Text);
        f.InitialText = "0.8";
        f.Filter = TKeyFilter::Number;
        f.DefaultText = "0.80";
    }
    {
        TSettingsField& f = add(General, "MeasurementsGroup", "Polling interval, ms:", "GVTimerEdit", TFieldKind::Whole,
                                [](TAppSettings& s, TDutDescription&) { return &s.GVTimeout; });
        place(f, 12, 190, 0, 80, TDefaultRule::Keep);
        f.InitialText = "100";
        f.Filter = TKeyFilter::Number;
    }
    const char* const guiCaptions[3] = {"+3.3V color:", "+ 5V color:", "+ 12V color:"};
    // The GUI colours use indices 1 to 3 of s.GUIColor, on rows 0 to 2, one pixel taller than an
    // edit.
    for (int n = 1; n <= 3; ++n) {
        TSettingsField& f = add(General, "GUIGroup", Latin1Text(guiCaptions[n - 1]), Numbered("GUIColorBox", n),
                                TFieldKind::Color, [n](TAppSettings& s, TDutDescription&) { return &s.GUIColor[n]; });
        place(f, 12, 190, n - 1, 150);
        f.Place.setHeight(22);
    }

    // --- "Graph": the dots of the curves, the 28 colours.
    {
        // An index list stores the selected position itself, so the order of Entries defines what
        // each DotShape value means.
        TSettingsField& f = add(Graph, "GraphGroup", "Dot shape:", "DotShapeList", TFieldKind::IndexList,
                                [](TAppSettings& s, TDutDescription&) { return &s.DotShape; });
        place(f, 12, 110, 0, 100);
        f.Entries = QStringList{"Rectangle", "Circuit", "Rhombus"};
    }
    {
        TSettingsField& f = add(Graph, "GraphGroup", "Dot dimensions:", "DWEdit", TFieldKind::Whole,
                                [](TAppSettings& s, TDutDescription&) { return &s.DotWidth; });
        // MaxLength 1 limits the edit to one digit, 0 to 9; Default puts 2 back.
        place(f, 12, 110, 1, 25, TDefaultRule::Text);
        f.InitialText = "5";
        f.MaxLength = 1;
        f.Filter = TKeyFilter::Number;
        f.DefaultText = "2";
    }
    {
        TSettingsField& f = add(Graph, "GraphGroup", "x", "DHEdit", TFieldKind::Whole,
                                [](TAppSettings& s, TDutDescription&) { return &s.DotHeight; });
        // Caption x 142 places the "x" between the width edit at 110 and this height edit at 155,
        // on the same row.
        place(f, 142, 155, 1, 25, TDefaultRule::Text);
        f.InitialText = "5";
        f.MaxLength = 1;
        f.Filter = TKeyFilter::Number;
        f.DefaultText = "2";
        f.Suffix = "pixels";
    }
    // 1 to 14 down the left column, 15 to 28 down the right one.
    for (int n = 1; n <= 28; ++n) {
        TSettingsField& f = add(Graph, "ColorsGroup", Latin1Text(ColorCaptions[n - 1]), Numbered("ColorBox", n),
                                TFieldKind::Color, [n](TAppSettings& s, TDutDescription&) { return &s.Color[n]; });
        const bool left = n <= 14;
        // Colour 15 goes to caption x 236, control x 320, row 0, and colour 14 to the left
        // column's row 13.
        place(f, left ? 12 : 236, left ? 96 : 320, left ? n - 1 : n - 15, 128);
        f.Place.setHeight(22);
    }

    // --- "PSU Info": the description of the power supply under test.
    struct TText {
        const char* Caption;
        const char* Name;
        // A pointer to member, so one loop can serve the four QString fields of TDutDescription.
        QString TDutDescription::*Field;
    };
    const TText texts[4] = {
        {"Vendor:", "PSUVendorEdit", &TDutDescription::Vendor},
        {"Model:", "PSUModelEdit", &TDutDescription::Model},
        {"Model code:", "PSUCodeEdit", &TDutDescription::Code},
        {"Serial number:", "PSUSerialEdit", &TDutDescription::SN},
    };
    for (int i = 0; i < 4; ++i) {
        // Copied into a local so the lambda captures the member pointer by value and does not
        // refer to `texts`, which is gone once BuildFields returns.
        const auto member = texts[i].Field;
        TSettingsField& f = add(PsuInfo, "PSUPropertiesGroup", Latin1Text(texts[i].Caption), Latin1Text(texts[i].Name), TFieldKind::Text,
                                [member](TAppSettings&, TDutDescription& d) { return &(d.*member); });
        place(f, 12, 130, i, 250, TDefaultRule::Keep);
        // Dut marks a value that lives in the TDutDescription argument, not in TAppSettings.
        f.Dut = true;
    }
    {
        TSettingsField& f = add(PsuInfo, "PSUPropertiesGroup", "Power, W:", "PSUPowerEdit", TFieldKind::Whole,
                                [](TAppSettings&, TDutDescription& d) { return &d.Power; });
        place(f, 12, 130, 4, 50, TDefaultRule::Keep);
        f.Dut = true;
        f.InitialText = "0";
        f.MaxLength = 4;
        // Digit refuses the decimal point that Number allows; with MaxLength 4 the power is at
        // most 9999.
        f.Filter = TKeyFilter::Digit;
    }
    for (int n = 1; n <= LoadChannelCount; ++n) {
        TSettingsField& f = add(PsuInfo, "PSUPropertiesGroup", LoadChannelNames[n] + QStringLiteral(" current, A:"),
                                Numbered("PSUC", n) + QStringLiteral("Edit"), TFieldKind::Whole,
                                [n](TAppSettings&, TDutDescription& d) { return &d.MaxCurrent[n]; });
        // Channel n goes on row 4 + n, right under the power on row 4; these fields default from
        // the defaults file.
        place(f, 12, 130, 4 + n, 50);
        f.Dut = true;
        f.InitialText = "0";
        f.MaxLength = 2;
        f.Filter = TKeyFilter::Digit;
    }

    // --- "Connection": the serial port.
    {
        TSettingsField& f = add(Connection, "COMGroup", "Port:", "PortList", TFieldKind::IndexList,
                                [](TAppSettings& s, TDutDescription&) { return &s.COMSettings.Port; });
        place(f, 12, 110, 0, 150);
        for (int n = 1; n <= 32; ++n)
            f.Entries << Numbered("COM", n);
        // The list holds COM1 to COM32, and IndexOffset 1 maps list index 4 to Port 5. A stored
        // Port of 0 or 33 shows as no selection, which TakeField then refuses.
        f.IndexOffset = 1;
    }
    // A text list stores the chosen entry's text, or that text read as an integer when its field
    // is a whole number, so the entries must parse for such fields.
    struct TList {
        const char* Caption;
        const char* Name;
        QStringList Entries;
        bool IgnoreCase;
        std::function<TFieldRef(TAppSettings&, TDutDescription&)> Value;
    };
    const TList lists[5] = {
        {"Speed, bps:", "PortSpeedList",
         {"600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "56000", "57600", "115200"}, false,
         [](TAppSettings& s, TDutDescription&) { return &s.COMSettings.Speed; }},
        {"Data bits:", "PortDataBitsList", {"5", "6", "7", "8"}, false,
         [](TAppSettings& s, TDutDescription&) { return &s.COMSettings.DataBits; }},
        {"Parity:", "PortParityList", {"none", "odd", "even", "mark", "space"}, true,
         [](TAppSettings& s, TDutDescription&) { return &s.COMSettings.Parity; }},
        {"Stop bits:", "PortStopbitsList", {"1", "1.5", "2"}, true,
         [](TAppSettings& s, TDutDescription&) { return &s.COMSettings.StopBits; }},
        {"Handshaking:", "PortHandshakingList", {"none", "RTS/CTS", "XON/XOFF", "RTS/CTS+XON/XOFF", "RTS on TX"}, true,
         [](TAppSettings& s, TDutDescription&) { return &s.COMSettings.Hanshaking; }},
    };
    for (int i = 0; i < 5; ++i) {
        TSettingsField& f = add(Connection, "COMGroup", Latin1Text(lists[i].Caption), Latin1Text(lists[i].Name), TFieldKind::TextList,
                                lists[i].Value);
        // These lists sit on rows 1 to 5, under the port list on row 0.
        place(f, 12, 110, 1 + i, 150);
        f.Entries = lists[i].Entries;
        // Parity, stop bits and handshaking match a stored value to an entry without regard to
        // case; speed and data bits must match exactly.
        f.IgnoreCase = lists[i].IgnoreCase;
    }

    // --- "Stand": the calibration constants. Default leaves this page alone.
    const auto standField = [&](const QString& caption, const QString& name, TFieldKind kind, bool left, int row,
                                const char* initial, Value value) {
        TSettingsField& f = add(Stand, "CalibratingGroup", caption, name, kind, std::move(value));
        // Left fields take caption x 12 and control x 80; right ones take 236 and 304. Keep means
        // Default changes nothing on this page.
        place(f, left ? 12 : 236, left ? 80 : 304, row, 90, TDefaultRule::Keep);
        f.InitialText = Latin1Text(initial);
        f.Filter = TKeyFilter::Number;
    };
    // M values fill the left column's rows 0 onward, and the matching C values fill the right
    // column's same rows.
    for (int n = 1; n <= LoadChannelCount; ++n)
        standField(u'M' + Latin1Text(CalibrationNames[n - 1]) + u':', u'M' + Latin1Text(CalibrationNames[n - 1]) + QStringLiteral("Edit"),
                   TFieldKind::Real, true, n - 1, "15.916",
                   [n](TAppSettings& s, TDutDescription&) { return &s.CalibrationSet.MValue[n]; });
    for (int n = 1; n <= LoadChannelCount; ++n)
        standField(u'C' + Latin1Text(CalibrationNames[n - 1]) + u':', u'C' + Latin1Text(CalibrationNames[n - 1]) + QStringLiteral("Edit"),
                   TFieldKind::Real, false, n - 1, "5.7",
                   [n](TAppSettings& s, TDutDescription&) { return &s.CalibrationSet.CValue[n]; });
    // MT1 to MT4 take left rows 11 to 14, beside AREF, FADC, FCPU and FMCK on the right.
    for (int n = 1; n <= 4; ++n)
        standField(Numbered("MT", n) + u':', Numbered("MT", n) + QStringLiteral("Edit"), TFieldKind::Real, true,
                   10 + n, "0", [n](TAppSettings& s, TDutDescription&) { return &s.CalibrationSet.MTValue[n]; });
    standField("AREF:", "AREFEdit", TFieldKind::Real, false, 11, "3.300",
               [](TAppSettings& s, TDutDescription&) { return &s.CalibrationSet.AREF; });
    standField("FADC:", "FADCEdit", TFieldKind::Whole, false, 12, "2",
               [](TAppSettings& s, TDutDescription&) { return &s.CalibrationSet.FADC; });
    standField("FCPU:", "FCPUEdit", TFieldKind::Whole, false, 13, "18432000",
               [](TAppSettings& s, TDutDescription&) { return &s.CalibrationSet.FCPU; });
    standField("FMCK:", "FMCKEdit", TFieldKind::Whole, false, 14, "48000000",
               [](TAppSettings& s, TDutDescription&) { return &s.CalibrationSet.FMCK; });
    {
        TSettingsField& f = add(Stand, "CalibratingGroup", "MDAC_SELECT:", "MdacList", TFieldKind::IndexList,
                                [](TAppSettings& s, TDutDescription&) { return &s.CalibrationSet.MDAC; });
        // With entries "0" and "1" and no offset set here, the selected index is the MDAC value
        // written.
        place(f, 12, 90, 15, 60, TDefaultRule::Keep);
        f.Entries = QStringList{"0", "1"};
        f.InitialText = "0";
    }

    // --- "Channel tresholds": four limits per load channel, no key filter.
    struct TLimit {
        const char* Stem;
        const char* Caption;
        TFieldKind Kind;
    };
    // Nmax is whole while the other three limits are Real; these fields get no key filter, so the
    // edits accept any key.
    const TLimit limits[4] = {{"Vmin", "Vmin, V:", TFieldKind::Real},
                              {"Vmax", "Vmax, V:", TFieldKind::Real},
                              {"Imax", "Imax, A:", TFieldKind::Real},
                              {"Nmax", "Nmax, mV:", TFieldKind::Whole}};
    for (int n = 1; n <= LoadChannelCount; ++n) {
        for (int i = 0; i < 4; ++i) {
            Value value;
            // A separate lambda per limit, each capturing n, because the member to reach differs
            // by i and cannot come from a runtime table without member pointers.
            switch (i) {
            case 0: value = [n](TAppSettings& s, TDutDescription&) { return &s.ChannelThresholds[n].Vmin; }; break;
            case 1: value = [n](TAppSettings& s, TDutDescription&) { return &s.ChannelThresholds[n].Vmax; }; break;
            case 2: value = [n](TAppSettings& s, TDutDescription&) { return &s.ChannelThresholds[n].Imax; }; break;
            default: value = [n](TAppSettings& s, TDutDescription&) { return &s.ChannelThresholds[n].Nmax; }; break;
            }
            // The group name must equal the one BuildGroups builds for channel n, or the field
            // would find no box.
            TSettingsField& f = add(Thresholds, Numbered("Channel", n) + QStringLiteral("Group"), Latin1Text(limits[i].Caption),
                                    Numbered(limits[i].Stem, n), limits[i].Kind, std::move(value));
            place(f, 8, 72, i, 66);
            // Rows begin 2 pixels higher inside the small channel boxes: Row(0) becomes y 18.
            f.Place.translate(0, -2);
        }
    }
    return fields;
}

// Each group's name is what fields refer to in their Group, and its page must match those fields'
// page.
std::vector<TSettingsGroup> BuildGroups()
{
    std::vector<TSettingsGroup> groups = {
        {General, "LoggingGroup", "Logging", QRect(8, 8, 456, 48)},
        {General, "PSULoadingGroup", "PSU loading", QRect(8, 64, 456, 52)},
        {General, "MeasurementsGroup", "Measurements", QRect(8, 124, 456, 52)},
        {General, "GUIGroup", "GUI", QRect(8, 184, 456, 100)},
        {Connection, "COMGroup", "COM port settings", QRect(8, 8, 456, 172)},
        {Stand, "CalibratingGroup", "Calibrating", QRect(8, 8, 456, 412)},
        {PsuInfo, "PSUPropertiesGroup", "PSU properties", QRect(8, 8, 456, 412)},
        {Graph, "GraphGroup", "Graph", QRect(8, 8, 456, 76)},
        {Graph, "ColorsGroup", "Colors", QRect(8, 92, 456, 364)},
    };
    // Eleven channel groups, three to a row.
    for (int n = 1; n <= LoadChannelCount; ++n) {
        const int column = (n - 1) % 3;
        const int row = (n - 1) / 3;
        // Channel 5 gives column 1, row 1 and QRect(158, 128, 146, 114). A 4-pixel gap separates
        // boxes across and 6 pixels separate them down.
        groups.push_back({Thresholds, Numbered("Channel", n) + QStringLiteral("Group"), Latin1Text(ThresholdGroupCaptions[n - 1]),
                          QRect(8 + 150 * column, 8 + 120 * row, 146, 114)});
    }
    return groups;
}

// A single-precision field cannot hold what float cannot: such a text is no usable number.
float ToSingle(const QString& text)
{
    const double value = StrToFloat(text);
    // Infinity, NaN and values such as 1e39 beyond float's range throw before anything is stored.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return static_cast<float>(value);
}

// A whole number that its field cannot hold is refused, not cut to the field's low-order bits
// (a polling interval of 99999 would otherwise become 34463).
template <typename Field>
Field Fitting(int32_t value, const QString& text)
{
    constexpr int32_t low = std::numeric_limits<Field>::min();
    constexpr int32_t high = std::numeric_limits<Field>::max();
    // For uint8_t the range is 0..255: "300" and "-1" both throw with that range in the message.
    if (value < low || value > high)
        throw EConvertError(QStringLiteral("'%1' is outside the range %2..%3").arg(text).arg(low).arg(high));
    return static_cast<Field>(value);
}

// Integers of any width, stored into their field when they fit it. `Text` is what the user
// entered, for the message.
struct TStoreWhole {
    int32_t Value;
    QString Text;
    void operator()(uint8_t* p) const { *p = Fitting<uint8_t>(Value, Text); }
    void operator()(uint16_t* p) const { *p = Fitting<uint16_t>(Value, Text); }
    // An int32_t field takes the value unchanged, and a uint32_t field takes its bits through the
    // cast, with no range check.
    void operator()(int32_t* p) const { *p = Value; }
    void operator()(uint32_t* p) const { *p = static_cast<uint32_t>(Value); }
    template <typename Other>
    void operator()(Other*) const { throw ERangeError(QStringLiteral("a whole number for a field that is none")); }
};

struct TWholeText {
    QString operator()(const uint8_t* p) const { return QString::number(*p); }
    QString operator()(const uint16_t* p) const { return QString::number(*p); }
    QString operator()(const int32_t* p) const { return QString::number(*p); }
    QString operator()(const uint32_t* p) const { return QString::number(*p); }
    QString operator()(const QString* p) const { return *p; }
    // Real fields are shown through FormatFixed with the arguments 5 and 3.
    QString operator()(const float* p) const { return FormatFixed(*p, 5, 3); }
    // A bool shows as "1" or "0".
    QString operator()(const bool* p) const { return *p ? QStringLiteral("1") : QStringLiteral("0"); }
};

QString FieldText(const TFieldRef& ref)
{
    // std::visit only compiles if TWholeText accepts every pointer type the variant can hold.
    return std::visit([](auto* p) { return TWholeText{}(p); }, ref);
}

int32_t FieldInteger(const TFieldRef& ref)
{
    if (auto p = std::get_if<uint8_t*>(&ref))
        return **p;
    if (auto p = std::get_if<uint16_t*>(&ref))
        return **p;
    if (auto p = std::get_if<int32_t*>(&ref))
        return **p;
    if (auto p = std::get_if<uint32_t*>(&ref))
        return static_cast<int32_t>(**p);
    // Only the four integer pointer types give an index; any other field under an index list
    // throws.
    throw ERangeError(QStringLiteral("an index list on a field that is no whole number"));
}

// The label of a field without its colon, as a message names it.
QString FieldTitle(const TSettingsField& field)
{
    QString title = field.Caption;
    // "Port:" becomes "Port".
    if (title.endsWith(u':'))
        title.chop(1);
    return title;
}

// settings.ini and the profile files hold single-byte Latin-1 text: anything else would be
// written as "?" and lost, so such a text is refused before anything is taken from it.
void RequireLatin1(const TSettingsField& field, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Code units up to 0xFF are Latin-1 and pass; the first one above it ends the check with
        // an exception.
        if (text[i].unicode() <= 0xFF)
            continue;
        char32_t code = text[i].unicode();
        qsizetype length = 1;
        // A surrogate pair is reported as one code point, quoting both units, rather than as a
        // lone half.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        throw EConvertError(QStringLiteral("The field \"%1\" holds the character \"%2\" (U+%3), which settings and "
                                           "profile files cannot store")
                                .arg(FieldTitle(field), text.mid(i, length),
                                     QString::number(static_cast<uint32_t>(code), 16).toUpper().rightJustified(4, u'0')));
    }
}

// Uses the wording of a list index error for a list that has no selection.
[[noreturn]] void NoSelection() { throw EListIndexError(QStringLiteral("List index out of bounds (-1)")); }

} // namespace

const std::vector<TSettingsPage>& SettingsPages()
{
    // Listed in the enum's order, so a field's Page is the index of its page here.
    static const std::vector<TSettingsPage> pages = {
        {"AdvOfficePage4", "General"}, {"pgConnection", "Connection"}, {"pgStand", "Stand"},
        {"pgPSUInfo", "PSU Info"},     {"AdvOfficePage1", "Graph"},    {"AdvOfficePage2", "Channel tresholds"},
    };
    return pages;
}

const std::vector<TSettingsGroup>& SettingsGroups()
{
    // Built on the first call only; the reference stays valid for the rest of the program.
    static const std::vector<TSettingsGroup> groups = BuildGroups();
    return groups;
}

const std::vector<TSettingsField>& SettingsFields()
{
    static const std::vector<TSettingsField> fields = BuildFields();
    return fields;
}

// The control must be of the type its Kind expects, because the static_casts are unchecked.
// std::get throws std::bad_variant_access if the accessor returns another pointer type.
void ShowField(const TSettingsField& field, QWidget* control, TAppSettings& settings, TDutDescription& dut)
{
    const TFieldRef ref = field.Value(settings, dut);
    switch (field.Kind) {
    case TFieldKind::Check:
        static_cast<QCheckBox*>(control)->setChecked(*std::get<bool*>(ref));
        break;
    case TFieldKind::Real:
    case TFieldKind::Whole:
    case TFieldKind::Text:
        static_cast<QLineEdit*>(control)->setText(FieldText(ref));
        break;
    case TFieldKind::IndexList: {
        auto* list = static_cast<QComboBox*>(control);
        // Computed in 64 bits so subtracting the offset from the lowest int32_t cannot overflow.
        // Port 5 with offset 1 gives index 4.
        const int64_t index = static_cast<int64_t>(FieldInteger(ref)) - field.IndexOffset;
        // A value outside the list clears the selection instead of picking an entry.
        list->setCurrentIndex(index >= 0 && index < list->count() ? static_cast<int>(index) : -1);
        break;
    }
    case TFieldKind::TextList: {
        auto* list = static_cast<QComboBox*>(control);
        const Qt::CaseSensitivity cs = field.IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString value = FieldText(ref);
        int found = -1;
        // The first equal entry wins. With IgnoreCase, a stored "EVEN" selects "even"; no match
        // leaves index -1.
        for (int i = 0; i < list->count() && found < 0; ++i)
            if (list->itemText(i).compare(value, cs) == 0)
                found = i;
        list->setCurrentIndex(found);
        break;
    }
    case TFieldKind::Color:
        static_cast<TColorList*>(control)->SetSelected(*std::get<uint32_t*>(ref));
        break;
    }
}

// Every check comes before the write, so a call that throws leaves its field in the settings
// unchanged.
void TakeField(const TSettingsField& field, QWidget* control, TAppSettings& settings, TDutDescription& dut)
{
    const TFieldRef ref = field.Value(settings, dut);
    switch (field.Kind) {
    case TFieldKind::Check:
        *std::get<bool*>(ref) = static_cast<QCheckBox*>(control)->isChecked();
        break;
    case TFieldKind::Real:
        *std::get<float*>(ref) = ToSingle(static_cast<QLineEdit*>(control)->text());
        break;
    case TFieldKind::Whole: {
        const QString text = static_cast<QLineEdit*>(control)->text();
        // StrToInt reads the text, and TStoreWhole refuses a value its field cannot hold.
        std::visit(TStoreWhole{StrToInt(text), text}, ref);
        break;
    }
    case TFieldKind::Text: {
        // Text is cut to DutTextLength first, so characters beyond the limit are dropped without
        // being checked.
        const QString text = static_cast<QLineEdit*>(control)->text().left(DutTextLength);
        RequireLatin1(field, text);
        *std::get<QString*>(ref) = text;
        break;
    }
    case TFieldKind::IndexList: {
        // A list left without a selection (its value matched no entry) gives no value: storing
        // the index -1 would make a port 0 or an MDAC of 255.
        const int index = static_cast<QComboBox*>(control)->currentIndex();
        if (index < 0)
            NoSelection();
        // List index 4 of the port list stores Port 5. The text passed is the stored number, for
        // the range message.
        std::visit(TStoreWhole{index + field.IndexOffset, QString::number(index + field.IndexOffset)}, ref);
        break;
    }
    case TFieldKind::TextList: {
        auto* list = static_cast<QComboBox*>(control);
        if (list->currentIndex() < 0)
            NoSelection();
        const QString text = list->currentText();
        // A string field keeps the entry's text. Otherwise "115200" is read as an integer and
        // stored through TStoreWhole.
        if (auto p = std::get_if<QString*>(&ref))
            **p = text;
        else
            std::visit(TStoreWhole{StrToInt(text), text}, ref);
        break;
    }
    case TFieldKind::Color:
        *std::get<uint32_t*>(ref) = static_cast<TColorList*>(control)->Selected();
        break;
    }
}

void DefaultField(const TSettingsField& field, QWidget* control)
{
    switch (field.Default) {
    case TDefaultRule::Keep:
        return;
    case TDefaultRule::Text:
        static_cast<QLineEdit*>(control)->setText(field.DefaultText);
        return;
    // Builds a fresh DefaultAppSettings on each call and shows the field from it, so Dut fields
    // read its DutDescription.
    case TDefaultRule::FromFile: {
        TAppSettings defaults = DefaultAppSettings();
        ShowField(field, control, defaults, defaults.DutDescription);
        return;
    }
    }
}

// Returns true when the key should be dropped. Only the first character typed is judged, and
// Number allows digits and '.' while Digit allows digits alone.
bool FilterDiscardsKey(TKeyFilter filter, const QKeyEvent* event)
{
    if (filter == TKeyFilter::None)
        return false;
    const QString text = event->text();
    if (text.isEmpty())
        return false;  // cursor keys, Delete and the like type nothing
    // Ctrl+V pastes, Ctrl+C copies: editing commands, not typed text.
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    const QChar typed = text.front();
    if (typed >= u'0' && typed <= u'9')
        return false;
    if (typed == u'.' && filter == TKeyFilter::Number)
        return false;
    // Backspace, and the other control characters: Tab moves on, Enter and Escape belong to the
    // dialog; none of them types a character.
    return typed.category() != QChar::Other_Control;
}
