// How long judging one result file takes (the store against a limits profile, with its JSON),
// and writing its PDF test sheet (graphs painted, written atomically), on the program's own code
// with no window, as tarvik-report does. Prints the figures; never fails on time.
//   bench_report [repetitions]

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchReport.h"
#include "autotests/ResultStore.h"
#include "config/AppSettings.h"
#include "config/SettingsFile.h"
#include "core/ProgramState.h"
#include "report/JudgementJson.h"
#include "report/TestReport.h"
#include "report/Verdicts.h"
#include "ui/Fonts.h"

// Times three steps on the demonstration results held in the result store, repeated `runs` times:
// judging the unit, turning that judgement into JSON, and painting the report graphs and writing
// the PDF. Each step's times go to Report, and their medians to Figure.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A repetition count of 0, a negative one or a non-number gives 1 run; with no argument there
    // are 20.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    QTemporaryDir dir;
    // An empty temporary directory serves as the program directory, set before the settings are
    // reset and read so they are read from there.
    SetAppDirForTests(dir.path());
    RegisterTahoma();
    ResetAppSettings();
    ReadSettingsFile();
    ReadAutoTestSection();
    FillRandomResults();
    TCompanionRecord record;
    record.EfficiencySteps = 200;
    record.PwrOkOnMs = 180;

    std::vector<double> judge, json, pdf;
    QElapsedTimer timer;
    TJudgeInput input;
    input.Store = &ResultStore;
    input.Record = record;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    for (int i = 0; i < runs; ++i) {
        timer.start();
        const TJudgement judgement = JudgeUnit(input);
        judge.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        const QByteArray text = JudgementJson(judgement);
        json.push_back(timer.nsecsElapsed() / 1e6);
        // An empty JSON text ends the benchmark with exit code 1 and no message.
        if (text.isEmpty())
            return 1;
        timer.start();
        TReportContent content;
        content.Judgement = judgement;
        content.Store = &ResultStore;
        content.Date = QDateTime::currentDateTime();
        // The graphs are given a pointer to the judgement copy that `content` holds, so `content`
        // must outlive that use.
        content.Graphs = PaintReportGraphs(&content.Judgement);
        QString error;
        if (!WriteReportPdf(path, content, &error))
            return std::fprintf(stderr, "writing the PDF failed: %s\n", qPrintable(error)), 1;
        pdf.push_back(timer.nsecsElapsed() / 1e6);
    }
    Report("judge one result file", judge);
    Report("its JSON judgement", json);
    Report("paint the graphs and write the PDF", pdf);
    // Every run writes the same path, so this is the size of the last PDF.
    std::printf("PDF size: %lld bytes\n", QFileInfo(path).size());
    Figure("judge_ms", Median(judge));
    Figure("json_ms", Median(json));
    Figure("pdf_ms", Median(pdf));
    return 0;
}
