#pragma once
// The end of a unit on the station: its judgement (the stand runs' judgement with the plan's own
// checks added), its archive, and its hand-over to the results database.
//
// A finished unit is held with its own copy of the result file's bytes, so the store can go on
// to the next unit while an archive that could not be written waits: the station writes it
// again, and says so, before it lets the next unit start.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "autotests/ResultStore.h"
#include "report/Verdicts.h"
#include "station/PlanExecutor.h"
#include "station/UnitArchive.h"

// The runs' judgement with a "plan" phase holding the plan's items (PWR_OK, the live checks).
// A failing plan item makes the unit FAIL. A plan that did not complete (stopped, or a step that
// could not go on) never passes: a unit that would have passed is ABORTED, its reason in Aborted.
// A unit whose plan ran no stand run is judged by the plan's items alone (its result file holding
// no measurement is then no error); a plan that stopped before a required run leaves the unit
// ABORTED (the runs it misses listed in Aborted), or FAIL when something failed, rather than ERROR.
TJudgement JudgeStationUnit(TJudgement runs, const TPlanResult& plan);

// Where the unit's record goes to the results database: src/ui sets it to make the unit's
// record from its judgement and archive and put it into the record queue
// (src/results/RecordQueue.h, TRecordQueue::Add). Called once per unit, after its archive is
// written. Unset: no record is made.
inline std::function<void(const TJudgement& judgement, const TArchiveWrite& archive)> HandUnitToResults;

class TUnitOutbox {
public:
    // Called instead of HandUnitToResults once this outbox's unit is written, when set.
    std::function<void(const TJudgement& judgement, const TArchiveWrite& archive)> OnArchived;

    // Takes the finished unit (its WriteData is replaced by a copy of the result file as it is
    // now in memory, and the store its report draws from by a copy of that store) and writes its
    // archive into `folder`.
    TArchiveWrite Finish(const QString& folder, TArchiveUnit unit);
    // Writes the unit that waits again (into `folder`, perhaps mended or another one).
    TArchiveWrite Retry(const QString& folder);
    // A unit whose archive is not written yet: the next unit must not start.
    bool Waiting() const { return Pending.has_value(); }
    const TArchiveUnit* PendingUnit() const { return Pending ? &*Pending : nullptr; }
    QString LastError() const { return Error; }

private:
    TArchiveWrite Write(const QString& folder);
    std::optional<TArchiveUnit> Pending;
    // The report's store as it was when the unit finished: a unit written later still draws its
    // own curves, not the next unit's.
    std::shared_ptr<const TResultStore> Store;
    QString Error;
};
