#pragma once
// The dialogs of a program without a window (tarvik-report, tarvik-run): nobody is there to
// answer one, so every message goes to stderr as "PROGRAM: text" and every question and
// chooser is declined.

#include <QString>
#include <functional>

#include "core/Dialogs.h"

class TConsoleDialogs final : public TDialogs {
public:
    // `program` begins every line ("tarvik-run").
    explicit TConsoleDialogs(const QString& program) : Program(program) {}

    // One line on stderr: "PROGRAM: text"; or the text handed to the sink, once one is set (a
    // tool that prints its messages as JSON).
    void Say(const QString& text) const;
    void SetSink(std::function<void(const QString&)> sink) { Sink = std::move(sink); }

    void ShowMessage(const QString& text) override { Say(text); }
    void ShowMessageBox(const QString& text, const QString&, TDialogIcon) override { Say(text); }
    bool AskYesNo(const QString& text, const QString&, TDialogIcon) override
    {
        Say(text);
        return false;
    }
    void ShowError(const QString& text, const QString&) override { Say(text); }
    bool ChooseOpenFile(TFileDialog&) override { return false; }
    bool ChooseSaveFile(TFileDialog&) override { return false; }
    bool ChooseFolder(QString&) override { return false; }
    bool ChooseColor(uint32_t&) override { return false; }

private:
    QString Program;
    std::function<void(const QString&)> Sink;
};
