/*
 * Reads and writes the site's settings, which live as rows in two tables. Those in Class are found
 * by a fixed Classid taken from ClassRow, mostly in the LinkUrl column; the TV player's are in
 * Performance, in the row whose ptype is 'tvip'. Each call runs its own statement through m_db and
 * keeps no copy of the result here.
 */
#include "catalogue/SiteRows.h"

#include "catalogue/Connection.h"
#include "catalogue/Dialect.h"
#include "platform/Failure.h"
#include "platform/Text.h"

#include <QSqlQuery>

namespace site {

namespace {

// The enum's number is the Classid itself, so changing a ClassRow value points its setting at
// another row. Being a plain integer, it can be joined into the SQL without quoting.
QString id(ClassRow row)
{
    return QString::number(int(row));
}

} // namespace

QVariant SiteRows::linkUrl(ClassRow row) const
{
    return m_db.scalar(QStringLiteral("select LinkUrl from Class where  Classid=") + id(row));
}

void SiteRows::setLinkUrl(ClassRow row, const QString &value) const
{
    // An update never inserts: if the row is absent, nothing is stored.
    m_db.exec(QStringLiteral("update Class set LinkUrl=? where  Classid=") + id(row), {value});
}

QVariant SiteRows::firstValue(const QString &sql) const
{
    // The statement is rendered for the connected database first. No row gives an invalid
    // QVariant, whereas a row holding null gives a null one.
    QSqlQuery query = m_db.exec(statementFor(m_db.dialect(), sql));
    return query.next() ? query.value(0) : QVariant();
}

QVariant SiteRows::statusPageBase() const
{
    return linkUrl(ClassRow::StatusPageBase);
}

QVariant SiteRows::mediaBaseUrl() const
{
    return linkUrl(ClassRow::MediaBaseUrl);
}

QVariant SiteRows::dataServerHost() const
{
    return linkUrl(ClassRow::DataServerHost);
}

QVariant SiteRows::musicSiteAddress() const
{
    return linkUrl(ClassRow::MusicSite);
}

void SiteRows::setMediaBaseUrl(const QString &url) const
{
    setLinkUrl(ClassRow::MediaBaseUrl, url);
}

void SiteRows::setDataServerHost(const QString &host) const
{
    setLinkUrl(ClassRow::DataServerHost, host);
}

void SiteRows::walkTvServers(const std::function<void(const QSqlRecord &)> &row) const
{
    m_db.walk(childrenStatement(ClassRow::TvServers), {}, row);
}

int SiteRows::tvRowCount() const
{
    // Tells whether the settings row exists, which matters because updateTvRow() changes nothing
    // when the count is 0.
    return m_db.scalar(QStringLiteral("select count(id)  from Performance where ptype='tvip'"))
        .toInt();
}

QVariant SiteRows::tvIp() const
{
    return m_db.scalar(QStringLiteral("select title from Performance where ptype='tvip'"));
}

QString SiteRows::tvAddress() const
{
    const QString address = displayText(tvIp());
    // An address of exactly kTvAddressMaxChars is still accepted. Callers of tvIp() get the stored
    // value without this check.
    if (address.size() > kTvAddressMaxChars)
        throw Failure(QStringLiteral("电视服务器地址（Performance 表中 ptype 为 tvip 的设置行的 "
                                     "title）有 %1 个字符，超过了 %2 个字符，不是一个地址。"
                                     "请在系统设置中改正它。")
                          .arg(address.size())
                          .arg(kTvAddressMaxChars));
    return address;
}

QVariant SiteRows::tvNote() const
{
    return m_db.scalar(QStringLiteral("select title5 from Performance where ptype='tvip'"));
}

void SiteRows::addTvRow(const QString &tvIp) const
{
    // Adds a row without looking for an existing one, so a second call leaves two 'tvip' rows.
    m_db.exec(QStringLiteral("insert into Performance (title, ptype) values (?, 'tvip')"), {tvIp});
}

void SiteRows::updateTvRow(const QString &tvIp, const QString &note) const
{
    // Values are bound in the order of the question marks, title and then title5, and every row
    // with this ptype is changed.
    m_db.exec(QStringLiteral("update Performance set title=?, title5=? where ptype='tvip'"),
              {tvIp, note});
}

QVariant SiteRows::typeFilter() const
{
    return firstValue(QStringLiteral("select classname from class where classid=") +
                      id(ClassRow::TypeFilter));
}

QVariant SiteRows::favouritesSwitch() const
{
    return firstValue(QStringLiteral("select linkurl from class where classid=") +
                      id(ClassRow::FavouritesSwitch));
}

QString SiteRows::childrenStatement(ClassRow parent, int top)
{
    // Zero or a negative top means no limit. With top 3 the text starts "select top 3 * ", which
    // is SQL Server's form; SQLite needs it passed through statementFor() first.
    const QString select =
        top > 0 ? QStringLiteral("select top %1 * ").arg(top) : QStringLiteral("select * ");
    // There is no "order by", so the order of the children, and which ones a top keeps, is up to
    // the database.
    return select + QStringLiteral("from Class where  ParentID =") + id(parent) +
           QStringLiteral("  ");
}

} // namespace site
