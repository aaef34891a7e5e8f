#pragma once
// The dialogs of the window program: Qt's message boxes, file dialogs and the folder and
// colour choosers, each over the window that is active. main.cpp installs them before it
// builds the main window; without them the program's messages go to stderr (core/Dialogs.h).

#include "core/Dialogs.h"

class TWindowDialogs final : public TDialogs {
public:
    void ShowMessage(const QString& text) override;
    void ShowMessageBox(const QString& text, const QString& caption, TDialogIcon icon) override;
    // Yes is the default button.
    bool AskYesNo(const QString& text, const QString& caption, TDialogIcon icon) override;
    void ShowError(const QString& text, const QString& caption) override;
    bool ChooseOpenFile(TFileDialog& dialog) override;
    // Replaces a file without asking unless dialog.OverwritePrompt is set.
    bool ChooseSaveFile(TFileDialog& dialog) override;
    bool ChooseFolder(QString& folder) override;
    bool ChooseColor(uint32_t& color) override;
};

// The one set of window dialogs of the program.
TWindowDialogs& WindowDialogs();
