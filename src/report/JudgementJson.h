#pragma once
// The whole judgement as JSON, in the shape of the test records hardware lines already collect
// (OpenHTF's test record): a DUT id, a station id, start and end times, an outcome of PASS,
// FAIL, ERROR or ABORTED, and phases holding named measurements with their validators and
// outcomes. Every measurement also says its verdict in our words and where its value came
// from. The text depends on the judgement alone (no time of writing), so the window and
// tarvik-report give the same bytes for the same file. The schema is in the top README.

#include <QByteArray>

#include "report/Verdicts.h"

QByteArray JudgementJson(const TJudgement& judgement);
