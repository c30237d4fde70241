#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace site {

// The client's remembered state (window places, player settings) in an INI file kept with
// QSettings. Until a file is opened nothing is remembered; a file that cannot be read gives the
// defaults and is set aside, so that a broken store never stops the client. Opening clears the
// temporaries that a killed write of the file left.
class StateStore
{
public:
    StateStore();
    ~StateStore();
    StateStore(const StateStore &) = delete;
    StateStore &operator=(const StateStore &) = delete;

    // The file's name in the client's configuration folder.
    static QString fileNameIn(const QString &folder);

    void open(const QString &path);
    bool isOpen() const { return m_settings != nullptr; }
    QString path() const;

    QVariant value(const QString &key) const;
    // A whole number in [min, max], or fallback when the stored value is missing or no such
    // number.
    int number(const QString &key, int fallback, int min, int max) const;
    bool flag(const QString &key, bool fallback) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // The file holds a value this client cannot have written: it is set aside as "<file>.broken"
    // and the store starts afresh.
    void setAside();
    // Writes pending changes to the file (QSettings also does so by itself, soon after a change).
    void sync();

private:
    static void putAside(const QString &path);

    std::unique_ptr<QSettings> m_settings;
};

} // namespace site
