#pragma once

#include "platform/BrowserControl.h"
#include "platform/ScriptBoxes.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace site {

// Every message and input box of the system goes through here, so tests can answer them. Texts
// are shown as plain text: they carry values from the catalogue, files and the network.
class Dialogs
{
public:
    enum class Answer { Ok, Cancel };

    virtual ~Dialogs() = default;
    // A message box with an OK button; an empty title means the program's title.
    virtual void message(const QString &text, const QString &title = {}) = 0;
    // A message box with OK and Cancel.
    virtual Answer question(const QString &text, const QString &title) = 0;
    // An input box; nothing on Cancel. Masked entry shows no typed character.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         bool masked) = 0;
    // A page's script box: OK (and Cancel for a confirm or a prompt), a prompt's text box, and
    // the check box that stops the page's boxes when the box offers it. Dialogs that show no
    // such box answer Cancel.
    virtual ScriptBoxAnswer scriptBox(const ScriptBox &box, const QString &title)
    {
        (void)box, (void)title;
        return {};
    }
    // The platform's save box, opening on suggestedPath (a folder and a name); nothing on
    // Cancel. Dialogs that show no such box answer Cancel.
    virtual std::optional<QString> saveFile(const QString &title, const QString &suggestedPath)
    {
        (void)title, (void)suggestedPath;
        return std::nullopt;
    }
    // The platform's open box for a page's file box, opening in folder; nothing on Cancel.
    // Dialogs that show no such box answer Cancel.
    virtual std::optional<QStringList> openFiles(const QString &title, const QString &folder,
                                                 const FileChoice &choice)
    {
        (void)title, (void)folder, (void)choice;
        return std::nullopt;
    }
};

class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QString programTitle);
    void message(const QString &text, const QString &title = {}) override;
    Answer question(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, bool masked) override;
    ScriptBoxAnswer scriptBox(const ScriptBox &box, const QString &title) override;
    std::optional<QString> saveFile(const QString &title, const QString &suggestedPath) override;
    std::optional<QStringList> openFiles(const QString &title, const QString &folder,
                                         const FileChoice &choice) override;

private:
    QString titleOr(const QString &title) const;
    QString m_programTitle;
};

} // namespace site
