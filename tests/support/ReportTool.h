#pragma once
// Result files built by hand for the report tool's tests (from the documented byte layout, not
// with the program's own writer), their companion records, and tarvik-report run as a script
// runs it.

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <signal.h>
#include <sys/resource.h>

#include "ResultFileBytes.h"

namespace ReportTool {

using namespace ResultBytes;

constexpr qint64 FileSize = 1323754;
constexpr qint64 RatiosOffset = 1320000;
constexpr qint64 ThermalOffset = 1320400;
constexpr qint64 DutOffset = 1322000;
constexpr qint64 StandbyOffset = 1322154;

inline const float Nominal[12] = {0, 3.3f, 5.0f, 5.0f, 12, 12, 12, 12, 12, 12, 12, 12};

inline void Step(QByteArray& file, int step, int powerFactor, int efficiency)
{
    file[RatiosOffset + 2 * step] = char(powerFactor);
    file[RatiosOffset + 2 * step + 1] = char(efficiency);
}

// A unit that passes "ATX 2.x": the rails it has (+3.3V, +5V, +5Vstb, +12V1) nominal at two
// points of the map, ripple well within limits, an efficiency run of 200 steps (Platinum at
// 115 V: 90/92/89 at 20/50/100 %), a +5Vstb run within 5 % up to its rated current.
inline QByteArray GoodFile()
{
    QByteArray file(FileSize, '\0');
    for (int point : {0, 11999})
        for (int k = 1; k <= 4; ++k) {
            PutFloat(file, CrossLoadOffset(k, point), Nominal[k]);
            PutFloat(file, CrossLoadOffset(k, point) + 4, 5.0f);
            PutWord(file, NoiseOffset(k, point), 20);
        }
    Step(file, 19, 95, 85);
    Step(file, 39, 95, 90);
    Step(file, 99, 96, 92);
    Step(file, 199, 98, 89);
    PutFloat(file, ThermalOffset + 8 * 19, 35.5f);
    file[DutOffset] = char(7);
    std::memcpy(file.data() + DutOffset + 1, "Voltaic", 7);
    file[DutOffset + 93] = char(6);
    std::memcpy(file.data() + DutOffset + 94, "SN0042", 6);
    for (int s = 0; s < 10; ++s) {
        PutFloat(file, StandbyOffset + 8 * s, 5.02f);
        PutFloat(file, StandbyOffset + 8 * s + 4, 0.25f * (s + 1));
    }
    return file;
}

inline QByteArray Record(const QJsonObject& extra)
{
    QJsonObject record{{"format", "tarvik-companion-record"}, {"version", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return QJsonDocument(record).toJson();
}

inline QJsonObject EfficiencySteps(int steps)
{
    return QJsonObject{{"runs", QJsonObject{{"efficiency", QJsonObject{{"steps", steps}}}}}};
}

// Writes `bytes` as `name` in `dir`; the file's path, or empty when it could not be written.
inline QString WriteTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

struct TToolRun {
    int ExitCode = -1;
    QByteArray Stdout;
    QString Stderr;
};

inline TToolRun RunTool(const QStringList& arguments, qint64 fileSizeLimit = 0)
{
    QProcess tool;
    if (fileSizeLimit > 0)
        tool.setChildProcessModifier([fileSizeLimit] {
            // A full disk after this many bytes of any file: writes fail with EFBIG.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = rlim_t(fileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    tool.start(TARVIK_REPORT, arguments);
    if (!tool.waitForFinished(120000))
        return {};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput(),
            QString::fromUtf8(tool.readAllStandardError())};
}

} // namespace ReportTool
