#pragma once

#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/ProgramStarter.h"
#include "players/MediaPlayer.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <optional>

namespace site::test {

// Answers every box as the test says and remembers what was shown.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        // "message", "question", "input", a page's "alert", "confirm", "prompt", and the file
        // boxes "save" (text: the suggested path) and "open" (text: the folder)
        QString kind;
        QString text;
        QString title;
        bool masked = false;
        // A page's box: the page that asks, a prompt's starting text, the check box offered.
        QString origin;
        QString defaultValue;
        bool offersStop = false;
        FileChoice choice; // an open box's
    };

    void message(const QString &text, const QString &title = {}) override;
    Answer question(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, bool masked) override;
    ScriptBoxAnswer scriptBox(const ScriptBox &box, const QString &title) override;
    std::optional<QString> saveFile(const QString &title, const QString &suggestedPath) override;
    std::optional<QStringList> openFiles(const QString &title, const QString &folder,
                                         const FileChoice &choice) override;

    // Answers for the next questions, input boxes and page boxes; without one a question is
    // cancelled, an input box gives nothing and a page's box is cancelled, its check box left.
    QQueue<Answer> questionAnswers;
    QQueue<std::optional<QString>> inputAnswers;
    QQueue<ScriptBoxAnswer> scriptBoxAnswers;
    // Answers for the file boxes; without one they are cancelled.
    QQueue<std::optional<QString>> saveAnswers;
    QQueue<std::optional<QStringList>> openAnswers;
    QList<Shown> shown;

    QStringList messages() const;
    // The shown boxes of one kind.
    QList<Shown> shownOf(const QString &kind) const;
    void clear() { shown.clear(); }
};

// Records command lines instead of starting them.
class RecordingStarter : public ProgramStarter
{
public:
    struct Started
    {
        QString commandLine;
        int windowStyle;
        bool watched = false; // started as a watched child
    };
    void start(const QString &commandLine, int windowStyle) override;
    void startWatched(const QString &commandLine, WatchedProcess &process,
                      const QString &logFile) override;
    QList<Started> started;
};

// An in-memory credential store.
class MemoryStore : public CredentialStore
{
public:
    std::optional<QString> read(const QString &name) override;
    bool write(const QString &name, const QString &value) override;
    QHash<QString, QString> values;
    bool failing = false;
};

// A player whose state the test sets, for the timer logic.
class ScriptedPlayer : public MediaPlayer
{
public:
    void setUrl(const QString &url) override;
    QString url() const override { return m_url; }
    PlayState playState() const override { return state; }
    void play() override { state = PlayState::Playing; }
    void pause() override { state = PlayState::Paused; }
    void stop() override { state = PlayState::Stopped; }
    int volume() const override { return m_volume; }
    void setVolume(int percent) override { m_volume = percent; }
    // The title cannot be played: the player stops and reports why.
    void fail(const QString &reason)
    {
        state = PlayState::Stopped;
        reportError(reason);
    }

    // The title really plays: its position moves on.
    void progress()
    {
        state = PlayState::Playing;
        reportPlayed();
    }

    PlayState state = PlayState::Undefined;
    QStringList played; // every address put into the player
    bool failOnSetUrl = false;

private:
    QString m_url;
    int m_volume = 50;
};

// Resolves dotted addresses and "localhost" only; every other name fails without asking DNS.
QString loopbackResolver(const QString &host);

} // namespace site::test
