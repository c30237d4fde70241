#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QSqlRecord;

namespace site {

class Connection;

// The rows of Class that hold the site's addresses and switches, by what they hold.
enum class ClassRow : int {
    StatusPageBase = 1380,
    MediaBaseUrl = 1381,
    DataServerHost = 1382,
    MusicSite = 1383,
    TvServers = 1387,
    FavouritesSwitch = 949,
    ServerDataFeatured = 993,
    TypeFilter = 1002,
    V318Featured = 1073,
};

// The key rows of a catalogue, read and written by name: the Class rows above and the TV
// player's Performance row (ptype 'tvip'). The statements are the site's own, letter for letter.
class SiteRows
{
public:
    explicit SiteRows(const Connection &db) : m_db(db) {}

    // Class rows of the site's catalogue; each throws Failure when its row is missing.
    QVariant statusPageBase() const;
    QVariant mediaBaseUrl() const;
    QVariant dataServerHost() const;
    QVariant musicSiteAddress() const;
    void setMediaBaseUrl(const QString &url) const;
    void setDataServerHost(const QString &host) const;
    // The TV servers offered by the settings window: the children of their Class row.
    void walkTvServers(const std::function<void(const QSqlRecord &)> &row) const;

    // The TV player's Performance row.
    int tvRowCount() const;
    QVariant tvIp() const;
    // The TV server address as the lists and captions use it: refused, naming its row, when it
    // is longer than any address (it goes into every list's pattern, which a database refuses
    // at some length with words that do not say which value was wrong).
    QString tvAddress() const;
    static constexpr int kTvAddressMaxChars = 2048;
    QVariant tvNote() const;
    void addTvRow(const QString &tvIp) const;
    void updateTvRow(const QString &tvIp, const QString &note) const;

    // Switches of the server-data database; null when the row is missing.
    QVariant typeFilter() const;
    QVariant favouritesSwitch() const;

    // The rows below a Class row, as the featured buttons list them; top 0 lists them all.
    static QString childrenStatement(ClassRow parent, int top = 0);

private:
    QVariant linkUrl(ClassRow row) const;
    void setLinkUrl(ClassRow row, const QString &value) const;
    QVariant firstValue(const QString &sql) const;

    const Connection &m_db;
};

} // namespace site
