/*
 * Stands in for dialogs, process starts, the secret store, the media player and host lookup, so
 * that tests run without a user or outside programs. The dialog methods log what would have been
 * shown and then take the next scripted answer from a queue for their kind. Tests fill the queues
 * beforehand and read the logs afterwards.
 */
#include "support/TestDoubles.h"

#include "platform/Failure.h"

#include <QHostAddress>

namespace site::test {

void ScriptedDialogs::message(const QString &text, const QString &title)
{
    shown.append({QStringLiteral("message"), text, title, false});
}

Dialogs::Answer ScriptedDialogs::question(const QString &text, const QString &title)
{
    shown.append({QStringLiteral("question"), text, title, false});
    // With no answer queued the user is taken to cancel, so an unexpected question does not block
    // the test.
    return questionAnswers.isEmpty() ? Answer::Cancel : questionAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &title,
                                              bool masked)
{
    shown.append({QStringLiteral("input"), prompt, title, masked});
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}

ScriptBoxAnswer ScriptedDialogs::scriptBox(const ScriptBox &box, const QString &title)
{
    // Indexed by the box's kind, so the order here must follow that of the enum.
    static const char *const kinds[] = {"alert", "confirm", "prompt"};
    Shown s{QString::fromLatin1(kinds[int(box.kind)]), box.text, title, false};
    s.origin = box.origin;
    s.defaultValue = box.defaultValue;
    s.offersStop = box.offersStop;
    shown.append(s);
    return scriptBoxAnswers.isEmpty() ? ScriptBoxAnswer{} : scriptBoxAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::saveFile(const QString &title, const QString &suggestedPath)
{
    shown.append({QStringLiteral("save"), suggestedPath, title, false});
    return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
}

std::optional<QStringList> ScriptedDialogs::openFiles(const QString &title, const QString &folder,
                                                      const FileChoice &choice)
{
    Shown s{QStringLiteral("open"), folder, title, false};
    s.choice = choice;
    shown.append(s);
    return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
}

// Keeps the order in which the dialogs were shown.
QList<ScriptedDialogs::Shown> ScriptedDialogs::shownOf(const QString &kind) const
{
    QList<Shown> of;
    for (const Shown &s : shown) {
        if (s.kind == kind) of << s;
    }
    return of;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    for (const Shown &s : shown) {
        if (s.kind == QLatin1String("message")) texts << s.text;
    }
    return texts;
}

void RecordingStarter::start(const QString &commandLine, int windowStyle)
{
    started.append({commandLine, windowStyle});
}

// Records the start with the watched mark set. The process object is left untouched, so nothing
// here reports an end.
void RecordingStarter::startWatched(const QString &commandLine, WatchedProcess &, const QString &)
{
    started.append({commandLine, StyleDefault, true});
}

std::optional<QString> MemoryStore::read(const QString &name)
{
    // A failing store and a missing name look the same to the caller.
    if (failing || !values.contains(name)) return std::nullopt;
    return values.value(name);
}

bool MemoryStore::write(const QString &name, const QString &value)
{
    if (failing) return false;
    values.insert(name, value);
    return true;
}

void ScriptedPlayer::setUrl(const QString &url)
{
    // Thrown before anything changes: the address, the played list and the state stay as they
    // were.
    if (failOnSetUrl) throw Failure(QStringLiteral("player refused the address"));
    clearError();
    m_url = url;
    played << url;
    state = PlayState::Playing;
}

// Resolves without any network lookup: "localhost" and IPv4 literals give an address, while other
// names and IPv6 literals such as "::1" give an empty string.
QString loopbackResolver(const QString &host)
{
    if (host == QLatin1String("localhost")) return QStringLiteral("127.0.0.1");
    QHostAddress a;
    if (a.setAddress(host) && a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    return {};
}

} // namespace site::test
