// tarvik-run against `cat` on the same unpaced cross-load stream of the simulated stand (12,000
// point frames): how long the runner takes from the run's start to its end (from its progress
// lines: the cross-load step starting, the next step starting), how long `cat` takes to drain
// the same stream, the difference, and the runner's peak memory. Prints figures; never fails on
// time.
//   bench_run [runs]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "CatDrain.h"

namespace {

// The cross-load request of the link benchmark, as a plan step, and the unit switched off.
const QByteArray Plan = "[Plan]\nName=cross-load only\n"
                        "[Step1]\nKind=crossload\nl_max_power=0200\nh_max_power=1200\nt_max_power=1400\n"
                        "rails_12V=2\npsu_type=0\nTimeout=600\n"
                        "[Step2]\nKind=power_off\n";
const QString CrossLoadRequest = QStringLiteral("!ATS;0200;1200;1400;2;0;#");
constexpr int CrossLoadFrames = 12002;

// One runner on a fresh stand: milliseconds from its cross-load step starting to the next step.
double RunOnce(const QString& dir)
{
    TSimulatorProcess simulator;
    if (simulator.Start({QStringLiteral("--unpaced"), QStringLiteral("--link"), dir + QStringLiteral("/dev/COM1")}).isEmpty())
        return -1;
    QProcess runner;
    runner.setProcessChannelMode(QProcess::SeparateChannels);
    runner.setReadChannel(QProcess::StandardError);  // the progress lines
    runner.start(dir + QStringLiteral("/tarvik-run"),
                 {"--port", "1", "--plan", dir + "/plan.ini", "--serial", "BENCH", "--archive", dir + "/archive",
                  "--progress", "json"});
    int64_t started = 0, ended = 0;
    QByteArray lines;
    const int64_t deadline = MonotonicNs() + 300'000'000'000;
    while (runner.state() != QProcess::NotRunning && MonotonicNs() < deadline) {
        runner.waitForReadyRead(1000);
        lines += runner.readAllStandardError();
        const int64_t now = MonotonicNs();
        if (!started && lines.contains("\"kind\":\"crossload\""))
            started = now;
        if (started && !ended && lines.contains("\"kind\":\"power_off\""))
            ended = now;
        if (ended)
            break;
    }
    runner.waitForFinished(120000);
    return started && ended ? (ended - started) / 1e6 : -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    // A copy of the runner in a folder of its own: its settings, dev/COM1 and archive lie there.
    const QString runner = dir.filePath("tarvik-run");
    if (::link(TARVIK_RUN, QFile::encodeName(runner).constData()) != 0 && !QFile::copy(TARVIK_RUN, runner)) {
        std::fprintf(stderr, "bench_run: cannot copy %s\n", TARVIK_RUN);
        return 1;
    }
    WriteSettings(dir.path(), {"[Connection]", "Port=1"});
    QFile plan(dir.filePath("plan.ini"));
    if (!plan.open(QIODevice::WriteOnly) || plan.write(Plan) != Plan.size())
        return 1;
    plan.close();

    std::vector<double> runner_ms, cat_ms;
    for (int i = 0; i < runs; ++i) {
        const double ms = RunOnce(dir.path());
        if (ms >= 0)
            runner_ms.push_back(ms);
    }
    // The runners are the only children waited for so far: their peak memory.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long runnerPeakKb = usage.ru_maxrss;
    for (int i = 0; i < runs; ++i) {
        qint64 bytes = 0;
        const double ms = DrainThroughCat(CrossLoadRequest, CrossLoadFrames, bytes);
        if (ms >= 0)
            cat_ms.push_back(ms);
    }
    const double r = Median(runner_ms), c = Median(cat_ms);
    std::printf("Unpaced cross-load stream (12,000 points), median of %d runs:\n", runs);
    std::printf("  tarvik-run, the run's start to its end  %8.1f ms\n", r);
    std::printf("  cat draining the same stream            %8.1f ms\n", c);
    std::printf("  the runner's overhead                   %8.1f ms (%.1fx)\n", r - c, c > 0 ? r / c : 0.0);
    std::printf("  the runner's peak memory                %8ld KiB\n", runnerPeakKb);
    return runner_ms.empty() || cat_ms.empty() ? 1 : 0;
}
