#pragma once

#include "catalogue/BackgroundCount.h"
#include "catalogue/Connection.h"
#include "players/PlayerWindow.h"

#include <QStringList>
#include <QVariant>

namespace site {

// The rows of the server-data database that a list shows: a condition on Performance or
// usermusic with its parameters.
struct RowFilter
{
    QString where;
    QVariantList params;
};

// The fragments of Class row 1002: split at every "|" (empty pieces kept) when the value holds
// one, none otherwise.
QStringList typeFilterFrom(const QString &classNames);

// The player windows over the server-data database (`musickqserver_data_Data`, `musicav`,
// `av2`): their own connection `netconntv`, opened for one handler's work and closed at its
// end; the shared play mode; the featured categories of 17 buttons; the count captions.
class ServerDataPlayer : public PlayerWindow
{
    Q_OBJECT
public:
    static constexpr int kFeaturedButtons = 17;

    ServerDataPlayer(AppContext &ctx, const QString &name, std::unique_ptr<MediaPlayer> player,
                     QWidget *parent);

    void onFeaturedClicked(int index) override;

    bool serverDataConnectionOpen() const { return m_serverDataConnection.isOpen(); }
    QVariant featuredSlot(int index) const { return m_featuredSlots.value(index); }

protected:
    // The rows and order of featured list i.
    virtual RowFilter featuredRows(int index) const = 0;
    virtual QString featuredOrder() const = 0;

    // DataConnectionString from dataServerHost and the database password.
    void buildDataConnectionString();
    // Opens the server-data connection with DataConnectionString, runs the work and closes it, also
    // on failure.
    void withServerDataConnection(const std::function<void()> &work);
    Dialect dialect() const { return m_serverDataConnection.dialect(); }
    // A Chinese literal that survives SQL Server's code page.
    QString literal(const QString &text) const { return textLiteral(dialect(), text); }

    // The button's caption becomes "name（N个）" once the count is in. Counts run off the
    // interface thread on a connection of their own, so that no click waits for a scan over
    // every row; the button keeps its caption until then.
    // countRows: the count(id) of the rows; countOf: a fixed statement, sent as written.
    void countRows(QPushButton *button, const QString &name, const QString &table,
                   const RowFilter &rows);
    void countOf(QPushButton *button, const QString &name, const QString &written);

    // extraVideoNameFragments from Class row 1002; a missing row leaves it empty.
    void rebuildTypeFilter();
    // The favourites switch, Class row 949, read anew; a missing row reads as off.
    bool favouritesSwitchOn() const;

    // The play mode kept in the TV player's caption.
    bool musicMode() const;
    void setMusicMode();
    void setModeCaption(const QString &caption);

    // Fills the featured buttons from a record set on the server-data connection (at most 17 rows
    // used); the rest are disabled. The statement is sent as written (see statementFor).
    void fillFeatured(const QString &sql, const char *captionColumn, const char *slotColumn);
    // Puts rows of a table into the grid with column 0 bound to titleField.
    void showRows(const QString &table, const RowFilter &rows, const QString &order,
                  const QString &titleField);
    // Puts the rows of a fixed statement, sent as written, into the grid.
    void showStatement(const QString &written, const QString &titleField);

    // Row conditions shared by the lists.
    RowFilter videoType(bool widenedByTypeFilter) const;
    static RowFilter both(const RowFilter &a, const RowFilter &b);

private:
    // Where the counts' workers open their own connection to the server data.
    ConnectionSource dataSource() const;
    void countInto(QPushButton *button, const QString &name, const QString &sql,
                   const QVariantList &params);

    QString m_dataConnectionString;
    Connection m_serverDataConnection;
    QVariantList m_featuredSlots;
};

} // namespace site
