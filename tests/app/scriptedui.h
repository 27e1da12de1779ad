#pragma once

#include "base/uiservices.h"

#include <QString>
#include <deque>
#include <optional>
#include <vector>

// Message boxes and file dialogs for tests: records every message and
// answers the questions and file choices queued beforehand (No and Cancel
// when the queue is empty).
class TScriptedUi : public IMessages, public IFileDialogs {
public:
    enum class Kind { Message, Error, Confirm, OpenFile };
    struct Call {
        Kind kind;
        QString caption;  // the dialog's caption; empty for a plain message
        QString text;     // the message, or the initial folder of a file dialog
    };

    std::vector<Call> Calls;
    std::deque<bool> Answers;
    std::deque<std::optional<QString>> Files;

    void ShowMessage(const QString& text) override { Calls.push_back({Kind::Message, {}, text}); }
    void ShowError(const QString& caption, const QString& text) override
    {
        Calls.push_back({Kind::Error, caption, text});
    }
    bool Confirm(const QString& caption, const QString& text) override
    {
        Calls.push_back({Kind::Confirm, caption, text});
        if (Answers.empty()) return false;
        bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    std::optional<QString> OpenFile(const QString& caption, const QString& initialFolder, const QString&) override
    {
        Calls.push_back({Kind::OpenFile, caption, initialFolder});
        if (Files.empty()) return std::nullopt;
        std::optional<QString> file = Files.front();
        Files.pop_front();
        return file;
    }

    // The texts of the calls of one kind, in order.
    std::vector<QString> Texts(Kind kind) const
    {
        std::vector<QString> texts;
        for (const Call& call : Calls)
            if (call.kind == kind) texts.push_back(call.text);
        return texts;
    }
};
