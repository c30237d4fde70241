#pragma once

#include <QString>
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
};

class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QString programTitle);
    void message(const QString &text, const QString &title = {}) override;
    Answer question(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, bool masked) override;

private:
    QString titleOr(const QString &title) const;
    QString m_programTitle;
};

} // namespace site
