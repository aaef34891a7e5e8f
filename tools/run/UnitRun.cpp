/*
 * Runs one unit's plan inside a local event loop and turns its end into an exit code: Run starts
 * the executor, waits for OnFinished, switches an unfinished unit off, hands the result to
 * FinishUnit, prints items, errors and write problems, writes the JSON judgement, then derives the
 * code. Stop may come before or during Run; Executor points at the executor only inside Run.
 */
#include "UnitRun.h"

#include <QEventLoop>
#include <QFile>
#include <csignal>
#include <cstdio>

#include "RunOptions.h"
#include "report/JudgementJson.h"
#include "station/UnitArchive.h"

int UnitExitCode(TOutcome outcome)
{
    switch (outcome) {
    case TOutcome::Pass: return ExitPass;
    case TOutcome::Fail: return ExitFail;
    case TOutcome::Error:
    case TOutcome::Aborted: return ExitCannotTest;
    }
    // Reached only for a value outside the enum's four members.
    return ExitCannotTest;
}

TUnitRunner::TUnitRunner(TUnitRunSetup setup, TStationRoutines routines, TProgressLines& progress)
    : Setup(std::move(setup)), Routines(std::move(routines)), Progress(progress)
{
}

void TUnitRunner::Stop(int signal)
{
    // Only the first signal counts; later ones leave the stop reason unchanged.
    if (Signal != 0)
        return;
    Signal = signal;
    const QString name = signal == SIGINT ? QStringLiteral("Ctrl+C") : QStringLiteral("SIGTERM");
    if (Executor)
        Executor->StopNow(QStringLiteral("stopped by ") + name);
}

int TUnitRunner::Run()
{
    TPlanExecutor executor(Setup.Plan, Routines, Setup.Profile);
    executor.SetTickMs(TickMs);
    Executor = &executor;
    // Clears Executor on any exit from Run, exceptions included, so Stop never reaches a destroyed
    // executor.
    struct TForget {
        TPlanExecutor*& E;
        ~TForget() { E = nullptr; }
    } forget{Executor};

    QEventLoop loop;
    std::optional<TPlanResult> result;
    executor.OnProgress = [this](const TPlanProgress& p) { Progress.Progress(p, Routines.Now ? Routines.Now() : 0); };
    // Captures the loop and result by reference, which stays valid because exec blocks until quit.
    executor.OnFinished = [&](const TPlanResult& r) {
        result = r;
        loop.quit();
    };
    // A Stop that came before Run leaves Signal set: the plan is never started and a Stopped
    // result stands in its place.
    if (Signal == 0) {
        executor.Start();
        loop.exec();
    } else {
        TPlanResult stopped;
        stopped.End = TPlanEnd::Stopped;
        stopped.Message = QStringLiteral("Stopped before step 1");
        result = stopped;
    }
    Executor = nullptr;

    // A plan that did not reach its end leaves the unit switched off all the same.
    const bool lineUp = Routines.LineUp && Routines.LineUp();
    // Switching off is tried only while the line is up, since a lost line cannot carry the frame.
    if (result->End != TPlanEnd::Completed && lineUp && Routines.PowerOff) {
        QString why;
        if (!Routines.PowerOff(&why))
            Progress.Message(QStringLiteral("the unit could not be switched off: ") + why);
    }
    if (result->End != TPlanEnd::Completed)
        Progress.Message(QStringLiteral("the plan %1: %2").arg(PlanEndText(result->End), result->Message));

    const TUnitEndOutcome end = Setup.FinishUnit(*result);
    for (const TJudgedPhase& phase : end.Judgement.Phases)
        for (const TJudgedItem& item : phase.Items)
            Progress.Item(phase.Name, item);
    // Why a unit is not judged PASS or FAIL, in the judgement's own words.
    for (const QString& error : end.Judgement.Errors)
        Progress.Message(QStringLiteral("cannot be judged: ") + error);
    for (const QString& aborted : end.Judgement.Aborted)
        Progress.Message(QStringLiteral("not completed: ") + aborted);
    bool writeFailed = false;
    if (!end.Archive.Written) {
        Progress.Message(QStringLiteral("the unit's archive was not written: ") + end.Archive.Error);
        writeFailed = true;
    }
    // The record's way to the database (queued, a server away): said, never a failure of the
    // unit, as the records wait in the queue.
    for (const QString& problem : end.Problems)
        if (problem != end.Archive.Error)
            Progress.Message(problem);
    if (!Setup.Json.isEmpty()) {
        const QByteArray bytes = JudgementJson(end.Judgement);
        if (Setup.Json == QLatin1String("-")) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            // A failed flush is the only sign here that standard output refused the bytes.
            if (std::fflush(stdout) != 0) {
                Progress.Message(QStringLiteral("cannot write the judgement to standard output"));
                writeFailed = true;
            }
        } else if (QString why; !WriteFileAtomically(Setup.Json, bytes, &why)) {
            Progress.Message(QStringLiteral("cannot write %1: %2").arg(Setup.Json, why));
            writeFailed = true;
        }
    }

    // A signal overrides everything: SIGINT (2) gives 130 even for a PASS. A PASS with a failed
    // archive or JSON write becomes 3; a FAIL stays 1.
    int code = UnitExitCode(end.Judgement.Outcome);
    if (Signal != 0)
        code = ExitStoppedBase + Signal;
    else if (code == ExitPass && writeFailed)
        code = ExitCannotWrite;
    // Archive files are listed only when the archive was written.
    Progress.Unit(Setup.Serial, end.Judgement.Outcome, code, end.Archive.Written ? end.Archive.Files : QStringList());
    return code;
}
